// The image resizer against pictures worked out on the CPU: where the picture lands in the output,
// what the bars hold, and the Lanczos filter when shrinking.
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "GeometryTestSupport.h"
#include "settings/geometry/GeometrySettings.h"
#include "settings/geometry/ResizerSettings.h"

namespace Kelpin::Test {
namespace {

/// `input` placed at rows y0..y0+h-1 and columns x0..x0+w-1 of a `width` x `height` frame of `background`,
/// showing the input's part from (u0, v0) to (u1, v1) sampled linearly.
Image Placed(const Image& input, int width, int height, int x0, int y0, int w, int h, const Uv& from, const Uv& to,
             std::array<uint8_t, 4> background) {
    Image result = MapPixels(input, width, height, [&](double x, double y) -> std::optional<Uv> {
        if (x < x0 || x > x0 + w || y < y0 || y > y0 + h) {
            return std::nullopt;
        }
        return Uv{from.u + (x - x0) / w * (to.u - from.u), from.v + (y - y0) / h * (to.v - from.v)};
    });
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (x < x0 || x >= x0 + w || y < y0 || y >= y0 + h) {
                std::copy(background.begin(), background.end(),
                          result.rgba.begin() + (static_cast<std::ptrdiff_t>(y) * width + x) * 4);
            }
        }
    }
    return result;
}

double Sinc(double x) {
    return std::abs(x) < 1e-7 ? 1.0 : std::sin(x) / x;
}

/// The shrinking filter as the resizer defines it: a Lanczos window over source texels one texel
/// apart from the output point, reaching ratio^0.9 texels, in texture units. A reach of R texels
/// holds the 2R - 1 taps (rounded up) strictly inside it, one at the output point where R is 1.
Image LanczosReference(const Image& input, int width, int height, const Uv& from, const Uv& to) {
    const double rx = std::pow((to.u - from.u) * input.width / width, 0.9);
    const double ry = std::pow((to.v - from.v) * input.height / height, 0.9);
    const double sx = 1.0 / input.width;
    const double sy = 1.0 / input.height;
    const double kx = std::max(rx, 1.0) * sx;
    const double ky = std::max(ry, 1.0) * sy;
    const int tapsX = static_cast<int>(std::ceil(2 * std::max(rx, 1.0))) - 1;
    const int tapsY = static_cast<int>(std::ceil(2 * std::max(ry, 1.0))) - 1;
    const auto weight = [](double d, double a) { return std::abs(d) < a ? Sinc(d) * Sinc(d / a) : 0.0; };
    Image result{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int oy = 0; oy < height; ++oy) {
        for (int ox = 0; ox < width; ++ox) {
            const double tu = from.u + (ox + 0.5) / width * (to.u - from.u);
            const double tv = from.v + (oy + 0.5) / height * (to.v - from.v);
            std::array<double, 4> sum{};
            double total = 0;
            for (int row = 1; row <= tapsY; ++row) {
                const double y = tv - ky + row * sy;
                for (int column = 1; column <= tapsX; ++column) {
                    const double x = tu - kx + column * sx;
                    if (x < 0 || x >= 1 || y < 0 || y >= 1) {
                        continue;
                    }
                    const double w = weight(tu - x, kx) * weight(tv - y, ky);
                    const auto color = Sample(input, x, y);
                    for (std::size_t i = 0; i < 4; ++i) {
                        sum[i] += color[i] * w;
                    }
                    total += w;
                }
            }
            for (std::size_t i = 0; i < 4; ++i) {
                result.rgba[(static_cast<std::size_t>(oy) * width + ox) * 4 + i] = ToByte(sum[i] / total);
            }
        }
    }
    return result;
}

