#pragma once
// The effect interfaces that the application drives, with their default operations. An effect's
// operations are called on the application's threads, never two at once on one effect.

#include <cstdint>
#include <string>
#include <vector>

#include "conf/FormatCodecVideo.h"
#include "foundation/Property.h"
#include "foundation/RefCount.h"
#include "proc/Data.h"
#include "proc/Settings.h"

namespace Kelpin::Core {

/// Receives the progress of long work and may ask for it to stop.
class IProgressController : public IRefCountable {
public:
    virtual void SetProgress(double progress) = 0;
    virtual bool IsCancelled() const = 0;
};

}  // namespace Kelpin::Core

namespace Kelpin::Proc {

/// Maps a time in microseconds to a progress in [0, 1]: linear from `start` over `length`.
struct TimeToProgress {
    int64_t start = 0;
    int64_t length = 0;

    double GetProgress(int64_t time) const;
    bool operator==(const TimeToProgress&) const = default;
};

/// Where an effect wants its frames: 2 gives it its inputs as they come and takes a GPU output;
/// 7 also brings every input to the GPU first.
enum class FrameAllocType : uint8_t { GpuOutput = 2, GpuInputsAndOutput = 7 };

/// A settings tree marked, under the preset key, with the implementation that reads it back.
Core::Property WithImplementationKey(Core::Property tree);
/// A settings tree with the preset key passed over, since it names who made the tree rather than a
/// setting.
Core::Property WithoutImplementationKey(Core::Property tree);

class IEffect : public IRefCountable {
public:
    /// The settings as a property tree.
    virtual Core::Property GetSettingsProperty() const;
    virtual void SetSettings(const Settings& settings) = 0;
    /// Reads a property tree over a copy of the current settings, then sets that copy.
    virtual void SetSettings(const Core::Property& property);
    virtual const Settings& GetSettings() const = 0;
    /// Lets go of GPU state; the next frame starts afresh.
    virtual void ReleaseResources() = 0;
    virtual boost::intrusive_ptr<IData> ProcessData(const std::vector<boost::intrusive_ptr<IData>>& inputs) = 0;
    virtual void SetProgressController(const boost::intrusive_ptr<Core::IProgressController>& controller);
    virtual const TimeToProgress& GetProgress() const;
    virtual TimeToProgress& GetProgress();
    virtual void SetProgress(const TimeToProgress& progress);
    virtual FrameAllocType GetFrameAllocType() const = 0;
    virtual Core::Property GetStatistic() const = 0;

private:
    boost::intrusive_ptr<Core::IProgressController> progressController_;
    TimeToProgress progress_;
};

class IOneInputEffectVideo : public IEffect {
public:
    boost::intrusive_ptr<IData> ProcessData(const std::vector<boost::intrusive_ptr<IData>>& inputs) override;
    /// Replaces `data` by the effect's output.
    virtual void ProcessData(boost::intrusive_ptr<IData>& data);
    virtual void Process(boost::intrusive_ptr<IDataVideo>& data) = 0;
    virtual void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) = 0;
};

class ITwoInputEffectVideo : public IEffect {
public:
    boost::intrusive_ptr<IData> ProcessData(const std::vector<boost::intrusive_ptr<IData>>& inputs) override;
    /// Replaces `first` by the effect's output of `first` and `second`.
    virtual void ProcessData(boost::intrusive_ptr<IData>& first, const boost::intrusive_ptr<const IData>& second);
    virtual void Process(boost::intrusive_ptr<IDataVideo>& first, const boost::intrusive_ptr<IDataVideo>& second) = 0;
    virtual void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) = 0;
};

class IVarInputEffectVideo : public IEffect {
public:
    boost::intrusive_ptr<IData> ProcessData(const std::vector<boost::intrusive_ptr<IData>>& inputs) override;
    virtual boost::intrusive_ptr<IDataVideo> Process(const std::vector<boost::intrusive_ptr<IDataVideo>>& inputs) = 0;
    virtual void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) = 0;
};

}  // namespace Kelpin::Proc
