// The whipe, the half-turn spin and the slice transition against pictures worked out on the CPU.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>

#include "PictureReference.h"
#include "TestHost.h"
#include "TransitionExpectations.h"
#include "TransitionSampling.h"
#include "foundation/Exception.h"
#include "settings/transitions/SweepTransitionSettings.h"

namespace Kelpin::Test {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(Whipe, SlidesByAQuarterFrameAtAQuarterOfTheWay) {
    // With no blur and an even motion, a quarter of the way the pictures have moved half a frame
    // times the eased quarter: (2 x 0.25)^2 / 2 x 2 = 0.25 of a frame, against the direction.
    struct Case {
        const char* settings;
        double du;
        double dv;
    };
    const Image a = Pattern(16, 8, 0);
    const Image b = Pattern(16, 8, 3);
    for (const Case& c : {Case{R"({"horizontal": "left", "vertical": "none"})", 0.25, 0},
                          Case{R"({"horizontal": "right", "vertical": "none"})", -0.25, 0},
                          Case{R"({"horizontal": "none", "vertical": "up"})", 0, 0.25},
                          Case{R"({"horizontal": "left", "vertical": "down"})", 0.25, -0.25}}) {
        const std::string settings = std::string(c.settings).insert(1, R"("maxBlurScale": 0, )");
        // Points that read outside the frame get the mirrored picture: with du 0.25, u = 0.9 reads
        // 1.15, which folds back to 0.85.
        const Image expected =
            Computed(16, 8, [&](double u, double v) { return Sample(a, Mirrored(u + c.du), Mirrored(v + c.dv)); });
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionWhipe", settings, a, b, 0.25), expected)) << c.settings;
    }
}

TEST(ModifiedMotionSpin, IsAQuarterTurnIntoTheIncomingPictureHalfWay) {
    // Half way the incoming picture shows, not yet flipped, turned a quarter turn.
    const Image a = Pattern(8, 8, 0);
    const Image b = Pattern(8, 8, 3);
    // The 8 x 8 square makes a quarter turn an exact exchange of pixels: the top left corner takes
    // the bottom left one of b when turning clockwise, and the top right one when turning the
    // other way.
    const Image clockwise = Assembled(8, 8, [&](int x, int y) { return b.At(y, 7 - x); });
    const Image counter = Assembled(8, 8, [&](int x, int y) { return b.At(7 - y, x); });
    const std::string sharp = R"("maxBlurScale": 0, "motionBoostPower": 1)";
    EXPECT_TRUE(PixelsNear(
        RenderTwoInput("TransitionModifiedMotionSpin", "{" + sharp + R"(, "direction": "clockwise"})", a, b, 0.5),
        clockwise));
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionModifiedMotionSpin",
                                          "{" + sharp + R"(, "direction": "counterClockwise"})", a, b, 0.5),
                           counter));
}

// CPU models of the two progress-controlled pictures, in double precision, for a frame of
// width x height; the pictures are read with mirrored repetition.

double BlurScale(double p, double power) {
    // Blur follows the distance to the nearer end and is at full strength from 0.4 to 0.6: with
    // power 1, p = 0.3 gives 0.3 / 0.4 = 0.75 and p = 0.55 is held to 1.
    const double fromEnd = p < 0.5 ? p : std::abs(1 - p);
    return std::clamp(std::pow(fromEnd / 0.4, power), 0.0, 1.0);
}

// Both pictures lie on one plane that slides by two frames along each axis it moves on. Two frames
// are a whole period of the mirrored repetition, so at p = 1 the incoming picture is read in
// place. The struct holds references, so a and b must outlive it.
struct WhipeModel {
    const Image& a;
    const Image& b;
    double motionPower;
    double blurPower;
    int maxBlurPixels;

