// The waterbrush transition and the colour brush against pictures worked out on the CPU: which
// strokes the brush has painted by a given progress, how each mode ends, what the colour brush
// paints on, and running effects that are given new settings or frame sizes.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ColorReference.h"
#include "GeometryTestSupport.h"
#include "TestHost.h"
#include "TransitionExpectations.h"
#include "ValueNoiseReference.h"
#include "settings/filters/DetailSettings.h"
#include "settings/transitions/BrushSettings.h"

namespace Kelpin::Test {
namespace {

using Type = Proc::SettingsTransitionWaterbrush::Type;

// The ragged ends move a stroke along itself by 20 pixels times a noise of magnitude below 2.
constexpr double kRaggedReach = 40.0;

struct Stroking {
    int angle;  // 0, 90, 180 or -90: the rotated frame then has whole-pixel columns
    Type type;
    int strokes;
    double progress;
};

/// Whether the brush has painted the pixel (x, y) (1) or not yet (0), or -1 where its ragged ends,
/// its bent stroke edges or a stroke border leave that open. Worked out from the stroke geometry:
/// the strokes cut the frame, inset by the mode's margin and turned by the angle, into equal
/// parallel bands, which the brush runs up and down in turn from the leftmost, one pixel of path a
/// pixel.
int Painted(const Stroking& c, int width, int height, int x, int y) {
    const double w = width;
    const double h = height;
    const double co = std::round(std::cos(c.angle * M_PI / 180));
    const double si = std::round(std::sin(c.angle * M_PI / 180));
    const auto across = [&](double u, double v) { return w * u * co + h * v * si; };
    const auto along = [&](double u, double v) { return -w * u * si + h * v * co; };
    const bool effect = c.type != Type::Transition;
    const double margin = effect ? 0.01 : -0.15;
    double left = std::numeric_limits<double>::max();
    double right = -left;
    double low = left;
    double high = -left;
    for (const auto& [u, v] : {std::array{margin, margin}, std::array{1 - margin, margin},
                               std::array{1 - margin, 1 - margin}, std::array{margin, 1 - margin}}) {
        left = std::min(left, across(u, v));
        right = std::max(right, across(u, v));
        low = std::min(low, along(u, v));
        high = std::max(high, along(u, v));
    }
    const double length = high - low;
    const double spacing = (right - left) / c.strokes;
    const double q = effect ? c.progress : c.progress * 0.825 + 0.05;
    const double reached = std::min(q / 0.9, 1.0) * c.strokes * length;
    // The bend moves the column read towards higher x, by at most this much inside a stroke.
    const double bend = 0.5 / (3 * w) * std::pow(length / 2 + kRaggedReach, 2);

    const double u = (x + 0.5) / w;
    const double v = (y + 0.5) / h;
    const double px = across(u, v);
    const double py = along(u, v);
    const int stroke = static_cast<int>(std::floor((px - left) / spacing));
    if (stroke < 0 || stroke >= c.strokes) {
        return -1;
    }
    const double fromBorder = px - (left + stroke * spacing);
    const double toNext = left + (stroke + 1) * spacing - px;
    if (fromBorder < 1 || toNext < bend + 1 || py < low + kRaggedReach + 1 || py > high - kRaggedReach - 1) {
        return -1;
    }
    const double path = stroke * length + (stroke % 2 == 0 ? py - low : high - py);
    if (std::abs(reached - path) < kRaggedReach + 1) {
        return -1;
    }
    return reached > path ? 1 : 0;
}

std::string Json(const Stroking& c, int rough = 0) {
    return fmt::format(R"({{"type": "{}", "angle": {}, "size": {}, "rough": {}}})",
                       c.type == Type::Transition ? "transition" : "effect", c.angle, c.strokes, rough);
}

TEST(TransitionWaterbrush, PaintsStrokeByStrokeFromTheLeftOfTheTurnedFrame) {
    // Landscape, so that the bend stays small; tall enough that the ragged ends leave the middle
    // of every stroke alone.
    const int width = 320;
    const int height = 240;
    const Image a = Pattern(width, height, 0);
    const Image b = Pattern(width, height, 5);
    // Two and a half strokes of four, or one and a half of three: the last one painted half way
    // from its start, which for an even stroke is its top as the turned frame sees it.
    for (const Stroking& c : {Stroking{0, Type::Effect, 4, 0.5625}, Stroking{0, Type::Transition, 4, 0.6212},
                              Stroking{90, Type::Effect, 3, 0.45}, Stroking{180, Type::Effect, 4, 0.5625},
                              Stroking{-90, Type::Transition, 3, 0.49}}) {
        const Image actual = RenderTwoInput("TransitionWaterbrush", Json(c), a, b, c.progress);
        int painted = 0;
        int bare = 0;
        const Image expected = Assembled(width, height, [&](int x, int y) {
            const int state = Painted(c, width, height, x, y);
            painted += state == 1 ? 1 : 0;
            bare += state == 0 ? 1 : 0;
            return state == 1 ? b.At(x, y) : state == 0 ? a.At(x, y) : actual.At(x, y);
        });
        ASSERT_GT(painted, width * height / 8) << Json(c);
        ASSERT_GT(bare, width * height / 8) << Json(c);
        EXPECT_TRUE(PixelsNear(actual, expected)) << Json(c);
    }
}

TEST(TransitionWaterbrush, CurvesTheStrokeEdgesMostInTheMiddleOfAStroke) {
    // Upright strokes on a tall frame, worked out column by column: the ends shifted by 20 pixels
    // times the noise, and the column read moved by 0.5 / (3 x width) times the product of the
    // distances to the two ends, some 13 pixels in the middle of a stroke here.
    constexpr int kWidth = 48;
    constexpr int kHeight = 96;
    constexpr int kStrokes = 3;
    constexpr double kProgress = 0.5;
    const Image a = Pattern(kWidth, kHeight, 0);
    const Image b = Pattern(kWidth, kHeight, 5);
    const double margin = 0.01;
    const double left = kWidth * margin;
    const double right = kWidth * (1 - margin);
    const double lower = kHeight * margin;
    const double upper = kHeight * (1 - margin);
    struct Column {
        double lower = -1;
        double upper = -1;
        double start = 0;
        double sign = 0;
    };
    const auto column = [&](int k) {
        if (k <= left || k >= right) {
            return Column{};
        }
        const int stroke = static_cast<int>((k - left) * kStrokes / (right - left));
        const double z = ReferenceNoise(stroke * 1000 + k / 20.0, 8, 0.5);
        const double before = stroke * (upper - lower);
        const bool up = stroke % 2 == 0;
        return Column{lower + 20 * z, upper + 20 * z, up ? before - (lower + 20 * z) : upper + 20 * z + before,
                      up ? 1.0 : -1.0};
    };
    const double reach = std::min(kProgress / 0.9, 1.0) * kStrokes * (upper - lower);
    const double arc = 0.5 / (3 * kWidth);
    const Image expected = Assembled(kWidth, kHeight, [&](int x, int y) {
        const double px = x + 0.5;
        const double py = y + 0.5;
        const Column straight = column(x);
        const double bend = (straight.upper - py) * (py - straight.lower);
        const Column read = column(static_cast<int>(std::floor(px + arc * bend)));
        const bool painted = py > read.lower && py < read.upper && reach > read.start + read.sign * py;
        return painted ? b.At(x, y) : a.At(x, y);
    });
    EXPECT_TRUE(PixelsNear(
        RenderTwoInput("TransitionWaterbrush", Json(Stroking{0, Type::Effect, kStrokes, kProgress}), a, b, kProgress),
        expected, 0));
}

bool Between(const Image& actual, const Image& a, const Image& b, int tolerance) {
    for (std::size_t i = 0; i < actual.rgba.size(); ++i) {
        const int lowest = std::min(a.rgba[i], b.rgba[i]) - tolerance;
        const int highest = std::max(a.rgba[i], b.rgba[i]) + tolerance;
        if (actual.rgba[i] < lowest || actual.rgba[i] > highest) {
            return false;
        }
    }
    return true;
}

TEST(TransitionWaterbrush, TheTransitionEndsOnTheIncomingPictureOnlyWhenItPaintsEvenly) {
    // Twelve upright strokes over a quad that reaches 15 percent beyond every edge: the first and
    // the last lie beside the frame, and the ragged ends stay beyond its top and bottom.
    const Image a = Pattern(600, 300, 0);
    const Image b = Pattern(600, 300, 5);
    const std::string even = R"({"angle": 0, "size": 12, "rough": 0})";
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionWaterbrush", even, a, b, 0), a, 0));
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionWaterbrush", even, a, b, 1), b, 0));
    // Rough paint lets the outgoing picture show through to the end, in every pixel somewhere
    // between the two.
    const Image rough = RenderTwoInput("TransitionWaterbrush", R"({"angle": 0, "size": 12, "rough": 100})", a, b, 1);
    EXPECT_TRUE(Between(rough, a, b, 1));
    EXPECT_FALSE(PixelsNear(rough, b, 8));
}

TEST(TransitionWaterbrush, HalfATurnMorePaintsThePictureTurnedHalfATurn) {
    const Image a = Pattern(40, 24, 0);
    const Image b = Pattern(40, 24, 5);
    const auto turned = [](const Image& image) {
        return Assembled(image.width, image.height,
                         [&](int x, int y) { return image.At(image.width - 1 - x, image.height - 1 - y); });
    };
    struct Case {
        int angle;
        const char* type;
    };
    // Beyond a quarter turn the strokes must still run from the leftmost corner of the turned
    // frame to its rightmost.
    for (const Case& c : {Case{0, "effect"}, Case{0, "transition"}, Case{-180, "effect"}, Case{90, "transition"},
                          Case{-90, "effect"}, Case{-270, "transition"}}) {
        const auto settings = [&](int angle) {
            return fmt::format(R"({{"type": "{}", "angle": {}, "size": 5, "rough": 0}})", c.type, angle);
        };
        for (const double progress : {0.3, 0.7}) {
            const Image expected =
                turned(RenderTwoInput("TransitionWaterbrush", settings(c.angle), turned(a), turned(b), progress));
            EXPECT_TRUE(
                PixelsNear(RenderTwoInput("TransitionWaterbrush", settings(c.angle + 180), a, b, progress), expected))
                << settings(c.angle + 180) << " at " << progress;
        }
    }
}

TEST(TransitionWaterbrush, NoStrokesPaintsAsOneAndFarAnglesRender) {
    const Image a = Pattern(30, 20, 0);
    const Image b = Pattern(30, 20, 5);
    Proc::SettingsTransitionWaterbrush none;
    none.SetSize(0);
    none.SetType(Type::Effect);
    Proc::SettingsTransitionWaterbrush one = none;
    one.SetSize(1);
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionWaterbrush", none, a, b, 0.4),
                           RenderTwoInput("TransitionWaterbrush", one, a, b, 0.4), 0));
    // Values that C++ callers may assign beyond the ranges still give a picture between the two.
    Proc::SettingsTransitionWaterbrush far;
    for (const int32_t angle : {std::numeric_limits<int32_t>::min(), 1000, 135, -135}) {
        far.SetAngle(angle);
        far.SetSize(std::numeric_limits<uint32_t>::max());
        far.SetRough(1000);
        EXPECT_TRUE(Between(RenderTwoInput("TransitionWaterbrush", far, a, b, 0.5), a, b, 1)) << angle;
    }
}

