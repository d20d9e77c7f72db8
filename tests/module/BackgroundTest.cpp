// The blurred background and the vertical-video fix against pictures worked out on the CPU.
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "GeometryTestSupport.h"
#include "settings/geometry/BackgroundSettings.h"

namespace Kelpin::Test {
namespace {

using Pixel = std::array<double, 4>;

/// A picture of doubles in 0..1, four a pixel, for references computed in several steps.
struct Plane {
    int width;
    int height;
    std::vector<Pixel> pixels;

    Pixel At(int x, int y) const {
        return pixels[static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * width + std::clamp(x, 0, width - 1)];
    }
    /// Rounded to 8 bits, as an intermediate frame stores it.
    Plane Stored() const {
        Plane result = *this;
        for (Pixel& pixel : result.pixels) {
            for (double& channel : pixel) {
                channel = ToByte(channel) / 255.0;
            }
        }
        return result;
    }
    Image ToImage() const {
        Image image{width, height, std::vector<uint8_t>(pixels.size() * 4)};
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            for (std::size_t c = 0; c < 4; ++c) {
                image.rgba[i * 4 + c] = ToByte(pixels[i][c]);
            }
        }
        return image;
    }
};

Plane ToPlane(const Image& image) {
    Plane plane{image.width, image.height, {}};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const auto pixel = image.At(x, y);
            plane.pixels.push_back({pixel[0] / 255.0, pixel[1] / 255.0, pixel[2] / 255.0, pixel[3] / 255.0});
        }
    }
    return plane;
}

/// The background blur: taps one texel apart along (dx, dy), deviation k texels, colour only.
Plane BlurColour(const Plane& input, int k, int dx, int dy) {
    std::vector<double> weights{1.0};
    double total = 1;
    for (int i = 1; i <= k; ++i) {
        weights.push_back(std::exp(-0.5 * i * i / (static_cast<double>(k) * k)));
        total += 2 * weights.back();
    }
    Plane result = input;
    for (int y = 0; y < input.height; ++y) {
        for (int x = 0; x < input.width; ++x) {
            Pixel sum = input.At(x, y);
            for (int c = 0; c < 3; ++c) {
                sum[c] = input.At(x, y)[c];
                for (int i = 1; i <= k; ++i) {
                    sum[c] += weights[i] * (input.At(x + i * dx, y + i * dy)[c] + input.At(x - i * dx, y - i * dy)[c]);
                }
                sum[c] /= total;
            }
            result.pixels[static_cast<std::size_t>(y) * input.width + x] = sum;
        }
    }
    return result;
}

/// `above` laid over `below` by its alpha.
Plane Over(const Plane& above, const Plane& below) {
    Plane result = below;
    for (std::size_t i = 0; i < above.pixels.size(); ++i) {
        const Pixel& top = above.pixels[i];
        const Pixel& bottom = below.pixels[i];
        const double alpha = top[3] + bottom[3] * (1 - top[3]);
        for (int c = 0; c < 3; ++c) {
            result.pixels[i][c] =
                alpha > 0 ? (top[c] * top[3] + bottom[c] * bottom[3] * (1 - top[3])) / alpha : bottom[c];
        }
        result.pixels[i][3] = alpha;
    }
    return result;
}

TEST(EffectFillBlurredBackground, LaysThePictureOverItsBlurredStretchedRectangle) {
    const Image input = Pattern(9, 6);
    struct Case {
        int kernelSize;
        Proc::Rectangle rect;
    };
    for (const Case& c :
         {Case{0, {0, 0, 1, 1}}, Case{2, {1, 0, 0, 1}}, Case{3, {0.25, 0.5, 0.75, 1}}, Case{-4, {0, 1, 1, 0}}}) {
        const std::string json = fmt::format(R"({{"kernelSize": {}, "backgroundRect": [{}]}})",
                                             std::max(c.kernelSize, 0), fmt::join(c.rect, ","));
        const Image stretched = MapPixels(input, input.width, input.height, [&](double x, double y) {
            return std::optional<Uv>(Uv{c.rect[0] + x / input.width * (c.rect[2] - c.rect[0]),
                                        c.rect[1] + y / input.height * (c.rect[3] - c.rect[1])});
        });
        const int k = std::max(c.kernelSize, 0);
        const Plane blurred = BlurColour(BlurColour(ToPlane(stretched), k, 1, 0).Stored(), k, 0, 1).Stored();
        const Image expected = Over(ToPlane(input), blurred).ToImage();
        EXPECT_TRUE(PixelsNear(Render("EffectFillBlurredBackground", json, input), expected, 2)) << json;
    }
    // A negative size from C++ blurs as little as 0.
    Proc::SettingsEffectFillBlurredBackground settings;
    settings.kernelSize = -4;
    settings.backgroundRect = {0, 1, 1, 0};
    Proc::SettingsEffectFillBlurredBackground sharp = settings;
    sharp.kernelSize = 0;
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectFillBlurredBackground", settings, input),
                           RenderOneInput("EffectFillBlurredBackground", sharp, input), 0));
    // A size far beyond the range, from C++, blurs as the largest in it rather than for ever.
    settings.kernelSize = 1 << 30;
    Proc::SettingsEffectFillBlurredBackground largest = settings;
    largest.kernelSize = Proc::SettingsEffectFillBlurredBackground::kMaxKernelSize;
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectFillBlurredBackground", settings, input),
                           RenderOneInput("EffectFillBlurredBackground", largest, input), 0));
}