    Rgba PixelAt(double u, double v, double dx, double dy) const {
        const double fu = std::abs(u - 0.5);
        const double fv = std::abs(v - 0.5);
        // Along one axis the outgoing picture owns what lies within one frame of its centre, and
        // the rest is incoming. On a diagonal the border is fu + fv = 2.5: at the start the sum is
        // at most 1, at the end at least 3.
        const bool outgoing = dx == 0 || dy == 0 ? std::max(fu, fv) < 1 : fu - (1.5 - fv) < 1;
        return Sample(outgoing ? a : b, u, v, Wrap::Mirror);
    }

    Rgba At(double u, double v, double p, double dx, double dy) const {
        // Runs from 0 to 1 through 0.5 at half way. With power 2, p = 0.3 gives 0.36 / 2 = 0.18, a
        // shift of 0.36 of a frame.
        const double eased =
            (p < 0.5 ? std::pow(2 * p, motionPower) : 2 - std::pow(2 * std::abs(1 - p), motionPower)) / 2;
        const double mu = u + eased * 2 * dx;
        const double mv = v + eased * 2 * dy;
        // The product is cut to whole pixels and the undisplaced tap added: 2 x 0.75 = 1.5 gives 2
        // taps at p = 0.3. There is at least one tap, so the divisor of the weights is not 0.
        const int n = static_cast<int>(maxBlurPixels * BlurScale(p, blurPower)) + 1;
        Rgba sum{};
        for (int i = 0; i < n; ++i) {
            const Rgba tap = PixelAt(mu - i * dx / a.width, mv - i * dy / a.height, dx, dy);
            for (int c = 0; c < 4; ++c) {
                // Weights fall evenly along the trail and add up to 1: three taps count 3/6, 2/6
                // and 1/6.
                sum[c] += tap[c] * (n - i) / (n * (n + 1) / 2.0);
            }
        }
        return sum;
    }
};

// One half turn carries the change: the outgoing picture shows until p reaches 0.5 and the
// incoming from then on. The size of a sets the geometry for both, and both are held by reference.
struct SpinModel {
    const Image& a;
    const Image& b;
    double motionPower;
    double blurPower;
    double maxBlurScale;
    double extraAngle;

    Rgba At(double u, double v, double p, double sense) const {
        // Scales the power curve to reach 0.5 at x = 0.5, so that the two halves meet there: power
        // 2 gives k = 2, and power 1 gives k = 1 and an even motion.
        const double k = 0.5 / std::pow(0.5, motionPower);
        const auto motion = [&](double x) {
            return x < 0.5 ? k * std::pow(std::abs(x), motionPower) : 1 - k * std::pow(std::abs(1 - x), motionPower);
        };
        // The incoming picture is read already turned by half a circle, which the final 180
        // degrees undo, so it ends upright. At exactly 0.5 this does not apply yet.
        if (p > 0.5) {
            u = 1 - u;
            v = 1 - v;
        }
        // The extra angle stretches p only while the outgoing picture shows: 60 makes the factor
        // 4/3, so p = 0.3 acts as 0.4 and, with power 2, turns 180 x 2 x 0.16 = 57.6 degrees. From
        // 0.5 on the factor is 1.
        const double multiplier = 1 + (p < 0.5 ? extraAngle : 0) / 180;
        const double angle = 180 * motion(p * multiplier) * sense;
        const int longer = std::max(a.width, a.height);
        const double pixelAngle = std::atan(1 / (longer * 0.5)) * 180 / kPi;
        // Cut to whole pixels twice: 0.25 x 8 gives 2, times a blur scale of 0.75 gives 1, and one
        // more makes 2 taps.
        const int n = static_cast<int>(static_cast<int>(maxBlurScale * (longer / 2)) * BlurScale(p, blurPower)) + 1;
        const double aspect = static_cast<double>(a.height) / a.width;
        // Turned by -degrees in units of the frame height, about the centre.
        const auto turned = [&](double degrees) {
            const double r = degrees * kPi / 180;
            // x is measured in frame heights, so the turn does not distort a frame that is not
            // square; tx * aspect scales it back for sampling. For 16 x 10, x runs from -0.8 to
            // 0.8.
            const double x = u / aspect - 0.5 / aspect;
            const double y = v - 0.5;
            const double tx = std::cos(r) * x + std::sin(r) * y + 0.5 / aspect;
            const double ty = -std::sin(r) * x + std::cos(r) * y + 0.5;
            return Sample(p < 0.5 ? a : b, tx * aspect, ty, Wrap::Mirror);
        };
        // The loop below starts one pixelAngle away from the angle, so without this branch the
        // picture at p = 0 would stand slightly turned.
        if (n == 1) {
            return turned(angle);
        }
        Rgba sum{};
        for (int i = 0; i < n; ++i) {
            const Rgba tap = turned(angle - (i + 1) * pixelAngle);
            for (int c = 0; c < 4; ++c) {
                sum[c] += tap[c] * (n - i) / (n * (n + 1) / 2.0);
            }
        }
        return sum;
    }
};