TEST(EffectImageResizer, FitsFillsAndStretchesIntoTheOutputFrame) {
    const Image input = Pattern(6, 4);
    const Image wide = Pattern(8, 4, 1);
    constexpr std::array<uint8_t, 4> kBars{255, 0, 0, 128};
    struct Case {
        std::string json;
        const Image& input;
        Image expected;
    };
    const Case cases[] = {
        // 6 x 4 shown whole in 9 x 9: 6 rows high, one bar row above and two below.
        {R"({"width": 9, "height": 9, "mode": "fit", "backgroundColor": "#ff000080", "resizeMethod": "linear"})", input,
         Placed(input, 9, 9, 0, 1, 9, 6, {0, 0}, {1, 1}, kBars)},
        // The same picture seen through square pixels twice as wide: bars at the sides.
        {R"({"width": 9, "height": 9, "aspectNumerator": 2, "aspectDenominator": 1, "backgroundColor": "#ff000080"})",
         input, Placed(input, 9, 9, 1, 0, 7, 9, {0, 0}, {1, 1}, kBars)},
        // 8 x 4 covering 4 x 4: two columns cut on each side, drawn texel for texel.
        {R"({"width": 4, "height": 4, "mode": "fill"})", wide, SubImage(wide, 2, 0, 4, 4)},
        // Crops first, then the rest stretched over 12 x 6.
        {R"({"width": 12, "height": 6, "mode": "stretch", "cropLeft": 2, "cropTop": 1, "resizeMethod": "linear"})",
         input, Placed(input, 12, 6, 0, 0, 12, 6, {2.0 / 6, 1.0 / 4}, {1, 1}, kBars)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(PixelsNear(Render("Resizer", c.json, c.input), c.expected, 2)) << c.json;
        EXPECT_EQ(AnnouncedSize("Resizer", c.json, c.input), (std::pair{c.expected.width, c.expected.height}))
            << c.json;
    }
}

TEST(EffectImageResizer, ShrinksThroughTheLanczosFilterAndEnlargesLinearly) {
    struct Case {
        int fromWidth;
        int fromHeight;
        int toWidth;
        int toHeight;
        int cropRight;
    };
    const Case cases[] = {
        {13, 9, 4, 3, 1},
        // Shrinking one way only filters that way; the other keeps a reach of one texel.
        {13, 9, 5, 9, 0},
        // Thumbnails, whose windows hold far more taps than a shader may loop over in one go.
        {640, 360, 1, 1, 0},
        {1920, 1080, 4, 4, 0},
        {16384, 16, 4, 1, 0},
    };
    for (const Case& c : cases) {
        const Image input = Pattern(c.fromWidth, c.fromHeight);
        const std::string json = fmt::format(R"({{"width": {}, "height": {}, "mode": "stretch", "cropRight": {}}})",
                                             c.toWidth, c.toHeight, c.cropRight);
        const double right = 1.0 - static_cast<double>(c.cropRight) / c.fromWidth;
        EXPECT_TRUE(PixelsNear(Render("Resizer", json, input),
                               LanczosReference(input, c.toWidth, c.toHeight, {0, 0}, {right, 1}), 1))
            << c.fromWidth << "x" << c.fromHeight << " to " << c.toWidth << "x" << c.toHeight;
    }
    const Image input = Pattern(13, 9);
    // Enlarging draws directly, even when Lanczos is asked for.
    const std::string enlarge = R"({"width": 20, "height": 14, "mode": "stretch", "resizeMethod": "lanczos"})";
    EXPECT_TRUE(
        PixelsNear(Render("Resizer", enlarge, input), Placed(input, 20, 14, 0, 0, 20, 14, {0, 0}, {1, 1}, {}), 2));
}

TEST(EffectImageResizer, AnEnlargedAxisTakesOneTapWhereverTheOutputPointFalls) {
    // The height shrinks, which turns the filter on; across, one-pixel stripes are enlarged, and
    // the single tap at each output point is a linear sample between two stripes.
    for (const auto& [from, to] : {std::pair{37, 74}, std::pair{37, 50}, std::pair{720, 1280}}) {
        Image stripes{from, 4, {}};
        for (int y = 0; y < stripes.height; ++y) {
            for (int x = 0; x < from; ++x) {
                const auto level = static_cast<uint8_t>(x % 2 == 0 ? 0 : 255);
                stripes.rgba.insert(stripes.rgba.end(), {level, level, level, 255});
            }
        }
        const std::string json = fmt::format(R"({{"width": {}, "height": 2, "mode": "stretch"}})", to);
        EXPECT_TRUE(PixelsNear(Render("Resizer", json, stripes), LanczosReference(stripes, to, 2, {0, 0}, {1, 1}), 2))
            << from << " to " << to;
    }
}

TEST(EffectImageResizer, FollowsNewSettingsAndReducesTheApplicationsMethods) {
    auto effect = MakeEffect("Resizer", R"({"width": 4, "height": 4, "mode": "fill"})");
    const Image wide = Pattern(8, 4, 1);
    EXPECT_TRUE(PixelsNear(RunFrame(*effect, wide), SubImage(wide, 2, 0, 4, 4), 1));
    effect->SetSettings(Core::Property::FromJsonText(R"({"width": 3, "height": 4, "mode": "fill"})"));
    EXPECT_TRUE(PixelsNear(RunFrame(*effect, wide), SubImage(wide, 2, 0, 3, 4), 1));
    // The tree names the implementation, and reads back into the same settings.
    const Core::Property tree = effect->GetSettingsProperty();
    EXPECT_EQ(tree.GetChild(Conf::IPreset::KEY_TYPE_ID).Get<std::string>(), Proc::ImplNames::OGL);
    auto other = MakeEffect("Resizer");
    other->SetSettings(tree);
    EXPECT_TRUE(other->GetSettings().IsEqualTo(effect->GetSettings()));

    auto& resizer = dynamic_cast<Proc::IResize&>(*effect);
    using Method = Proc::ResizeMethods;
    for (const auto& [given, drawn] : {std::pair{0, Method::Linear},
                                       {1, Method::Linear},
                                       {4, Method::Linear},
                                       {5, Method::Linear},
                                       {2, Method::Lanczos},
                                       {9, Method::Lanczos},
                                       {-3, Method::Lanczos},
                                       {11, Method::Lanczos}}) {
        Proc::SettingsResizer settings;
        settings.resizeMethod = static_cast<Method>(given);
        resizer.SetResizeSettings(settings);
        EXPECT_EQ(resizer.GetResizeSettings().resizeMethod, drawn) << given;
    }
    EXPECT_EQ(resizer.GetStatistic().GetChild("Interpolation method").AsJson(), "Lanczos");
    EXPECT_THROW(resizer.SetSettings(Proc::SettingsEffectCrop{}), std::bad_cast);
}

TEST(EffectImageResizer, ATranslucentBackgroundGivesAlphaAndCropsThatLeaveNothingFail) {
    const Image input = Opaque(Pattern(4, 4));
    const std::string json = R"({"width": 8, "height": 4, "backgroundColor": "#00ff0040"})";
    const Image output = Render("Resizer", json, input, {.dropAlpha = true});
    EXPECT_EQ(output.At(0, 0), (std::array<uint8_t, 4>{0, 255, 0, 64}));
    EXPECT_EQ(output.At(3, 2)[3], 255);
    auto format = Conf::MakeFormatCodecVideo(PixFmt::RGB, Conf::ColorSpace::BT709, {4, 4, 1, 1});
    MakeEffect("Resizer", json)->AdjustOutputFormat(format);
    EXPECT_EQ(format->GetPixelFormat(), PixFmt::RGBA);

    EXPECT_EQ(FailureOf([&] { Render("Resizer", R"({"cropLeft": 2, "cropRight": 2})", input); }),
              "The crops leave nothing of the picture");
}

}  // namespace
}  // namespace Kelpin::Test
