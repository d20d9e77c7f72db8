#pragma once
// The time stamps, durations and progress mapping of the frames the host renders: one frame of
// no length somewhere in a clip, or every frame of a clip. A plain value: any thread.

#include <cstdint>
#include <optional>

#include "Registry.h"
#include "proc/Effect.h"

namespace Kelpin::Host {

struct Timeline {
    /// The number of frames; none for a clip that lasts as long as its input.
    std::optional<int> frames = 1;
    /// Time stamp of the first frame, the duration of each and the step from one to the next, in
    /// microseconds.
    int64_t firstTimeStamp = 0;
    int64_t duration = 0;
    int64_t step = 0;
    Proc::TimeToProgress mapping;
    /// The mapping moves with each frame, so that every frame lies at the same progress.
    bool progressHeld = false;

    int64_t TimeStamp(int index) const { return firstTimeStamp + index * step; }
    /// The mapping that frame `index` is submitted under.
    Proc::TimeToProgress MappingAt(int index) const;

    /// One frame of zero length at `progress` (0 to 1) of a clip of `seconds`.
    static Timeline SingleFrame(double progress, double seconds);
    /// `frames` frames at `fps`, mapped so that the effect sees progress 0 in the first frame, 1
    /// in the last and even steps between. A clip of one frame shows progress 0.
    static Timeline Clip(int frames, double fps, InputKind kind);
    /// Frames at `fps` for as long as the input lasts, each of no length at `progress` (0 to 1)
    /// of a clip of `seconds`, as a single frame would be.
    static Timeline Stream(double progress, double seconds, double fps);
};

}  // namespace Kelpin::Host
