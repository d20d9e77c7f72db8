// The camera shake's texture rectangle: turned and shifted, then shrunk to lie inside the picture.
#include <gtest/gtest.h>

#include "effects/geometry/GeometryQuads.h"

namespace Kelpin::Ogl {
namespace {

TEST(ShakenCorners, StayInsideThePictureAndKeepTheTurn) {
    for (const double ratio : {0.5625, 1.0, 1.7}) {
        for (const double angle : {-0.6, -0.1, 0.0, 0.2, 0.6}) {
            for (const double shift : {-0.15, 0.0, 0.1}) {
                const auto corners = ShakenCorners(shift, -shift / 2, angle, ratio);
                for (const auto& corner : corners) {
                    for (const double value : corner) {
                        EXPECT_GE(value, -1e-12) << ratio << " " << angle << " " << shift;
                        EXPECT_LE(value, 1 + 1e-12) << ratio << " " << angle << " " << shift;
                    }
                }
                // The top edge, from corner 0 to corner 1, turns by the angle in aspect-correct units.
                const double dx = corners[1][0] - corners[0][0];
                const double dy = (corners[1][1] - corners[0][1]) * ratio;
                EXPECT_NEAR(std::atan2(-dy, dx), angle, 1e-9);
            }
        }
    }
    const auto still = ShakenCorners(0, 0, 0, 0.75);
    EXPECT_EQ(still[0], (std::array<double, 2>{0, 0}));
    EXPECT_EQ(still[2], (std::array<double, 2>{1, 1}));
}

}  // namespace
}  // namespace Kelpin::Ogl