struct Step {
    std::string settings;
    int width;
    int height;
};

/// Runs `steps` through one effect object, one frame each at `progress`, against a fresh effect.
template <class Render, class RenderFresh>
void ExpectFreshEachStep(const std::vector<Step>& steps, const Render& render, const RenderFresh& fresh) {
    for (const Step& step : steps) {
        EXPECT_TRUE(PixelsNear(render(step), fresh(step), 0))
            << step.settings << " on " << step.width << "x" << step.height;
    }
}

TEST(TransitionWaterbrush, ARunningTransitionGivenNewSettingsOrSizeRendersAsAFreshOne) {
    auto effect = Factory().CreateTwoInputEffect("TransitionWaterbrush", Proc::ImplNames::OGL, nullptr);
    effect->SetProgress({0, 1000000});
    const auto render = [&](Proc::ITwoInputEffectVideo& target, const Step& step) {
        target.SetSettings(Core::Property::FromJsonText(step.settings));
        boost::intrusive_ptr<Proc::IDataVideo> first =
            ToFrame(Pattern(step.width, step.height, 0), false, Conf::ColorSpace::BT709, 500000, 0);
        target.Process(first, ToFrame(Pattern(step.width, step.height, 5), false, Conf::ColorSpace::BT709, 500000, 0));
        return Download(first);
    };
    ExpectFreshEachStep(
        {{"{}", 48, 30},
         {R"({"angle": -50})", 48, 30},
         {R"({"angle": -50, "size": 3})", 48, 30},
         {R"({"angle": -50, "size": 3, "rough": 90})", 48, 30},
         {R"({"angle": -50, "size": 3, "rough": 90, "type": "effect"})", 48, 30},
         {R"({"angle": -50, "size": 3, "rough": 90, "type": "effect"})", 30, 48},
         {R"({"angle": 20, "size": 10, "rough": 20, "type": "transition"})", 30, 48}},
        [&](const Step& step) { return render(*effect, step); },
        [&](const Step& step) {
            auto fresh = Factory().CreateTwoInputEffect("TransitionWaterbrush", Proc::ImplNames::OGL, nullptr);
            fresh->SetProgress({0, 1000000});
            return render(*fresh, step);
        });
}

