// The Gaussian blur against its two passes worked out on the CPU.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "BlurTestSupport.h"
#include "TestHost.h"

namespace Kelpin::Test {
namespace {

std::string Settings(double radius, bool fast) {
    return fmt::format(R"({{"radius": {}, "fastImpl": {}}})", radius, fast);
}

TEST(EffectBlurGaussian, SpreadsABrightPixelSymmetricallyWithTheStatedWeights) {
    constexpr int kSide = 11;
    constexpr int kCentre = kSide / 2;
    // A white dot on black, the alpha of a translucent pattern that the blur must leave alone.
    Image dot = Pattern(kSide, kSide);
    for (std::size_t i = 0; i < dot.rgba.size(); ++i) {
        if (i % 4 != 3) {
            dot.rgba[i] = i / 4 == kCentre * kSide + kCentre ? 255 : 0;
        }
    }
    // Two and three taps a side, normal and fast.
    for (const auto& [radius, fast] : {std::pair{0.2, false}, std::pair{0.3, false}, std::pair{0.6, true}}) {
        const Image blurred = RenderOneInput("EffectBlurGaussian", Settings(radius, fast), dot);
        EXPECT_TRUE(PixelsNear(blurred, Blur(dot, radius, fast))) << Settings(radius, fast);
        for (int dy = -kCentre; dy <= kCentre; ++dy) {
            for (int dx = -kCentre; dx <= kCentre; ++dx) {
                const auto here = blurred.At(kCentre + dx, kCentre + dy);
                const auto mirrored = blurred.At(kCentre - dx, kCentre + dy);
                const auto flipped = blurred.At(kCentre + dx, kCentre - dy);
                const auto transposed = blurred.At(kCentre + dy, kCentre + dx);
                EXPECT_EQ(here[0], mirrored[0]) << dx << "," << dy;
                EXPECT_EQ(here[0], flipped[0]) << dx << "," << dy;
                // The rows are rounded to 8 bits before the columns are summed, so the diagonal
                // mirror may differ by that rounding.
                EXPECT_LE(std::abs(here[0] - transposed[0]), 1) << dx << "," << dy;
                // Taps lie two texels apart: light never reaches odd offsets.
                if (dx % 2 != 0 || dy % 2 != 0) {
                    EXPECT_EQ(here[0], 0) << dx << "," << dy;
                }
                EXPECT_EQ(here[3], dot.At(kCentre + dx, kCentre + dy)[3]) << dx << "," << dy;
            }
        }
    }
}

TEST(EffectBlurGaussian, MatchesTheTwoPassKernelOnRgbaAndRgb) {
    const Image input = Pattern(11, 7);
    struct BlurCase {
        double radius;
        bool fast;
    };
    // The default, two sizes of each rule, and a radius whose taps reach far past every border.
    for (const auto [radius, fast] : {BlurCase{0.01, false}, BlurCase{0.2, false}, BlurCase{0.5, false},
                                      BlurCase{0.35, true}, BlurCase{0.8, true}, BlurCase{1, false}}) {
        const std::string settings = radius == 0.01 && !fast ? "" : Settings(radius, fast);
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectBlurGaussian", settings, input), Blur(input, radius, fast)))
            << Settings(radius, fast);
        EXPECT_TRUE(
            PixelsNear(RenderOneInput("EffectBlurGaussian", settings, input, true), Blur(Opaque(input), radius, fast)))
            << Settings(radius, fast) << " without alpha";
    }
}

TEST(EffectBlurGaussian, FastRuleAtRadiusZeroGivesTheInputExactly) {
    for (const auto& [width, height] : {std::pair{11, 7}, std::pair{1, 1}, std::pair{4, 9}}) {
        const Image input = Pattern(width, height, 1);
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectBlurGaussian", Settings(0, true), input), input, 0))
            << width << "x" << height;
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectBlurGaussian", Settings(0, true), input, true), Opaque(input), 0))
            << width << "x" << height << " without alpha";
    }
}

TEST(EffectBlurGaussian, KeepsAFlatFrameFlatAtEveryRadiusUpToTheWidestFrame) {
    // Strips as long as the widest frame's sides, so that the kernel has its full length of taps
    // (thousands at the large radii) on either axis and the test stays cheap.
    struct FlatCase {
        int width;
        int height;
        double radius;
        bool fast;
    };
    constexpr uint8_t kGrey = 200;
    for (const auto [width, height, radius, fast] :
         {FlatCase{1920, 2, 0.9, false}, FlatCase{3840, 2, 0.8, false}, FlatCase{3840, 2, 1, false},
          FlatCase{3840, 2, 1, true}, FlatCase{2, 2160, 1, false}, FlatCase{3840, 2, 0.05, false}}) {
        Image flat = Pattern(width, height);
        for (std::size_t i = 0; i < flat.rgba.size(); ++i) {
            flat.rgba[i] = i % 4 == 3 ? flat.rgba[i] : kGrey;
        }
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectBlurGaussian", Settings(radius, fast), flat), flat))
            << width << "x" << height << " " << Settings(radius, fast);
    }
}

}  // namespace
}  // namespace Kelpin::Test