TEST(Whipe, TrailsEachPointAlongTheMotion) {
    // Blur 0.25 of the 10-pixel side half way: up to three taps a pixel apart behind the motion.
    const Image a = Pattern(16, 10, 0);
    const Image b = Pattern(16, 10, 3);
    // Motion power 2 and blur power 1 are not in the JSON, so they have to agree with the effect's
    // defaults; the last 2 is 0.25 x 10 = 2.5 cut to whole pixels.
    const WhipeModel model{a, b, 2, 1, 2};
    for (const auto& [settings, dx, dy] : {std::tuple{R"("horizontal": "left", "vertical": "none")", 1.0, 0.0},
                                           std::tuple{R"("horizontal": "none", "vertical": "down")", 0.0, -1.0},
                                           std::tuple{R"("horizontal": "right", "vertical": "up")", -1.0, 1.0}}) {
        for (const double p : {0.3, 0.55}) {
            const Image expected = Computed(16, 10, [&](double u, double v) { return model.At(u, v, p, dx, dy); });
            EXPECT_TRUE(PixelsNear(
                RenderTwoInput("TransitionWhipe", std::string(R"({"maxBlurScale": 0.25, )") + settings + "}", a, b, p),
                expected))
                << settings << " at " << p;
        }
    }
}

TEST(ModifiedMotionSpin, TurnsFurtherByTheExtraAngleAndTrailsBehindTheTurn) {
    // Before half way the outgoing picture turns by 1 + 60 / 180 times as much; blur 0.25 of half
    // the 16-pixel side gives trails of up to three taps, one pixel's angle apart.
    const Image a = Pattern(16, 10, 0);
    const Image b = Pattern(16, 10, 3);
    const SpinModel model{a, b, 2, 1, 0.25, 60};
    for (const auto& [direction, sense] : {std::pair{"clockwise", 1.0}, std::pair{"counterClockwise", -1.0}}) {
        for (const double p : {0.3, 0.7}) {
            const Image expected = Computed(16, 10, [&](double u, double v) { return model.At(u, v, p, sense); });
            const std::string settings = std::string(R"({"maxBlurScale": 0.25, "additionalSourceFrameRotateAngle": 60,
                "motionBoostPower": 2, "direction": ")") +
                                         direction + "\"}";
            EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionModifiedMotionSpin", settings, a, b, p), expected))
                << direction << " at " << p;
        }
    }
}