/// The grey sketch: each colour three quarters of the way to its BT.709 luma.
Image GraySketch(const Image& input) {
    return input.Map([](const std::array<double, 4>& c) {
        const double luma = Luma709(c);
        return std::array{c[0] + (luma - c[0]) * 0.75, c[1] + (luma - c[1]) * 0.75, c[2] + (luma - c[2]) * 0.75, c[3]};
    });
}

Image ColorBrush(const std::string& json, const Image& input, double progress, bool dropAlpha = false) {
    return Render("EffectColorBrush", json, input, {.progress = progress, .dropAlpha = dropAlpha});
}

TEST(EffectColorBrush, StartsOnItsSketchAndEndsOnThePicture) {
    const Image input = Pattern(24, 16, 2);
    const Image edges = RenderOneInput("EffectFindEdges", R"({"type": "lines", "blend": 1, "sensibility": 1})", input);
    const Image gray = GraySketch(input);
    for (const bool dropAlpha : {false, true}) {
        const auto maybeOpaque = [&](const Image& image) { return dropAlpha ? Opaque(image) : image; };
        const char* context = dropAlpha ? "RGB" : "RGBA";
        EXPECT_TRUE(PixelsNear(ColorBrush("{}", input, 0, dropAlpha), maybeOpaque(edges))) << context;
        EXPECT_TRUE(PixelsNear(ColorBrush(R"({"sketchType": "gray"})", input, 0, dropAlpha), maybeOpaque(gray)))
            << context;
        for (const char* sketch : {"edges", "gray"}) {
            const std::string json = fmt::format(R"({{"sketchType": "{}"}})", sketch);
            EXPECT_TRUE(PixelsNear(ColorBrush(json, input, 1, dropAlpha), maybeOpaque(input))) << context << sketch;
        }
        EXPECT_TRUE(PixelsNear(ColorBrush(R"({"intensity": 0})", input, 0.5, dropAlpha), maybeOpaque(input), 0))
            << context;
    }
    // Half the intensity lays the input at half opacity over the painting, in all four channels.
    const Image half = Assembled(24, 16, [&](int x, int y) {
        const auto s = gray.At(x, y);
        const auto i = input.At(x, y);
        return std::array<uint8_t, 4>{ToByte((s[0] + i[0]) / 510.0), ToByte((s[1] + i[1]) / 510.0),
                                      ToByte((s[2] + i[2]) / 510.0), ToByte((s[3] + i[3]) / 510.0)};
    });
    EXPECT_TRUE(PixelsNear(ColorBrush(R"({"sketchType": "gray", "intensity": 0.5})", input, 0), half));
}

