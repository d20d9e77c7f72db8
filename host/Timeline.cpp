#include "Timeline.h"

#include <cmath>

namespace Kelpin::Host {
namespace {

constexpr double kMicroseconds = 1e6;

}  // namespace

Timeline Timeline::SingleFrame(double progress, double seconds) {
    const auto length = static_cast<int64_t>(std::llround(seconds * kMicroseconds));
    Timeline timeline;
    timeline.mapping = {0, length};
    timeline.firstTimeStamp = static_cast<int64_t>(std::llround(progress * static_cast<double>(length)));
    return timeline;
}

Proc::TimeToProgress Timeline::MappingAt(int index) const {
    if (!progressHeld) {
        return mapping;
    }
    return {mapping.start + index * step, mapping.length};
}

Timeline Timeline::Stream(double progress, double seconds, double fps) {
    Timeline timeline = SingleFrame(progress, seconds);
    timeline.frames = std::nullopt;
    timeline.step = static_cast<int64_t>(std::llround(kMicroseconds / fps));
    timeline.progressHeld = true;
    return timeline;
}

Timeline Timeline::Clip(int frames, double fps, InputKind kind) {
    Timeline timeline;
    timeline.frames = frames;
    timeline.duration = static_cast<int64_t>(std::llround(kMicroseconds / fps));
    timeline.step = timeline.duration;
    const auto d = static_cast<double>(timeline.duration);
    if (frames == 1) {
        // Starting the mapping after the frame ends gives progress 0 however the effect looks.
        timeline.mapping = {timeline.duration + 1, 0};
    } else if (kind == InputKind::TwoInput) {
        // Two-input effects see the progress at the end of each frame, (i + 1) d: starting one
        // frame late makes that i d over (n - 1) d.
        timeline.mapping = {timeline.duration, (frames - 1) * timeline.duration};
    } else {
        // The others see the progress at t = d P(i d) + i d, which under {0, L} is i d (d + L) / L^2.
        // That is i / (n - 1) for L^2 = (n - 1) d (d + L). Such an L is less than n d, so the last
        // frame, ending beyond L, gets 1; rounding L down keeps that so.
        const double n = frames - 1;
        const double length = d * (n + std::sqrt(n * n + 4 * n)) / 2;
        timeline.mapping = {0, static_cast<int64_t>(std::floor(length))};
    }
    return timeline;
}

}  // namespace Kelpin::Host
