#pragma once
// Data that flows through the application's processing graph.

#include <cstdint>

#include "conf/ColorSpace.h"
#include "conf/PixFmt.h"
#include "foundation/RefCount.h"

namespace Kelpin::Proc {

class IData : public IRefCountable {};

/// A video frame, on the CPU or the GPU. Time stamps and durations are in microseconds.
class IDataVideo : public IData {
public:
    virtual Conf::ColorSpace GetColorSpace() const = 0;
    virtual PixFmt GetPixelFormat() const = 0;
    virtual Conf::FrameInfo GetFrameInfo() const = 0;
    virtual int64_t GetTimeStamp() const = 0;
    virtual void SetTimeStamp(int64_t timeStamp) = 0;
    virtual int64_t GetDuration() const = 0;
    virtual void SetDuration(int64_t duration) = 0;
    /// Marks a frame known to be fully transparent, which some effects can skip.
    virtual bool IsEmptyTransparentFrame() const = 0;
    virtual void SetEmptyTransparentFrameFlag(bool empty) = 0;
};

/// The time stamp, duration and flag that every frame carries.
template <class Interface>
class DataVideoBase : public Interface {
public:
    int64_t GetTimeStamp() const override { return timeStamp_; }
    void SetTimeStamp(int64_t timeStamp) override { timeStamp_ = timeStamp; }
    int64_t GetDuration() const override { return duration_; }
    void SetDuration(int64_t duration) override { duration_ = duration; }
    bool IsEmptyTransparentFrame() const override { return emptyTransparent_; }
    void SetEmptyTransparentFrameFlag(bool empty) override { emptyTransparent_ = empty; }

private:
    int64_t timeStamp_ = 0;
    int64_t duration_ = 0;
    bool emptyTransparent_ = false;
};

}  // namespace Kelpin::Proc
