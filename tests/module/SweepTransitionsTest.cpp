// The whipe, the half-turn spin and the slice transition against pictures worked out on the CPU.
#include <cmath>
#include <string>

#include "PictureReference.h"
#include "TestHost.h"
#include "TransitionExpectations.h"
#include "TransitionSampling.h"
#include "foundation/Exception.h"
#include "settings/transitions/SweepTransitionSettings.h"

namespace Kelpin::Test {
namespace {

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
        const Image expected =
            Computed(16, 8, [&](double u, double v) { return Sample(a, Mirrored(u + c.du), Mirrored(v + c.dv)); });
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionWhipe", settings, a, b, 0.25), expected)) << c.settings;
    }
}

TEST(ModifiedMotionSpin, IsAQuarterTurnIntoTheIncomingPictureHalfWay) {
    // Half way the incoming picture shows, not yet flipped, turned a quarter turn.
    const Image a = Pattern(8, 8, 0);
    const Image b = Pattern(8, 8, 3);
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

TEST(Slice, AllProgramsStartOnTheOutgoingPictureAndEndOnTheIncoming) {
    const Image a = Pattern(12, 8, 0);
    const Image b = Pattern(12, 8, 3);
    for (const char* base : {"whipe", "motionSpin"}) {
        for (int rule = 0; rule < 4; ++rule) {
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
        return numbers[static_cast<std::size_t>(cell)] <= 4 ? b.At(x, y) : a.At(x, y);
    });
}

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
        auto effect = Factory().CreateTwoInputEffect("TransitionSlice", Proc::ImplNames::OGL, nullptr);
        effect->SetProgress({0, 1000000});
        const auto render = [&](const std::string& settings) {
            effect->SetSettings(Core::Property::FromJsonText(settings));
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
