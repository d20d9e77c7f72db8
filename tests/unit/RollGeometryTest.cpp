// The roll's cylinder at the points where its size and progress give known values.
#include <cmath>

#include <gtest/gtest.h>

#include "transitions/roll/TransitionRoll.h"

namespace Kelpin::Ogl {
namespace {

TEST(RollAt, StartsFlatAndEndsWithTheTrailingEdgeAtTheFarSide) {
    const RollCylinder start = RollAt(300, 0);
    EXPECT_EQ(start.near, 0);
    EXPECT_EQ(start.far, 0);

    // Size 600: r = 0.4, position = 1.2 + sqrt(0.44), radius = position - 1.
    const RollCylinder end = RollAt(600, 1);
    EXPECT_NEAR(end.position, 1.2 + std::sqrt(0.44), 1e-5);
    EXPECT_NEAR(end.radius, 1.2 + std::sqrt(0.44) - 1, 1e-5);
    EXPECT_NEAR(end.near, 1, 1e-6);
    EXPECT_GE(end.far, end.position);
}

TEST(RollAt, WithoutThicknessIsAStraightEdgeAtTheProgress) {
    for (const double q : {0.25, 0.5, 1.0}) {
        const RollCylinder cylinder = RollAt(0, q);
        EXPECT_EQ(cylinder.radius, 0) << q;
        EXPECT_FLOAT_EQ(cylinder.near, static_cast<float>(q)) << q;
        EXPECT_FLOAT_EQ(cylinder.far, static_cast<float>(q)) << q;
    }
}

TEST(RollAt, EarlyOnReachesBackOnlyToItsSilhouette) {
    // A thick roll a little way in has turned less than a quarter: it covers position - sin(theta) R
    // to position.
    const RollCylinder early = RollAt(600, 0.02);
    const double theta = early.position / early.radius;
    ASSERT_LT(theta, M_PI / 2);
    EXPECT_NEAR(early.near, early.position - std::sin(theta) * early.radius, 1e-6);
    EXPECT_FLOAT_EQ(early.far, early.position);
}

}  // namespace
}  // namespace Kelpin::Ogl
