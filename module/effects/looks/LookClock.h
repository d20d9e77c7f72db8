#pragma once
// The clock of the looks that animate at the pace of the frames they render rather than by the
// frames' time stamps, kept in their GPU cache so that it restarts with a new cache. OpenGL thread.

#include <cstdint>

#include "framework/OglCache.h"
#include "ogl/DataVideoOGL.h"

namespace Kelpin::Ogl {

class LookClockCache final : public OglCache {
public:
    /// The sum of the durations of the frames rendered so far, in microseconds.
    int64_t Microseconds() const { return clock_; }
    /// The clock in seconds, rounded to single precision first as the looks' shaders take it.
    float SingleSeconds() const { return static_cast<float>(clock_) / kMicroseconds; }
    double Seconds() const { return static_cast<double>(clock_) / kMicroseconds; }

    /// Called once the frame is drawn: a failed frame leaves the clock where it was.
    void Advance(const DataVideoOGL& frame) { clock_ += frame.GetDuration(); }

private:
    static constexpr float kMicroseconds = 1.0e6F;
    int64_t clock_ = 0;
};

}  // namespace Kelpin::Ogl
