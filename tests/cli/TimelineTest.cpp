// The host's clip timelines against the wrapper's own progress of a frame.
#include <gtest/gtest.h>

#include "Timeline.h"
#include "framework/EffectWrapper.h"

namespace Kelpin::Host {
namespace {

TEST(Timeline, ClipsRunFromProgressZeroToOneInEvenSteps) {
    for (const double fps : {25.0, 30.0, 29.97, 1000.0}) {
        for (const int frames : {1, 2, 3, 5, 24, 1000, 100000}) {
            for (const auto kind : {InputKind::OneInput, InputKind::TwoInput, InputKind::VarInput}) {
                SCOPED_TRACE(::testing::Message() << frames << " frames at " << fps << " fps, " << KindName(kind));
                const Timeline timeline = Timeline::Clip(frames, fps, kind);
                // Two-input effects take the progress at the end of a frame, the others refine it.
                const bool refine = kind != InputKind::TwoInput;
                // Times are whole microseconds, so the steps are even to a couple of them.
                const double tolerance = 2.0 / static_cast<double>(std::max<int64_t>(timeline.mapping.length, 1));
                for (int i = 0; i < frames; ++i) {
                    const double progress =
                        Proc::FrameProgress(timeline.mapping, timeline.TimeStamp(i), timeline.duration, refine);
                    const double expected = frames == 1 ? 0.0 : static_cast<double>(i) / (frames - 1);
                    if (i == 0 || i == frames - 1) {
                        ASSERT_EQ(progress, expected) << "frame " << i;
                    } else {
                        ASSERT_NEAR(progress, expected, tolerance) << "frame " << i;
                    }
                }
            }
        }
    }
}

TEST(Timeline, ASingleFrameLiesAtItsProgressWhateverTheKind) {
    for (const double progress : {0.0, 0.25, 0.5, 1.0}) {
        const Timeline timeline = Timeline::SingleFrame(progress, 2);
        EXPECT_EQ(timeline.duration, 0);
        EXPECT_EQ(timeline.mapping, (Proc::TimeToProgress{0, 2000000}));
        for (const bool refine : {false, true}) {
            EXPECT_DOUBLE_EQ(Proc::FrameProgress(timeline.mapping, timeline.TimeStamp(0), 0, refine), progress);
        }
    }
}

}  // namespace
}  // namespace Kelpin::Host
