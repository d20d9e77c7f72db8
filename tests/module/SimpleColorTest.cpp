// The per-pixel colour effects against their formulas worked out on the CPU.
#include <cmath>

#include "TestHost.h"

namespace Kelpin::Test {
namespace {

TEST(EffectInvert, GivesTheNegativeWithAlphaKeptUpright) {
    for (const auto& [width, height] : {std::pair{5, 3}, std::pair{1, 1}, std::pair{7, 4}}) {
        const Image input = Pattern(width, height);
        Image expected = input;
        for (std::size_t i = 0; i < expected.rgba.size(); ++i) {
            if (i % 4 != 3) {
                expected.rgba[i] = static_cast<uint8_t>(255 - input.rgba[i]);
            }
        }
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectInvert", "", input), expected, 0)) << width << "x" << height;
    }
}

}  // namespace
}  // namespace Kelpin::Test