TEST(Slice, NumbersAndTurnsEachSliceByItsShapeAndRule) {
    // 16 x 10 keeps every pixel centre off the slices' borders. Each slice plays the whipe (or
    // the spin) at its own progress, with its own direction.
    constexpr int kWidth = 16;
    constexpr int kHeight = 10;
    const Image a = Pattern(kWidth, kHeight, 0);
    const Image b = Pattern(kWidth, kHeight, 3);
    struct Case {
        const char* base;
        int type;
        int rule;
        int count;
        bool backward;
    };
    const Case cases[] = {
        {"whipe", 0, 2, 3, true},   // rings, alternating, numbered from the last
        {"whipe", 1, 0, 5, false},  // rows, all alike
        {"whipe", 2, 1, 4, false},  // columns, all reversed
        {"whipe", 3, 3, 9, false},  // sloped rows, four ways
        {"whipe", 4, 2, 9, true},   // sloped columns, alternating
        {"whipe", 7, 3, 9, false},  // diagonal halves, four ways as alternating
        {"whipe", 8, 2, 9, false},  // anti-diagonal halves
        {"motionSpin", 1, 2, 2, false}, {"motionSpin", 0, 1, 3, true},
    };
    constexpr double kShift = 0.5;
    constexpr double kProgress = 0.45;
    const WhipeModel whipe{a, b, 2, 1, 2};
    const SpinModel spin{a, b, 2, 1, 0.25, 0};
    for (const Case& c : cases) {
        const bool isWhipe = std::string(c.base) == "whipe";
        // Sloped slices are taken as 3 and diagonal ones as 2 in place of the 9 that the settings
        // ask for; the clamp, the backward order and the centres all use this count.
        const int count = c.type == 3 || c.type == 4 ? 3 : c.type == 7 || c.type == 8 ? 2 : c.count;
        const double aspect = static_cast<double>(kHeight) / kWidth;
        const Image expected = Computed(kWidth, kHeight, [&](double x, double y) {
            int number = 0;
            switch (c.type) {
                case 0:
                    // Distance from the centre in frame heights, rounded to the nearest multiple
                    // of half a height over the count. With 3 rings the step is 1/6; the frame's
                    // corner at 0.94 would be number 6, and the clamp below makes it 3.
                    number = static_cast<int>(std::hypot(x / aspect - 0.5 / aspect, y - 0.5) / (0.5 / count) + 0.5);
                    break;
                case 1:
                    number = static_cast<int>(y * count);
                    break;
                case 2:
                    number = static_cast<int>(x * count);
                    break;
                case 3:
                    // y - x / 5 + 1/3 lies between 0.13 and 1.33, so steps of a half number the
                    // slices 0, 1 and 2, and each border drops by a fifth of the height across the
                    // frame.
                    number = static_cast<int>((y - x / 5 + 1.0 / 3) / 0.5);
                    break;
                case 4:
                    number = static_cast<int>((x - y / 5 + 1.0 / 3) / 0.5);
                    break;
                case 7:
                    number = x - y < 0 ? 0 : 1;
                    break;
                default:
                    number = 1 - x - y < 0 ? 0 : 1;
                    break;
            }
            number = std::clamp(number, 0, count);
            if (c.backward) {
                number = count - number;
            }
            const bool even = number % 2 == 0;
            const double way = c.rule == 1 ? -1 : 1;
            // The whole transition's direction, then the slice's own.
            double dx = c.type == 7 ? way : c.type == 8 ? -way : c.type == 2 || c.type == 4 ? 0 : way;
            double dy = c.type == 7 || c.type == 8 ? way : c.type == 2 || c.type == 4 ? -way : 0;
            double sense = c.rule == 1 ? -1 : 1;
            if (c.rule >= 2) {
                sense = even ? -1 : 1;
                // Four ways goes by the number modulo 4: 0 takes (0, -1), 1 (1, 0), 2 (-1, 0) and
                // 3 (0, 1). The diagonal halves are left out and fall through to the alternating
                // branches.
                if (c.rule == 3 && c.type != 7 && c.type != 8) {
                    const int quarter = number % 4;
                    dx = quarter == 1 ? 1 : quarter == 2 ? -1 : 0;
                    dy = quarter == 3 ? 1 : quarter == 0 ? -1 : 0;
                } else if (c.type == 2 || c.type == 4) {
                    dx = 0;
                    dy = even ? -1 : 1;
                } else if (c.type == 7) {
                    dx = dy = even ? -1 : 1;
                } else if (c.type == 8) {
                    dx = even ? 1 : -1;
                    dy = -dx;
                } else {
                    dx = even ? -1 : 1;
                    dy = 0;
                }
            }
            // The progress at which this slice is half done. With 3 rings and a shift of 0.5 the
            // centres are 0.25, 0.417, 0.583 and 0.75. The clamp keeps both divisions below from
            // meeting 0.
            const double centre = std::clamp(0.5 - kShift / 2 + kShift / count * number, 0.01, 0.99);
            // Two straight pieces take progress 0, centre and 1 to 0, 0.5 and 1. At 0.45 a slice
            // with centre 0.25 is already at 0.633, while one with 0.75 is only at 0.3.
            const double p =
                kProgress < centre ? kProgress * 0.5 / centre : 0.5 + (kProgress - centre) * (0.5 / (1 - centre));
            return isWhipe ? whipe.At(x, y, p, dx, dy) : spin.At(x, y, p, sense);
        });
        const std::string settings = fmt::format(
            R"({{"baseTransitionType": "{}", "slicesType": {}, "slicesDirectionRule": {}, "slicesCount": {},
                "slicesNumberingRule": "{}", "percentOfSlicesTimeShift": {}, "maxBlurScale": 0.25}})",
            c.base, c.type, c.rule, c.count, c.backward ? "backward" : "forward", kShift);
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionSlice", settings, a, b, kProgress), expected)) << settings;
    }
}

