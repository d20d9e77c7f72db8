// Oil paint and denoise against their filters worked out on the CPU, and the denoise against the
// clean picture behind a noisy one.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "FilterTestSupport.h"
#include "Picture.h"
#include "TestHost.h"
#include "settings/filters/DetailSettings.h"

namespace Kelpin::Test {
namespace {

// --- Oil paint ------------------------------------------------------------------------------

struct Block {
    std::array<double, 3> mean;
    double variance;
};

/// The block of (r + 1)^2 texels whose last texel is (x, y), edge texels repeated.
Block BlockEndingAt(const Image& image, int x, int y, int radius) {
    Block block{{}, 0};
    std::array<double, 3> squares{};
    const double area = (radius + 1.0) * (radius + 1.0);
    for (int j = 0; j <= radius; ++j) {
        for (int i = 0; i <= radius; ++i) {
            const Rgba texel = TexelClamped(image, x - radius + i, y - radius + j);
            for (std::size_t c = 0; c < 3; ++c) {
                block.mean[c] += texel[c] / area;
                squares[c] += texel[c] * texel[c] / area;
            }
        }
    }
    for (std::size_t c = 0; c < 3; ++c) {
        block.variance += squares[c] - block.mean[c] * block.mean[c];
    }
    return block;
}

/// Whether `actual` is the mean of the most uniform of the four blocks that meet at (x, y), or of
/// one whose variance lies within the precision of the statistics of it, and has the pixel's alpha.
bool IsOilPaintPixel(const Image& image, const Image& actual, int x, int y, int radius) {
    constexpr double kVariancePrecision = 2e-3;
    const std::array blocks{BlockEndingAt(image, x, y, radius), BlockEndingAt(image, x + radius, y, radius),
                            BlockEndingAt(image, x, y + radius, radius),
                            BlockEndingAt(image, x + radius, y + radius, radius)};
    double least = 1;
    for (const Block& block : blocks) {
        least = std::min(least, block.variance);
    }
    const auto got = actual.At(x, y);
    if (got[3] != image.At(x, y)[3]) {
        return false;
    }
    return std::any_of(blocks.begin(), blocks.end(), [&](const Block& block) {
        if (block.variance > least + kVariancePrecision) {
            return false;
        }
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(got[c] - ToByte(block.mean[c])) > 1) {
                return false;
            }
        }
        return true;
    });
}

TEST(EffectOilPaint, EveryPixelTakesTheMeanOfItsMostUniformBlock) {
    // Noise on the left, a flat colour with a hard edge on the right: the flat side wins next to
    // the edge, which stays sharp.
    Image input = Speckle(50, 30, 2);
    for (int y = 0; y < input.height; ++y) {
        for (int x = 30; x < input.width; ++x) {
            for (std::size_t c = 0; c < 3; ++c) {
                input.rgba[static_cast<std::size_t>(y * input.width + x) * 4 + c] = static_cast<uint8_t>(40 + 60 * c);
            }
        }
    }
    struct Case {
        int brushSize;
        float brushScale;
        int radius;  // trunc(size x scale) x 50 / 1000
    };
    for (const auto& c : {Case{20, 1, 1}, Case{20, 2, 2}, Case{15, 1.9F, 1}}) {
        const std::string json = fmt::format(R"({{"brushSize": {}, "brushScale": {}}})", c.brushSize, c.brushScale);
        const Image output = RenderOneInput("EffectOilPaint", json, input);
        int wrong = 0;
        for (int y = 0; y < input.height; ++y) {
            for (int x = 0; x < input.width; ++x) {
                if (!IsOilPaintPixel(input, output, x, y, c.radius)) {
                    ADD_FAILURE() << json << ": pixel " << x << "," << y;
                    if (++wrong > 5) {
                        return;
                    }
                }
            }
        }
        // The flat side keeps its colour up to its edge.
        for (int y = 0; y < input.height; ++y) {
            EXPECT_EQ(output.At(30, y)[0], 40) << json << " row " << y;
        }
    }
}

TEST(EffectOilPaint, BlocksOfOnePixelGiveThePictureUnchanged) {
    // A stroke of one thousandth of 50 pixels rounds to blocks of one pixel.
    const Image input = Speckle(50, 9, 3);
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectOilPaint", R"({"brushSize": 1})", input), input));
    // 14 x 1.95 truncates to 27, and 27 x 37 / 1000 still rounds down to blocks of one pixel.
    const Image narrow = Speckle(37, 5, 4);
    EXPECT_TRUE(
        PixelsNear(RenderOneInput("EffectOilPaint", R"({"brushSize": 14, "brushScale": 1.95})", narrow), narrow, 0));
    Proc::SettingsEffectOilPaint negative;
    negative.brushSize = -7;
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectOilPaint", negative, input), input, 0));
}

