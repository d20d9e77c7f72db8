#include <gtest/gtest.h>

#include <cmath>

#include "transitions/chain/TransitionWithEffects.h"

namespace Kelpin::Ogl {
namespace {

TEST(TransitionWindow, IsTheMiddleShareOfTheRange) {
    struct Case {
        Proc::TimeToProgress mapping;
        double filling = 0;
        Proc::TimeToProgress window;
    };
    for (const Case& c : {Case{{0, 1000}, 0.5, {250, 500}}, Case{{5000, 1000}, 1.0, {5000, 1000}},
                          // Nothing plays in an even range, one microsecond in an odd one.
                          Case{{0, 1000}, 0.0, {500, 0}}, Case{{0, 1001}, 0.0, {500, 1}},
                          // The played share is rounded down, and the margins split what is left.
                          Case{{100, 999}, 0.3, {450, 299}},
                          // A filling past its range is held to it, never overflowing the window.
                          Case{{0, 1000}, 1e300, {0, 1000}}, Case{{0, 1000}, -1e300, {500, 0}},
                          Case{{0, 1000}, std::nan(""), {500, 0}}}) {
        const Proc::TimeToProgress window = TransitionWindow(c.mapping, c.filling);
        EXPECT_EQ(window.start, c.window.start) << c.mapping.length << " " << c.filling;
        EXPECT_EQ(window.length, c.window.length) << c.mapping.length << " " << c.filling;
    }
}

TEST(TransitionWindow, GlitchIntensityPeaksHalfWayAndIsClamped) {
    EXPECT_FLOAT_EQ(GlitchIntensity(0.5, 2, 3), 1);
    EXPECT_FLOAT_EQ(GlitchIntensity(0.5, 2, 0.6), 0.6F);
    EXPECT_FLOAT_EQ(GlitchIntensity(0.25, 2, 1), 0.25F);
    EXPECT_FLOAT_EQ(GlitchIntensity(0.875, 1, 1), 0.25F);
    EXPECT_FLOAT_EQ(GlitchIntensity(0, 2, 1), 0);
    EXPECT_FLOAT_EQ(GlitchIntensity(1, 2, 1), 0);
    // An exponent of 0 keeps the glitches even, at the multiplier.
    EXPECT_FLOAT_EQ(GlitchIntensity(0, 0, 0.7), 0.7F);
}

}  // namespace
}  // namespace Kelpin::Ogl