/// A picture whose left (or top) half is `first` and the rest `second`, opaque.
Image Halves(int width, int height, bool sideBySide, std::array<uint8_t, 4> first, std::array<uint8_t, 4> second) {
    Image image{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inFirst = sideBySide ? x < width / 2 : y < height / 2;
            const auto& color = inFirst ? first : second;
            std::copy(color.begin(), color.end(),
                      image.rgba.begin() + (static_cast<std::ptrdiff_t>(y) * width + x) * 4);
        }
    }
    return image;
}

TEST(EffectFixVertVideo, FitsThePictureAndFillsTheBarsWithItsBlurredEdges) {
    constexpr std::array<uint8_t, 4> kRed{200, 30, 40, 255};
    constexpr std::array<uint8_t, 4> kBlue{20, 60, 220, 255};
    struct Case {
        Image input;
        int width = 0;
        int height = 0;
        bool barsAtSides = false;
    };
    for (const Case& c : {Case{Halves(20, 40, true, kRed, kBlue), 40, 20, true},
                          Case{Halves(40, 20, false, kRed, kBlue), 20, 40, false}}) {
        const std::string json = fmt::format(R"({{"outputFrameInfo": [{}, {}, 1, 1]}})", c.width, c.height);
        const Image output = Render("EffectFixVertVideo", json, c.input);
        ASSERT_EQ(output.width, c.width);
        ASSERT_EQ(output.height, c.height);
        EXPECT_EQ(AnnouncedSize("EffectFixVertVideo", json, c.input), (std::pair{c.width, c.height}));
        // The announced pixel format is the output's: 8-bit RGBA for half floats too.
        for (const auto& [in, out] : {std::pair{PixFmt::RGBAHalf, PixFmt::RGBA}, std::pair{PixFmt::RGB, PixFmt::RGB}}) {
            auto format =
                Conf::MakeFormatCodecVideo(in, Conf::ColorSpace::BT709, {c.input.width, c.input.height, 1, 1});
            MakeEffect("EffectFixVertVideo", json)->AdjustOutputFormat(format);
            EXPECT_EQ(format->GetPixelFormat(), out);
        }
        // The picture fills the middle quarter across the bars.
        const int along = c.barsAtSides ? c.width : c.height;
        const int placedStart = along * 3 / 8;
        const int placedLength = along / 4;
        const Image fitted = c.barsAtSides ? SubImage(output, placedStart, 0, placedLength, c.height)
                                           : SubImage(output, 0, placedStart, c.width, placedLength);
        EXPECT_TRUE(PixelsNear(fitted,
                               MapPixels(c.input, fitted.width, fitted.height,
                                         [&](double x, double y) {
                                             return std::optional<Uv>(Uv{x / fitted.width, y / fitted.height});
                                         }),
                               2));
        // Away from the picture each bar is the blurred colour of the half along it.
        for (int i = 0; i < placedStart - 6; ++i) {
            for (int j = 0; j < (c.barsAtSides ? c.height : c.width); ++j) {
                const auto nearFirst = c.barsAtSides ? output.At(i, j) : output.At(j, i);
                const auto nearSecond = c.barsAtSides ? output.At(c.width - 1 - i, j) : output.At(j, c.height - 1 - i);
                ASSERT_TRUE(PixelsNear(Image{1, 1, {nearFirst.begin(), nearFirst.end()}},
                                       Image{1, 1, {kRed.begin(), kRed.end()}}, 1))
                    << i << ", " << j;
                ASSERT_TRUE(PixelsNear(Image{1, 1, {nearSecond.begin(), nearSecond.end()}},
                                       Image{1, 1, {kBlue.begin(), kBlue.end()}}, 1))
                    << i << ", " << j;
            }
        }
    }
}

