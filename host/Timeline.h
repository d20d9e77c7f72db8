#pragma once
// The time stamps, durations and progress mapping of the frames the host renders: one frame of
// no length somewhere in a clip, or every frame of a clip. A plain value: any thread.

#include <cstdint>

#include "Registry.h"
#include "proc/Effect.h"

namespace Kelpin::Host {

struct Timeline {
    int frames = 1;
    /// Time stamp of the first frame, and the duration of each, in microseconds.
    int64_t firstTimeStamp = 0;
    int64_t duration = 0;
    Proc::TimeToProgress mapping;

    int64_t TimeStamp(int index) const { return firstTimeStamp + index * duration; }

    /// One frame of zero length at `progress` (0 to 1) of a clip of `seconds`.
    static Timeline SingleFrame(double progress, double seconds);
    /// `frames` frames at `fps`, mapped so that the effect sees progress 0 in the first frame, 1
    /// in the last and even steps between. A clip of one frame shows progress 0.
    static Timeline Clip(int frames, double fps, InputKind kind);
};

}  // namespace Kelpin::Host
