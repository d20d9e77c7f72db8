// The bokeh blur through the module: a bright point takes the aperture's shape at its place, its
// size and the right way up, flat pictures keep their brightness, edges keep to their own side,
// and what has no blur to give shows the input.
#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "settings/filters/BlurSettings.h"

namespace Kelpin::Test {
namespace {

using Proc::SettingsEffectBokehBlur;

/// An aperture of w x h whose red channel is `lit` inside the rectangle [x0, x1) x [y0, y1), rows
/// from the top.
Proc::ImagePtr Aperture(int w, int h, int x0, int x1, int y0, int y1, uint8_t lit = 255) {
    auto image = std::make_shared<Proc::ImageHandler>();
    image->width = static_cast<uint32_t>(w);
    image->height = static_cast<uint32_t>(h);
    image->pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            image->pixels[(static_cast<std::size_t>(y) * w + x) * 4 + 2] = lit;
        }
    }
    for (std::size_t i = 3; i < image->pixels.size(); i += 4) {
        image->pixels[i] = 255;
    }
    return image;
}

/// A round aperture of side `side`: lit where the pixel's centre lies inside the inscribed circle.
Proc::ImagePtr Disc(int side) {
    auto image = std::make_shared<Proc::ImageHandler>();
    image->width = static_cast<uint32_t>(side);
    image->height = static_cast<uint32_t>(side);
    image->pixels.assign(static_cast<std::size_t>(side) * side * 4, 0);
    const double radius = side / 2.0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint8_t* pixel = &image->pixels[(static_cast<std::size_t>(y) * side + x) * 4];
            pixel[2] = std::hypot(x + 0.5 - radius, y + 0.5 - radius) < radius ? 255 : 0;
            pixel[3] = 255;
        }
    }
    return image;
}

Image Flat(int width, int height, const Rgba& color) {
    Image image{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Put(image, x, y, color);
        }
    }
    return image;
}

/// Within one 8-bit level.
bool NearLevel(double actual, double expected) {
    return std::abs(actual - expected) <= 1.0 / 255 + 1e-9;
}

/// Compares all four channels within one level; a failure names the worst pixel and its error.
::testing::AssertionResult KeepsItsBrightness(const Image& actual, const Image& expected) {
    double worst = 0;
    int worstX = 0;
    int worstY = 0;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                const double error = std::abs(Texel(actual, x, y)[c] - Texel(expected, x, y)[c]);
                if (error > worst) {
                    worst = error;
                    worstX = x;
                    worstY = y;
                }
            }
        }
    }
    if (NearLevel(worst, 0)) {
        return ::testing::AssertionSuccess();
    }
    const auto got = actual.At(worstX, worstY);
    const auto want = expected.At(worstX, worstY);
    return ::testing::AssertionFailure() << "worst pixel (" << worstX << ", " << worstY << ") is " << int{got[0]} << ","
                                         << int{got[1]} << "," << int{got[2]} << "," << int{got[3]} << " where "
                                         << int{want[0]} << "," << int{want[1]} << "," << int{want[2]} << ","
                                         << int{want[3]} << " was expected";
}

