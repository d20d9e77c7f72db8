#include <limits>

#include <gtest/gtest.h>

#include "effects/compositing/BlendPlacement.h"

namespace Kelpin::Ogl {
namespace {

TEST(BlendPlacement, MeasuresInAspectUnitsWithoutOverflow) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        Conf::FrameInfo destination;
        Conf::FrameInfo top;
        int32_t x = 0;
        int32_t y = 0;
        int64_t x0 = 0;
        int64_t y0 = 0;
        int64_t tx0 = 0;
        int64_t ty0 = 0;
        int64_t width = 0;
        int64_t height = 0;
    };
    for (const auto& c : {
             // A top of twice the pixel width lands over twice as many destination pixels.
             Case{{8, 4, 1, 1}, {2, 2, 2, 1}, 3, 1, 3, 1, 0, 0, 4, 2},
             // Cut off at the top left: the negative offset counts top pixels.
             Case{{8, 4, 1, 1}, {4, 4, 1, 1}, -1, -3, 0, 0, 1, 3, 3, 1},
             // Offsets and sizes past 32 bits once multiplied by the aspect terms.
             Case{{1 << 20, 4, 1 << 11, 1}, {4, 4, 1, 1}, kMax, 0, int64_t{kMax} << 11, 0, 0, 0, 0, 4},
             Case{{8, 4, 1, 1}, {1 << 20, 4, 1 << 12, 1}, -kMax, 0, 0, 0, int64_t{kMax} << 12, 0, 0, 4},
         }) {
        const BlendPlacement place = PlaceTop(c.destination, c.top, c.x, c.y);
        EXPECT_EQ(place.x0, c.x0);
        EXPECT_EQ(place.y0, c.y0);
        EXPECT_EQ(place.tx0, c.tx0);
        EXPECT_EQ(place.ty0, c.ty0);
        EXPECT_EQ(place.width, c.width) << c.x << "," << c.y;
        EXPECT_EQ(place.height, c.height) << c.x << "," << c.y;
    }
}

TEST(BlendPlacement, SamplesTheBottomUnderAClippedTop) {
    // Top texture u runs over the visible part; the bottom must be read at the same destination point.
    const BlendPlacement place = PlaceTop({10, 4, 1, 1}, {6, 4, 1, 1}, -2, 0);
    const glm::vec4 scaleOffset = place.BottomScaleOffset();
    const float firstTopU = 2.5F / 6;
    EXPECT_NEAR(firstTopU * scaleOffset.x + scaleOffset.z, 0.5F / 10, 1e-6);
    const float lastTopU = 5.5F / 6;
    EXPECT_NEAR(lastTopU * scaleOffset.x + scaleOffset.z, 3.5F / 10, 1e-6);
}

}  // namespace
}  // namespace Kelpin::Ogl