TEST(EffectOilPaint, EqualBlocksGoToTheFirstAndTheLongerSideSetsTheSize) {
    // A tall frame, where 13 x 1.99 truncates to 25 and 25 x 40 / 1000 gives blocks of 2 x 2. At
    // (2, 2) the block ending there (red and black) and the one to its right (black and green)
    // have exactly the same variance; the two below reach into white and vary more. The first of
    // the two equal ones gives its mean, half the red.
    Image input = Solid(6, 40, {90, 90, 90, 255});
    const auto set = [&](int x, int y, const std::array<uint8_t, 4>& color) {
        std::copy(color.begin(), color.end(), input.rgba.begin() + static_cast<std::ptrdiff_t>(y * 6 + x) * 4);
    };
    for (const int y : {1, 2}) {
        set(1, y, {200, 0, 0, 255});
        set(2, y, {0, 0, 0, 255});
        set(3, y, {0, 200, 0, 255});
    }
    for (const int x : {1, 2, 3}) {
        set(x, 3, {255, 255, 255, 255});
    }
    const Image output = RenderOneInput("EffectOilPaint", R"({"brushSize": 13, "brushScale": 1.99})", input);
    const auto got = output.At(2, 2);
    EXPECT_NEAR(got[0], 100, 1);
    EXPECT_NEAR(got[1], 0, 1);
    EXPECT_NEAR(got[2], 0, 1);
    EXPECT_EQ(got[3], 255);
}

TEST(EffectOilPaint, AFrameAtTheGlLimitIsPaintedToItsEdges) {
    // A thousandth of 16384 gives blocks of 17 x 17. Beside the last 16 columns the blocks that
    // would reach past the GL's limit are not kept; every other pixel has its four.
    const Image input = Speckle(16384, 2, 5);
    const Image output = RenderOneInput("EffectOilPaint", R"({"brushSize": 1})", input);
    constexpr int kRadius = 16;
    constexpr int kColumnStep = 97;
    for (int y = 0; y < input.height; ++y) {
        for (int x = 0; x < input.width; x += x < input.width - 2 * kRadius ? kColumnStep : 1) {
            if (x + kRadius < input.width) {
                EXPECT_TRUE(IsOilPaintPixel(input, output, x, y, kRadius)) << "pixel " << x << "," << y;
            } else {
                EXPECT_EQ(output.At(x, y)[3], input.At(x, y)[3]) << "pixel " << x << "," << y;
            }
        }
    }
}