TEST(BokehBlur, BrightPointTakesTheApertureShapeAtItsPlaceUpright) {
    // Only the top left quarter of the aperture is open, so a turn or a flip moves the light. The
    // frame is 16:9, and K = 32 pixels on both axes: the open quarter lights 16 x 16 pixels up and
    // to the left of the point. The bottom is grey: a highlight compared with the surroundings of
    // the mirrored row would boost the grey and lose the point. The point is a small square, as
    // the transform grid's cells are coarser than pixels and would weigh a single pixel by where
    // it falls in its cell.
    constexpr int kWidth = 192;
    constexpr int kHeight = 108;
    constexpr int kPointX = 100;
    constexpr int kPointY = 30;
    constexpr int kPointSide = 4;
    constexpr int kGreyFrom = 64;
    constexpr double kGrey = 0.6;
    constexpr double kGain = 10;
    const Image input = Generate(kWidth, kHeight, [&](int x, int y) {
        const bool point =
            std::abs(x + 0.5 - kPointX) < kPointSide / 2.0 && std::abs(y + 0.5 - kPointY) < kPointSide / 2.0;
        const double level = point ? 1 : y >= kGreyFrom ? kGrey : 0;
        return Rgba{level, level, level, 1};
    });
    SettingsEffectBokehBlur settings;
    settings.image = Aperture(8, 8, 0, 4, 0, 4);
    settings.size = 0.3;
    settings.highlightGain = kGain;
    settings.highlightThreshold = 0.5;
    const Image output = RenderOneInput(SettingsEffectBokehBlur::CLASS_ID, settings, input);

    constexpr double kQuarter = 16;
    const double centreX = kPointX - kQuarter / 2;
    const double centreY = kPointY - kQuarter / 2;
    // Rows the grey's blur does not reach.
    constexpr int kPointRows = kGreyFrom - 20;

    double energy = 0;
    double sumX = 0;
    double sumY = 0;
    double sumXX = 0;
    double sumYY = 0;
    double outside = 0;
    int faults = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgba color = Texel(output, x, y);
            const bool grey = std::abs(color[0] - color[1]) <= 2.5 / 255;
            const bool opaque = NearLevel(color[3], 1);
            const bool plainGrey = y < kGreyFrom + 2 * kQuarter || NearLevel(color[0], kGrey);
            if ((!grey || !opaque || !plainGrey) && ++faults <= 3) {
                ADD_FAILURE() << "at (" << x << ", " << y << "): " << color[0] * 255 << ", " << color[1] * 255 << ", "
                              << color[2] * 255 << ", " << color[3] * 255 << "; grey, opaque, and the grey "
                              << "below left alone are expected";
            }
            if (y >= kPointRows) {
                continue;
            }
            const double dx = x + 0.5 - centreX;
            const double dy = y + 0.5 - centreY;
            energy += color[0];
            sumX += color[0] * dx;
            sumY += color[0] * dy;
            sumXX += color[0] * dx * dx;
            sumYY += color[0] * dy * dy;
            if (std::abs(dx) > (kQuarter + kPointSide) / 2 + 1.5 || std::abs(dy) > (kQuarter + kPointSide) / 2 + 1.5) {
                outside += color[0];
            }
        }
    }
    // The point's light, boosted; a flat picture keeps its brightness.
    constexpr double kEnergy = kGain * kPointSide * kPointSide;
    EXPECT_NEAR(energy, kEnergy, 0.05 * kEnergy);
    EXPECT_NEAR(sumX / energy, 0, 0.6);
    EXPECT_NEAR(sumY / energy, 0, 0.6);
    // A lit square of side s spreads s / sqrt(12) about its centre; the point's own side adds to it.
    const double spanX = std::sqrt(12 * (sumXX / energy - std::pow(sumX / energy, 2)));
    const double spanY = std::sqrt(12 * (sumYY / energy - std::pow(sumY / energy, 2)));
    const double span = std::hypot(kQuarter, kPointSide);
    EXPECT_NEAR(spanX, span, 1.2);
    EXPECT_NEAR(spanY, span, 1.2);
    EXPECT_LT(outside, 0.05 * energy) << "light beyond the open quarter of the aperture";
}