TEST(Slice, AllProgramsStartOnTheOutgoingPictureAndEndOnTheIncoming) {
    const Image a = Pattern(12, 8, 0);
    const Image b = Pattern(12, 8, 3);
    for (const char* base : {"whipe", "motionSpin"}) {
        for (int rule = 0; rule < 4; ++rule) {
            // All 88 combinations run with the full time shift, where the first and last slices
            // have the least room to start and finish; even so, no trace of the other picture may
            // show at progress 0 or 1.
            for (int type = 0; type < 11; ++type) {
                const std::string settings = fmt::format(
                    R"({{"baseTransitionType": "{}", "slicesDirectionRule": {}, "slicesType": {}, "slicesCount": 9,
                        "percentOfSlicesTimeShift": 1}})",
                    base, rule, type);
                EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionSlice", settings, a, b, 0), a)) << settings;
                EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionSlice", settings, a, b, 1), b)) << settings;
            }
        }
    }
}

TEST(Slice, AlternateRowsSlideOppositeWays) {
    const Image a = Pattern(16, 8, 0);
    const Image b = Pattern(16, 8, 3);
    const std::string settings = R"({"slicesType": "rows", "slicesCount": 2, "slicesDirectionRule": "alternating",
        "percentOfSlicesTimeShift": 0, "maxBlurScale": 0, "motionBoostPower": 1})";
    // Progress 0.25 moves each row by half a frame: the top row (even) shows what lies to its
    // left, the bottom row what lies to its right.
    const Image expected =
        Computed(16, 8, [&](double u, double v) { return Sample(a, Mirrored(v < 0.5 ? u - 0.5 : u + 0.5), v); });
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionSlice", settings, a, b, 0.25), expected));
}

/// Which cells of a 3 x 3 grid of 9 x 9 pixels show the incoming picture half way, when the
/// cells change at times spread evenly by their numbers: those numbered 4 or lower.
Image GridAtHalfWay(const std::vector<int>& numbers, const Image& a, const Image& b) {
    return Assembled(9, 9, [&](int x, int y) {
        const int cell = y / 3 * 3 + x / 3;
        // With a full shift and nine cells, number 4 is half done at 4/9, just before half way,
        // and number 5 at 5/9, just after.
        return numbers[static_cast<std::size_t>(cell)] <= 4 ? b.At(x, y) : a.At(x, y);
    });
}