/// The pixels of `output` that are not the mean of the least varied of their four blocks, nor of
/// one whose variance the analysis's half floats cannot tell from the least, or that lost their
/// alpha. The blocks are worked out in double precision for the whole frame: sums over the last
/// radius + 1 rows of each column slide down the frame, and sums of those along a row slide across.
int CountWrongOilPaintPixels(const Image& input, const Image& output, int radius) {
    constexpr double kHalfPrecision = 2e-3;
    constexpr double kSinglePrecision = 1e-7;
    const int analysisWidth = input.width + radius;
    const int analysisHeight = input.height + radius;
    const double area = (radius + 1.0) * (radius + 1.0);
    // Per column: three colour sums and three sums of squares.
    std::vector<std::array<double, 6>> columns(static_cast<std::size_t>(input.width));
    const auto addRow = [&](int row, double sign) {
        const int y = std::clamp(row, 0, input.height - 1);
        for (int x = 0; x < input.width; ++x) {
            const Rgba texel = Texel(input, x, y);
            for (std::size_t c = 0; c < 3; ++c) {
                columns[static_cast<std::size_t>(x)][c] += sign * texel[c];
                columns[static_cast<std::size_t>(x)][c + 3] += sign * texel[c] * texel[c];
            }
        }
    };
    for (int row = -radius; row < 0; ++row) {
        addRow(row, 1);
    }
    // The last radius + 1 rows of blocks, for the pixels of the row radius above.
    std::vector<std::vector<Block>> blocks(static_cast<std::size_t>(radius) + 1,
                                           std::vector<Block>(static_cast<std::size_t>(analysisWidth)));
    int wrong = 0;
    for (int row = 0; row < analysisHeight; ++row) {
        addRow(row, 1);
        if (row > 0) {
            addRow(row - radius - 1, -1);
        }
        std::vector<Block>& blockRow = blocks[static_cast<std::size_t>(row % (radius + 1))];
        std::array<double, 6> sums{};
        const auto addColumn = [&](int column, double sign) {
            const auto& sum = columns[static_cast<std::size_t>(std::clamp(column, 0, input.width - 1))];
            for (std::size_t k = 0; k < sums.size(); ++k) {
                sums[k] += sign * sum[k];
            }
        };
        for (int column = -radius; column < 0; ++column) {
            addColumn(column, 1);
        }
        for (int a = 0; a < analysisWidth; ++a) {
            addColumn(a, 1);
            if (a > 0) {
                addColumn(a - radius - 1, -1);
            }
            Block& block = blockRow[static_cast<std::size_t>(a)];
            block.variance = 0;
            for (std::size_t c = 0; c < 3; ++c) {
                block.mean[c] = sums[c] / area;
                block.variance += sums[c + 3] / area - block.mean[c] * block.mean[c];
            }
        }
        const int y = row - radius;
        if (y < 0) {
            continue;
        }
        const std::vector<Block>& upper = blocks[static_cast<std::size_t>(y % (radius + 1))];
        for (int x = 0; x < input.width; ++x) {
            const std::array candidates{upper[static_cast<std::size_t>(x)], upper[static_cast<std::size_t>(x + radius)],
                                        blockRow[static_cast<std::size_t>(x)],
                                        blockRow[static_cast<std::size_t>(x + radius)]};
            double least = 1;
            for (const Block& block : candidates) {
                least = std::min(least, block.variance);
            }
            const auto got = output.At(x, y);
            const bool right = got[3] == input.At(x, y)[3] &&
                               std::any_of(candidates.begin(), candidates.end(), [&](const Block& block) {
                                   if (block.variance > least * (1 + kHalfPrecision) + kSinglePrecision) {
                                       return false;
                                   }
                                   for (std::size_t c = 0; c < 3; ++c) {
                                       if (std::abs(got[c] - ToByte(block.mean[c])) > 1) {
                                           return false;
                                       }
                                   }
                                   return true;
                               });
            if (!right && ++wrong <= 3) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << int{got[0]} << "," << int{got[1]} << ","
                              << int{got[2]} << "," << int{got[3]};
            }
        }
    }
    return wrong;
}

Image GalleryPicture(const Host::Picture& picture) {
    const Host::Picture rgba = Host::WithAlpha(picture);
    return Image{rgba.width, rgba.height, rgba.pixels};
}

TEST(EffectOilPaint, FramesOfRealSizeTakeTheBlocksWorkedOutInDoublePrecision) {
    // The variance of a block is a small difference of large sums, so that these pictures, with
    // their many nearly flat blocks side by side, tell sums that keep it from sums that lose it.
    // The analysis frame is drawn in bands at 3840 x 2160; a band seam would show as a row of
    // wrong blocks.
    struct Case {
        const char* name;
        Image input;
        const char* settings;
        int radius;  // trunc(size x scale) x longer side / 1000
    };
    const Case cases[] = {
        {"first gallery picture", GalleryPicture(Host::DrawPictureA(1920, 1080)), "{}", 9},
        {"first gallery picture", GalleryPicture(Host::DrawPictureA(3840, 2160)), "{}", 19},
        {"noise", Speckle(3840, 2160, 5), "{}", 19},
        {"second gallery picture", GalleryPicture(Host::DrawPictureB(1920, 1080)),
         R"({"brushSize": 20, "brushScale": 2})", 76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} at {}x{}, {}", c.name, c.input.width, c.input.height, c.settings));
        EXPECT_EQ(CountWrongOilPaintPixels(c.input, RenderOneInput("EffectOilPaint", c.settings, c.input), c.radius),
                  0);
    }
}

// --- Denoise --------------------------------------------------------------------------------