TEST(EffectFixVertVideo, BarsShowTheirStripBlurredAcrossThenAlongWithTapsTwoTexelsApart) {
    // 33 x 66 into 99 x 33: the picture takes the middle third, each bar shows the five twelfths
    // of the input along its side. A longest side of 66 gives three taps a side, deviation 1.
    const Image input = Pattern(33, 66);
    const int w = input.width;
    const int h = input.height;
    const Plane source = ToPlane(input);
    constexpr int kTaps = 3;
    const double deviation = static_cast<float>(kTaps * 0.333333F);
    std::array<double, kTaps + 1> weights{1};
    double total = 1;
    for (int i = 1; i <= kTaps; ++i) {
        weights[static_cast<std::size_t>(i)] = std::exp(-0.5 * i * i / (deviation * deviation));
        total += 2 * weights[static_cast<std::size_t>(i)];
    }
    // Across first, all four channels, at the input's resolution, stored in 8 bits.
    Plane across = source;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Pixel sum{};
            for (int i = -kTaps; i <= kTaps; ++i) {
                for (std::size_t c = 0; c < 4; ++c) {
                    sum[c] += weights[static_cast<std::size_t>(std::abs(i))] * source.At(x + 2 * i, y)[c] / total;
                }
            }
            across.pixels[static_cast<std::size_t>(y) * w + x] = sum;
        }
    }
    const Image stored = across.Stored().ToImage();
    // Then along the bar, read where the bar's texture coordinates fall.
    const double r = static_cast<float>(1.0 / 6);
    const double overlap = 1.0F / static_cast<float>(w);
    const auto barPixel = [&](double u, double v) {
        Rgba sum{};
        for (int j = -kTaps; j <= kTaps; ++j) {
            const Rgba sample = Sample(stored, u, v + 2.0 * j / h);
            for (std::size_t c = 0; c < 4; ++c) {
                sum[c] += weights[static_cast<std::size_t>(std::abs(j))] * sample[c] / total;
            }
        }
        return sum;
    };
    const Image expected = Shade(99, 33, [&](int, int, double u, double v) {
        const double x = 2 * u - 1;
        const double share = (1 - r) / 2;
        const double left = (x + 1) / (overlap - r + 1) * share;
        const double right = (1 + r) / 2 + (x - (r - overlap)) / (1 - (r - overlap)) * share;
        return barPixel(x < 0 ? left : right, v);
    });
    const Image output = Render("EffectFixVertVideo", R"({"outputFrameInfo": [99, 33, 1, 1]})", input);
    EXPECT_TRUE(PixelsNear(SubImage(output, 0, 0, 40, 33), SubImage(expected, 0, 0, 40, 33), 2)) << "left bar";
    EXPECT_TRUE(PixelsNear(SubImage(output, 59, 0, 40, 33), SubImage(expected, 59, 0, 40, 33), 2)) << "right bar";
}

TEST(EffectFixVertVideo, EqualShapesShowThePictureAloneAndNewSizesRebuildTheGeometry) {
    const Image input = Pattern(8, 6);
    auto effect = MakeEffect("EffectFixVertVideo", R"({"outputFrameInfo": [16, 12, 1, 1]})");
    const auto scaled = [](const Image& picture, int width, int height) {
        return MapPixels(picture, width, height, [&](double x, double y) {
            return std::optional<Uv>(Uv{x / width, y / height});
        });
    };
    EXPECT_TRUE(PixelsNear(RunFrame(*effect, input), scaled(input, 16, 12), 2));
    // A picture of another shape in the same effect: bars appear beside it.
    const Image tall = Pattern(6, 12, 1);
    const Image output = RunFrame(*effect, tall);
    EXPECT_TRUE(PixelsNear(SubImage(output, 5, 0, 6, 12), tall, 2));
    effect->SetSettings(Core::Property::FromJsonText(R"({"outputFrameInfo": [4, 3, 1, 1]})"));
    EXPECT_TRUE(PixelsNear(RunFrame(*effect, input), scaled(input, 4, 3), 2));
}

}  // namespace
}  // namespace Kelpin::Test