// The grid lists count from 0 and the spirals from 1, so half way a grid shows five incoming cells
// and a spiral four.
TEST(Slice, GridCellsChangeInTheOrderOfTheirNumbers) {
    const Image red = Solid(9, 9, {255, 0, 0, 255});
    const Image blue = Solid(9, 9, {0, 0, 255, 255});
    struct Case {
        const char* type;
        std::vector<int> numbers;
    };
    // The spin shows the incoming picture from its half-way point on, and solid pictures turn
    // into themselves, so each cell is wholly one colour.
    for (const Case& c :
         {Case{"grid", {0, 1, 2, 3, 4, 5, 6, 7, 8}}, Case{"gridByColumns", {0, 3, 6, 1, 4, 7, 2, 5, 8}},
          Case{"spiral", {1, 2, 3, 8, 9, 4, 7, 6, 5}}, Case{"spiralByColumns", {1, 8, 7, 2, 9, 6, 3, 4, 5}}}) {
        // One effect lives through the three renders below, so what it built for earlier settings
        // is still there when the next arrive; a new effect for each render would not exercise the
        // rebuild.
        auto effect = Factory().CreateTwoInputEffect("TransitionSlice", Proc::ImplNames::OGL, nullptr);
        effect->SetProgress({0, 1000000});
        const auto render = [&](const std::string& settings) {
            effect->SetSettings(Core::Property::FromJsonText(settings));
            // Stamp 500000 in a span from 0 to 1000000 is half way. Process leaves its result in
            // first, which is why first is downloaded.
            boost::intrusive_ptr<Proc::IDataVideo> first = ToFrame(red, false, Conf::ColorSpace::BT709, 500000, 0);
            effect->Process(first, ToFrame(blue, false, Conf::ColorSpace::BT709, 500000, 0));
            return Download(first);
        };
        // A running transition that changes from rows to a grid builds the grid's numbers, and
        // builds them again for a new count.
        render(R"({"slicesType": "rows"})");
        render(fmt::format(R"({{"slicesType": "{}", "slicesCount": 4}})", c.type));
        const Image grid = render(fmt::format(R"({{"baseTransitionType": "motionSpin", "slicesType": "{}",
            "slicesCount": 9, "percentOfSlicesTimeShift": 1, "maxBlurScale": 0}})",
                                              c.type));
        EXPECT_TRUE(PixelsNear(grid, GridAtHalfWay(c.numbers, red, blue))) << c.type;
    }
}

TEST(Slice, RefusesMoreGridCellsThanItsNumbersHold) {
    // 264 x 264 cells; the numbering holds 255 on a side.
    Proc::SettingsTransitionSlice settings;
    settings.slicesType = Proc::SettingsTransitionSlice::SlicesType::Grid;
    settings.slicesCount = 70000;
    const Image a = Pattern(4, 4, 0);
    try {
        RenderTwoInput("TransitionSlice", settings, a, a, 0.5);
        ADD_FAILURE() << "70000 grid cells were drawn";
    } catch (const std::exception& error) {
        EXPECT_EQ(DescribeException(error), "Slices count in square modes must be not greater than 65535");
        EXPECT_EQ(RecordedFunction(error), "SetCommonSliceVariables");
    }
}

TEST(Slice, KeepsItsProgramWhenTheKeyIsUnknown) {
    auto effect = Factory().CreateTwoInputEffect("TransitionSlice", Proc::ImplNames::OGL, nullptr);
    Proc::SettingsTransitionSlice settings;
    settings.baseTransitionType = Proc::SettingsTransitionSlice::BaseTransitionType{7};
    EXPECT_THROW(effect->SetSettings(settings), std::exception);
    // The refused settings must not be kept: the effect still reports Whipe, and below it still
    // renders. The cast to a reference throws if GetSettings returns another type.
    EXPECT_EQ(dynamic_cast<const Proc::SettingsTransitionSlice&>(effect->GetSettings()).GetBaseTransitionType(),
              Proc::SettingsTransitionSlice::BaseTransitionType::Whipe);
    const Image a = Pattern(8, 6, 0);
    effect->SetProgress({0, 1000000});
    boost::intrusive_ptr<Proc::IDataVideo> first = ToFrame(a, false, Conf::ColorSpace::BT709, 0, 0);
    effect->Process(first, ToFrame(Pattern(8, 6, 3), false, Conf::ColorSpace::BT709, 0, 0));
    EXPECT_TRUE(PixelsNear(Download(first), a));
}

}  // namespace
}  // namespace Kelpin::Test