TEST(EffectColorBrush, PaintsWithTheWaterbrushStrokesOfItsSettings) {
    // Mid-way the colour brush is the waterbrush in its effect mode from the sketch to the picture.
    const Image input = Pattern(48, 30, 2);
    const Image gray = GraySketch(input);
    for (const char* strokes : {R"("angle": 0, "size": 3, "rough": 0)", R"("angle": -40, "size": 7, "rough": 80)",
                                R"("angle": 200, "size": 1, "rough": 30)"}) {
        for (const double progress : {0.3, 0.6, 0.95}) {
            const Image expected = RenderTwoInput(
                "TransitionWaterbrush", fmt::format(R"({{"type": "effect", {}}})", strokes), gray, input, progress);
            EXPECT_TRUE(PixelsNear(ColorBrush(fmt::format(R"({{"sketchType": "gray", {}}})", strokes), input, progress),
                                   expected))
                << strokes << " at " << progress;
        }
    }
}

TEST(EffectColorBrush, ARunningEffectGivenNewSettingsOrSizeRendersAsAFreshOne) {
    auto effect = MakeEffect("EffectColorBrush", "");
    const auto render = [](Proc::IOneInputEffectVideo& target, const Step& step) {
        target.SetSettings(Core::Property::FromJsonText(step.settings));
        return RunFrame(target, Pattern(step.width, step.height, 2), {.progress = 0.5});
    };
    ExpectFreshEachStep(
        {{"{}", 40, 24},
         {R"({"angle": 70})", 40, 24},
         {R"({"angle": 70, "size": 2})", 40, 24},
         {R"({"angle": 70, "size": 2, "rough": 100})", 40, 24},
         {R"({"angle": 70, "size": 2, "rough": 100, "sketchType": "gray"})", 40, 24},
         {R"({"angle": 70, "size": 2, "rough": 100, "sketchType": "gray", "intensity": 0.3})", 24, 40},
         {R"({"angle": 20, "size": 10, "rough": 20, "sketchType": "edges", "intensity": 1})", 24, 40}},
        [&](const Step& step) { return render(*effect, step); },
        [&](const Step& step) { return render(*MakeEffect("EffectColorBrush", ""), step); });
}

}  // namespace
}  // namespace Kelpin::Test
