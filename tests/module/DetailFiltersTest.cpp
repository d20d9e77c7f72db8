// Erosion and dilation, sharpen, edge finding and censoring against their filters worked out on
// the CPU.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "FilterTestSupport.h"
#include "TestHost.h"
#include "settings/filters/DetailSettings.h"

namespace Kelpin::Test {
namespace {

// --- Erosion and dilation -------------------------------------------------------------------

/// The minimum or maximum of each colour channel over the square of side 2r + 1 around every
/// pixel, edge pixels repeated; alpha is the pixel's own.
Image Morphology(const Image& image, int radius, bool dilation) {
    Image result = image;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            for (std::size_t c = 0; c < 3; ++c) {
                int extreme = dilation ? 0 : 255;
                for (int dy = -radius; dy <= radius; ++dy) {
                    for (int dx = -radius; dx <= radius; ++dx) {
                        const int value = image.At(std::clamp(x + dx, 0, image.width - 1),
                                                   std::clamp(y + dy, 0, image.height - 1))[c];
                        extreme = dilation ? std::max(extreme, value) : std::min(extreme, value);
                    }
                }
                result.rgba[static_cast<std::size_t>(y * image.width + x) * 4 + c] = static_cast<uint8_t>(extreme);
            }
        }
    }
    return result;
}

TEST(EffectErosion, EqualsTheMinimumAndMaximumFilterOfTheSquare) {
    const Image input = Speckle(23, 14);
    struct Case {
        double extent;
        Proc::ErosionOperation operation;
        int radius;  // trunc(23 x extent / 100)
    };
    for (const auto& c : {Case{5, Proc::ErosionOperation::Erosion, 1}, Case{5, Proc::ErosionOperation::Dilation, 1},
                          Case{13.1, Proc::ErosionOperation::Erosion, 3}, Case{9, Proc::ErosionOperation::Dilation, 2},
                          Case{0, Proc::ErosionOperation::Dilation, 0}, Case{-4, Proc::ErosionOperation::Erosion, 0}}) {
        Proc::SettingsEffectErosion settings;
        settings.extent = c.extent;
        settings.operation = c.operation;
        const bool dilation = c.operation == Proc::ErosionOperation::Dilation;
        const std::string label = fmt::format("extent {} {}", c.extent, dilation ? "dilation" : "erosion");
        EXPECT_TRUE(
            PixelsNear(RenderOneInput("EffectErosion", settings, input), Morphology(input, c.radius, dilation), 0))
            << label;
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectErosion", settings, input, true),
                               Morphology(Opaque(input), c.radius, dilation), 0))
            << label << " without alpha";
    }
}

TEST(EffectErosion, TheSquareSpansTheLongerSideAcrossAndDown) {
    // A tall frame: the radius comes from its height and holds across as well.
    const Image input = Speckle(6, 30, 2);
    const std::string json = R"({"extent": 5, "operation": "dilation"})";
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectErosion", json, input), Morphology(input, 1, true), 0));
}

// --- Sharpen --------------------------------------------------------------------------------

/// One pass of the sharpening filter along x or y, in float weights and rounded to 8 bits.
Image SharpenPass(const Image& image, int reach, float centre, float neighbour, bool alongX) {
    Image result = image;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            for (std::size_t c = 0; c < 4; ++c) {
                double sum = 0;
                for (int k = 1; k <= reach; ++k) {
                    for (const int side : {-1, 1}) {
                        const int sx = alongX ? std::clamp(x + side * k, 0, image.width - 1) : x;
                        const int sy = alongX ? y : std::clamp(y + side * k, 0, image.height - 1);
                        sum += image.At(sx, sy)[c] / 255.0;
                    }
                }
                const double here = image.At(x, y)[c] / 255.0;
                const double value = c == 3 ? here : centre * here + neighbour * sum;
                result.rgba[static_cast<std::size_t>(y * image.width + x) * 4 + c] = ToByte(value);
            }
        }
    }
    return result;
}