Image Denoise(const Image& image, float strength, int patchRadius, int searchRadius) {
    Image result = image;
    const double h2 = static_cast<double>(strength) * strength;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgba centre = Texel(image, x, y);
            std::array<double, 3> sum{centre[0], centre[1], centre[2]};
            double total = 1;
            for (int dy = -searchRadius; dy <= searchRadius; ++dy) {
                for (int dx = -searchRadius; dx <= searchRadius; ++dx) {
                    if (dx == 0 && dy == 0) {
                        continue;
                    }
                    double distance = 0;
                    for (int py = -patchRadius; py <= patchRadius; ++py) {
                        for (int px = -patchRadius; px <= patchRadius; ++px) {
                            const Rgba a = TexelClamped(image, x + px, y + py);
                            const Rgba b = TexelClamped(image, x + px + dx, y + py + dy);
                            for (std::size_t c = 0; c < 3; ++c) {
                                distance += (a[c] - b[c]) * (a[c] - b[c]);
                            }
                        }
                    }
                    const double weight = std::exp(-distance / h2);
                    const Rgba neighbour = TexelClamped(image, x + dx, y + dy);
                    for (std::size_t c = 0; c < 3; ++c) {
                        sum[c] += neighbour[c] * weight;
                    }
                    total += weight;
                }
            }
            for (std::size_t c = 0; c < 3; ++c) {
                result.rgba[static_cast<std::size_t>(y * image.width + x) * 4 + c] = ToByte(sum[c] / total);
            }
        }
    }
    return result;
}

TEST(EffectDenoiseNLM, WeighsNeighboursByTheLikenessOfTheirPatches) {
    const Image input = Pattern(12, 9, 1);
    struct Case {
        float strength;
        int patchSize;
        int searchSize;
        int patchRadius;
        int searchRadius;
    };
    // Even sizes act as the next odd ones; sizes of 0 and 1 compare single pixels or search none.
    for (const auto& c : {Case{0.25F, 3, 7, 1, 3}, Case{0.6F, 2, 4, 1, 2}, Case{0.1F, 0, 5, 0, 2},
                          Case{0.4F, 5, 3, 2, 1}, Case{0.3F, 3, 1, 1, 0}}) {
        const std::string json = fmt::format(R"({{"filteringParameter": {}, "patchSize": {}, "searchSize": {}}})",
                                             c.strength, c.patchSize, c.searchSize);
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectDenoiseNLM", json, input),
                               Denoise(input, c.strength, c.patchRadius, c.searchRadius)))
            << json;
    }
}

TEST(EffectDenoiseNLM, StrengthZeroAndNegativeSizesLeaveThePicture) {
    const Image input = Pattern(8, 6, 2);
    Proc::SettingsEffectDenoiseNLM settings;
    settings.filteringParameter = 0;
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectDenoiseNLM", settings, input), input, 0)) << "strength 0";
    settings.filteringParameter = 0.3F;
    settings.searchSize = -9;
    settings.patchSize = -3;
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectDenoiseNLM", settings, input), input, 0)) << "negative sizes";
}

double RootMeanSquare(const Image& a, const Image& b) {
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        if (i % 4 != 3) {
            const double difference = (a.rgba[i] - b.rgba[i]) / 255.0;
            sum += difference * difference;
            ++count;
        }
    }
    return std::sqrt(sum / static_cast<double>(count));
}

TEST(EffectDenoiseNLM, LowersTheErrorOfANoisyPictureAgainstItsCleanOriginal) {
    // Flat regions, a slow gradient and hard edges, with grain of up to 8% in every channel.
    constexpr int kWidth = 48;
    constexpr int kHeight = 32;
    Image clean{kWidth, kHeight, std::vector<uint8_t>(kWidth * kHeight * 4)};
    Image noisy = clean;
    uint32_t state = 99;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool disc = (x - 30) * (x - 30) + (y - 14) * (y - 14) < 64;
            const Rgba color = disc ? Rgba{0.85, 0.3, 0.2, 1}
                                    : (x < 16 ? Rgba{0.2, 0.45, 0.7, 1} : Rgba{0.3 + 0.008 * x, 0.6, 0.4, 1});
            Put(clean, x, y, color);
            Rgba grainy = color;
            for (std::size_t c = 0; c < 3; ++c) {
                state = state * 1664525U + 1013904223U;
                grainy[c] += ((state >> 16) / 65535.0 - 0.5) * 0.16;
            }
            Put(noisy, x, y, grainy);
        }
    }
    const double before = RootMeanSquare(noisy, clean);
    const double after = RootMeanSquare(RenderOneInput("EffectDenoiseNLM", "", noisy), clean);
    EXPECT_LT(after, 0.6 * before) << "error " << before << " became " << after;
}

}  // namespace
}  // namespace Kelpin::Test
