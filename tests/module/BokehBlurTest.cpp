// The bokeh blur through the module: a bright point takes the aperture's shape at its place and the
// right way up, flat pictures come out scaled by the blur's norm, and what has no blur to give
// shows the input.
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

Image Flat(int width, int height, const Rgba& color) {
    Image image{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Put(image, x, y, color);
        }
    }
    return image;
}

TEST(BokehBlur, BrightPointTakesTheApertureShapeAtItsPlaceUpright) {
    // Only the top left quarter of the aperture is open, so a turn or a flip moves the light.
    constexpr int kWidth = 96;
    constexpr int kHeight = 80;
    constexpr int kPointX = 50;
    constexpr int kPointY = 38;
    Image input = Flat(kWidth, kHeight, {0, 0, 0, 1});
    Put(input, kPointX, kPointY, {1, 1, 1, 1});
    SettingsEffectBokehBlur settings;
    settings.image = Aperture(8, 8, 0, 4, 0, 4);
    settings.size = 0.2;
    settings.highlightGain = 20;
    settings.highlightThreshold = 0.5;
    const Image output = RenderOneInput(SettingsEffectBokehBlur::CLASS_ID, settings, input);

    // K = 16 pixels; the grid holds the frame and one kernel beyond it, and the kernel spans its
    // share of the grid, so on the frame it is K (1 + K / side) wide.
    constexpr double kKernel = 16;
    const double spanX = kKernel * (1 + kKernel / kWidth);
    const double spanY = kKernel * (1 + kKernel / kHeight);
    const double centreX = kPointX + 0.5 - spanX / 4;
    const double centreY = kPointY + 0.5 - spanY / 4;
    // The point's light, boosted, times the norm's brightening of (w + K) (h + K) / (w h).
    const double expectedEnergy = 20 * (kWidth + kKernel) * (kHeight + kKernel) / (kWidth * kHeight);

    double energy = 0;
    double sumX = 0;
    double sumY = 0;
    double outside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgba color = Texel(output, x, y);
            EXPECT_NEAR(color[0], color[1], 2.5 / 255) << "grey at (" << x << ", " << y << ")";
            EXPECT_EQ(output.At(x, y)[3], 255) << "opaque at (" << x << ", " << y << ")";
            energy += color[0];
            sumX += color[0] * (x + 0.5);
            sumY += color[0] * (y + 0.5);
            const bool inQuarter =
                std::abs(x + 0.5 - centreX) < spanX / 4 + 1.5 && std::abs(y + 0.5 - centreY) < spanY / 4 + 1.5;
            if (!inQuarter) {
                outside += color[0];
            }
        }
    }
    EXPECT_NEAR(energy, expectedEnergy, 0.08 * expectedEnergy);
    EXPECT_NEAR(sumX / energy, centreX, 0.6);
    EXPECT_NEAR(sumY / energy, centreY, 0.6);
    EXPECT_LT(outside, 0.05 * energy) << "light beyond the open quarter of the aperture";
}

TEST(BokehBlur, FlatPicturesComeOutScaledByTheNorm) {
    // A white aperture of K x K covers (1 + K / side) of its grid share on each axis, and the norm
    // keeps that brightening.
    struct Case {
        int side;
        double size;
        float intensity;
        double kernel;
    };
    const Rgba color{0.1, 0.2, 0.15, 1};
    for (const Case& c : {Case{64, 0.125, 1, 8}, Case{64, 0.25, 0.5F, 8},
                          // The kernel's spectrum sums 256 x 256 texels, beyond half floats.
                          Case{300, 1, 1, 300}}) {
        SettingsEffectBokehBlur settings;
        settings.image = Aperture(4, 4, 0, 4, 0, 4);
        settings.size = c.size;
        settings.intensity = c.intensity;
        const double gain = std::pow((c.side + c.kernel) / c.side, 2);
        const double scale = c.intensity * gain + (1 - c.intensity);
        const Image expected = Flat(c.side, c.side, {color[0] * scale, color[1] * scale, color[2] * scale, 1});
        const Image output = RenderOneInput(SettingsEffectBokehBlur::CLASS_ID, settings, Flat(c.side, c.side, color));
        EXPECT_TRUE(PixelsNear(output, expected, 2)) << "side " << c.side << ", size " << c.size;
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