TEST(BokehBlur, FlatPicturesKeepTheirBrightness) {
    struct Case {
        int width;
        int height;
        double size;
        float intensity;
    };
    const Rgba color{0.4, 0.8, 0.6, 1};
    // Small shapes cover few transform cells, where the cells the shape's edge cuts decide much of
    // its weight; size 0 gives the smallest kernel.
    for (const Case& c :
         {Case{64, 64, 0.125, 1}, Case{64, 64, 0.25, 0.5F}, Case{320, 180, 0.5, 1}, Case{640, 360, 0.05, 1},
          Case{640, 360, 0, 1}, Case{1280, 720, 0.03, 1}, Case{1920, 1080, 0.01, 1},
          // The kernel's spectrum sums 256 x 256 texels and more, beyond half floats.
          Case{300, 300, 1, 1}, Case{3840, 2160, 1, 1}}) {
        for (const bool round : {false, true}) {
            SettingsEffectBokehBlur settings;
            settings.image = round ? Disc(64) : Aperture(4, 4, 0, 4, 0, 4);
            settings.size = c.size;
            settings.intensity = c.intensity;
            const Image input = Flat(c.width, c.height, color);
            const Image output = RenderOneInput(SettingsEffectBokehBlur::CLASS_ID, settings, input);
            EXPECT_TRUE(KeepsItsBrightness(output, input))
                << c.width << "x" << c.height << ", size " << c.size << (round ? ", round" : ", square");
        }
    }
}

TEST(BokehBlur, EdgesTakeNoLightFromTheOppositeEdge) {
    // Black on one side of a step and 200 on the other: beyond half a kernel from the step every
    // pixel keeps its side's level, at the frame's edges too.
    struct Case {
        int width;
        int height;
        double size;
        bool across;
        bool darkFirst;
    };
    constexpr double kLit = 200.0 / 255;
    for (const Case& c :
         {Case{160, 96, 0.2, true, true}, Case{160, 96, 0.2, true, false}, Case{160, 96, 0.2, false, true},
          Case{160, 96, 0.2, false, false}, Case{1920, 1080, 0.05, true, true}}) {
        const int length = c.across ? c.width : c.height;
        const auto position = [&](int x, int y) { return c.across ? x : y; };
        const auto level = [&](int at) { return (at < length / 2) == c.darkFirst ? 0.0 : kLit; };
        const Image input = Generate(c.width, c.height, [&](int x, int y) {
            const double value = level(position(x, y));
            return Rgba{value, value, value, 1};
        });
        SettingsEffectBokehBlur settings;
        settings.image = Aperture(4, 4, 0, 4, 0, 4);
        settings.size = c.size;
        settings.highlightGain = 1;
        const Image output = RenderOneInput(SettingsEffectBokehBlur::CLASS_ID, settings, input);
        const double reach = c.size * std::min(c.width, c.height) / 2 + 3;
        double worst = 0;
        int worstAt = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const int at = position(x, y);
                if (std::abs(at + 0.5 - length / 2.0) < reach) {
                    continue;
                }
                const double error = std::abs(Texel(output, x, y)[0] - level(at));
                if (error > worst) {
                    worst = error;
                    worstAt = at;
                }
            }
        }
        EXPECT_TRUE(NearLevel(worst, 0)) << c.width << "x" << c.height << (c.across ? " across" : " down")
                                         << (c.darkFirst ? ", dark first" : ", lit first") << ": worst " << worst * 255
                                         << " levels, at " << worstAt;
    }
}

TEST(BokehBlur, InputShowsWhereThereIsNoBlur) {
    const Image input = Pattern(24, 20);
    struct Case {
        const char* what;
        Proc::ImagePtr image;
        float intensity;
    };
    for (const Case& c : {Case{"no aperture", nullptr, 1}, Case{"a black aperture", Aperture(5, 3, 0, 0, 0, 0), 1},
                          Case{"an empty aperture", std::make_shared<Proc::ImageHandler>(), 1},
                          Case{"strength 0", Aperture(5, 3, 0, 5, 0, 3), 0}}) {
        SettingsEffectBokehBlur settings;
        settings.image = c.image;
        settings.intensity = c.intensity;
        EXPECT_TRUE(PixelsNear(RenderOneInput(SettingsEffectBokehBlur::CLASS_ID, settings, input), input, 1)) << c.what;
    }
}

}  // namespace
}  // namespace Kelpin::Test