Image Sharpen(const Image& image, double amount, int reach) {
    const float step = static_cast<float>(amount) * (40.0F / 255.0F) / static_cast<float>(reach);
    const float gain = 1.0F / (128.0F / 255.0F - static_cast<float>(2 * reach) * step) + 1.0F / 131072.0F;
    const float centre = gain * (128.0F / 255.0F);
    const float neighbour = -gain * step;
    return SharpenPass(SharpenPass(image, reach, centre, neighbour, true), reach, centre, neighbour, false);
}

TEST(EffectSharpen, MatchesTheSeparableFilterWhoseReachGrowsWithTheFrame) {
    struct Case {
        int width;
        int height;
        int reach;
        double amount;
    };
    // The second pass multiplies the first pass's 8-bit rounding by the centre weight, which is
    // up to 2 for these amounts: a value the two round differently may end 2 levels apart.
    constexpr int kTolerance = 2;
    // 640 is the largest side of reach 1; 641 to 2240 have reach 2, larger sides 3.
    for (const auto& c : {Case{9, 7, 1, 0.5}, Case{5, 640, 1, 0.8}, Case{641, 3, 2, 0.5}, Case{3, 2240, 2, 0.8},
                          Case{2241, 2, 3, 0.65}, Case{4000, 2, 3, 0.3}}) {
        const Image input = Speckle(c.width, c.height, 3);
        const std::string json = fmt::format(R"({{"amount": {}}})", c.amount);
        EXPECT_TRUE(
            PixelsNear(RenderOneInput("EffectSharpen", json, input), Sharpen(input, c.amount, c.reach), kTolerance))
            << c.width << "x" << c.height << " amount " << c.amount;
    }
    const Image input = Speckle(9, 7, 4);
    EXPECT_TRUE(
        PixelsNear(RenderOneInput("EffectSharpen", "", input, true), Sharpen(Opaque(input), 0.5, 1), kTolerance))
        << "without alpha";
}

TEST(EffectSharpen, AmountsFromWhereTheWeightsBreakDownActAsTheLargestInRange) {
    // At 1.6 the normalisation divides by zero, beyond it the weights flip sign.
    const Image input = Pattern(9, 7, 5);
    const Image largest = RenderOneInput("EffectSharpen", R"({"amount": 1.5})", input);
    EXPECT_FALSE(PixelsNear(largest, input, 8));
    for (const double amount : {1.6, 2.5, 100.0, std::nan("")}) {
        Proc::SettingsEffectSharpen settings;
        settings.amount = amount;
        EXPECT_TRUE(
            PixelsNear(RenderOneInput("EffectSharpen", settings, input), std::isnan(amount) ? input : largest, 0))
            << amount;
    }
}

// --- Edge finding ---------------------------------------------------------------------------

Image FindEdges(const Image& image, bool lines, double blend, double sensibility) {
    Image result = image;
    const auto luma = [&](int x, int y) {
        const Rgba texel = Texel(image, std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
        return 0.299 * texel[0] + 0.587 * texel[1] + 0.114 * texel[2];
    };
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            double down = 0;
            double across = 0;
            for (int i = -1; i <= 1; ++i) {
                const double weight = i == 0 ? 2 : 1;
                down += weight * (luma(x + i, y + 1) - luma(x + i, y - 1));
                across += weight * (luma(x + 1, y + i) - luma(x - 1, y + i));
            }
            const double edge = std::clamp(sensibility * std::hypot(across, down), 0.0, 1.0);
            const double lum = 1 + blend * (edge - 1);
            const Rgba texel = Texel(image, x, y);
            Put(result, x, y,
                lines ? Rgba{1 - lum, 1 - lum, 1 - lum, texel[3]}
                      : Rgba{texel[0] * lum, texel[1] * lum, texel[2] * lum, texel[3]});
        }
    }
    return result;
}

TEST(EffectFindEdges, MatchesTheSobelGradientInBothTypes) {
    // Smooth gradients with a hard step, so that edges of every strength occur.
    Image input = Pattern(13, 9);
    for (int y = 0; y < 9; ++y) {
        for (int x = 7; x < 13; ++x) {
            Put(input, x, y, {0.9, 0.85, 0.2 + 0.05 * y, 0.7});
        }
    }
    struct Case {
        bool lines;
        double blend;
        double sensibility;
    };
    for (const auto& c : {Case{true, 1, 1.5}, Case{false, 1, 1.5}, Case{true, 0.4, 3}, Case{false, 0.6, 0.7},
                          Case{true, 1, 0}, Case{false, 1, 0}, Case{true, 0, 2}}) {
        const std::string json = fmt::format(R"({{"type": "{}", "blend": {}, "sensibility": {}}})",
                                             c.lines ? "lines" : "colors", c.blend, c.sensibility);
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectFindEdges", json, input),
                               FindEdges(input, c.lines, c.blend, c.sensibility)))
            << json;
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectFindEdges", json, input, true),
                               FindEdges(Opaque(input), c.lines, c.blend, c.sensibility)))
            << json << " without alpha";
    }
}

// --- Censoring ------------------------------------------------------------------------------

/// Every pixel takes the colour at the nearest point of the grid of step `cell` frame heights,
/// square on the display, with the grid's origin at the top left.
Image Censor(const Image& image, double pixelSize, double displayAspect) {
    Image result = image;
    const auto cell = static_cast<float>(pixelSize * 0.26);
    const float stepX = cell * (1.0F / static_cast<float>(displayAspect));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double u = (x + 0.5) / image.width;
            const double v = (y + 0.5) / image.height;
            Put(result, x, y, Sample(image, stepX * std::round(u / stepX), cell * std::round(v / cell)));
        }
    }
    return result;
}

TEST(EffectCensored, FillsSquareBlocksWithTheColourAtTheirGridPoint) {
    const Image input = Speckle(24, 16, 6);
    // Blocks of 2, 3 and 4 pixels, odd steps that fall between texels, and one block bigger than
    // the frame, which takes the colour of the top left corner everywhere.
    for (const double pixelSize : {0.5, 0.6, 0.75, 0.37, 1.0}) {
        const std::string json = fmt::format(R"({{"pixelSize": {}}})", pixelSize);
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectCensored", json, input), Censor(input, pixelSize, 1.5))) << json;
    }
    Proc::SettingsEffectCensored whole(30);
    const Image filled = RenderOneInput("EffectCensored", whole, input);
    for (int y = 0; y < input.height; ++y) {
        for (int x = 0; x < input.width; ++x) {
            ASSERT_EQ(filled.At(x, y), input.At(0, 0)) << x << "," << y;
        }
    }
}

TEST(EffectCensored, BlocksStaySquareOnTheDisplayForWidePixels) {
    // Pixels twice as wide as high: a block is half as many pixels across as down.
    const Image input = Speckle(12, 16, 7);
    auto effect = MakeEffect("EffectCensored", R"({"pixelSize": 0.75})");
    boost::intrusive_ptr<Proc::IDataVideo> data =
        Ogl::DataVideoOGL::Upload(Conf::ColorSpace::BT709, PixFmt::RGBA, {12, 16, 2, 1}, input.rgba);
    effect->Process(data);
    EXPECT_TRUE(PixelsNear(Download(data), Censor(input, 0.75, 1.5)));
}

TEST(EffectCensored, BlocksBelowAThousandthOfTheHeightLeaveThePictureAsItIs) {
    const Image input = Speckle(7, 5, 8);
    for (const double pixelSize : {0.0, -1.0, 0.0038}) {
        EXPECT_TRUE(
            PixelsNear(RenderOneInput("EffectCensored", Proc::SettingsEffectCensored(pixelSize), input), input, 0))
            << pixelSize;
    }
}

}  // namespace
}  // namespace Kelpin::Test
