// The lens, the spiral and the twist part way, against their deformations worked out on the CPU.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "PictureReference.h"
#include "TestHost.h"
#include "TransitionSampling.h"
#include "foundation/Exception.h"
#include "settings/transitions/DistortionTransitionSettings.h"

namespace Kelpin::Test {
namespace {

constexpr int kWidth = 12;
constexpr int kHeight = 8;

const Image& A() {
    static const Image image = Pattern(kWidth, kHeight, 1);
    return image;
}
const Image& B() {
    static const Image image = Pattern(kWidth, kHeight, 4);
    return image;
}

/// Distances about the circle's point are measured with the longer side shortened to the other.
constexpr double kAspectY = double(kHeight) / kWidth;

TEST(TransitionLens, GrowsACircleOfTheIncomingPictureAndPullsTheOutgoingOneIntoIt) {
    struct Case {
        const char* type;
        double px;
        double py;
    };
    for (const Case c : {Case{"fromCenter", 0.5, 0.5}, Case{"fromBottomLeft", 0, 1}, Case{"fromTopLeft", 0, 0}}) {
        const double t = 0.5;
        const double biggest = std::hypot(std::max(c.px, 1 - c.px), std::max(c.py, 1 - c.py));
        const Image expected = Computed(kWidth, kHeight, [&](double u, double v) {
            const double l = std::hypot(u - c.px, (v - c.py) * kAspectY) - t * biggest;
            const double pull = (1 - t) * std::clamp(l * 10, 0.0, 1.0);
            const Rgba outgoing = Sample(A(), (u - c.px) * pull + c.px, (v - c.py) * pull + c.py);
            return MixRgba(Sample(B(), u, v), outgoing, std::clamp(l * 20 * (1 - t), 0.0, 1.0));
        });
        const std::string settings = std::string(R"({"type": ")") + c.type + "\"}";
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionLens", settings, A(), B(), t), expected, 2)) << c.type;
    }
}

TEST(TransitionSpiral, SwirlsTheOutgoingPictureAboutTheGrowingCircle) {
    struct Case {
        const char* type;
        double px;
        double py;
    };
    for (const Case c : {Case{"fromTopLeft", 0, 0}, Case{"fromBottomRight", 1, 1}, Case{"fromCenter", 0.5, 0.5}}) {
        const double t = 0.3;
        const double biggest = std::hypot(std::max(c.px, 1 - c.px), std::max(c.py, 1 - c.py));
        const Image expected = Computed(kWidth, kHeight, [&](double u, double v) {
            const double l = std::max(std::hypot(u - c.px, (v - c.py) * kAspectY) - t * biggest, 0.0);
            double g = std::max(0.2 * t - (l - 0.05) * (1 - t), 0.0) * 20;
            g = g * g;
            const double du = u - c.px;
            const double dv = (v - c.py) * kAspectY;
            const double su = std::cos(g) * du - std::sin(g) * dv + c.px;
            const double sv = (std::sin(g) * du + std::cos(g) * dv) / kAspectY + c.py;
            return MixRgba(Sample(B(), u, v), Sample(A(), su, sv), std::min(l * 300, 1.0));
        });
        const std::string settings = std::string(R"({"type": ")") + c.type + "\"}";
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionSpiral", settings, A(), B(), t), expected, 2)) << c.type;
    }
}

TEST(TransitionSpiral, AnUndefinedTypeIsRefused) {
    Proc::SettingsTransitionSpiral settings;
    settings.type = static_cast<Proc::SettingsTransitionSpiral::Type>(3);
    Proc::SettingsTransitionLens lens;
    lens.type = static_cast<Proc::SettingsTransitionLens::Type>(-1);
    const std::pair<const Proc::Settings*, std::string> cases[] = {{&settings, "Unknown spiral type"},
                                                                   {&lens, "Unknown lens type"}};
    for (const auto& [refused, message] : cases) {
        const std::string classId = refused == &lens ? "TransitionLens" : "TransitionSpiral";
        try {
            RenderTwoInput(classId, *refused, A(), B(), 0.5);
            ADD_FAILURE() << classId << " rendered an undefined type";
        } catch (const std::exception& error) {
            EXPECT_EQ(DescribeException(error), message);
        }
    }
}

/// The twist along u (horizontal program) or v (vertical): each column (row) of the picture is
/// squeezed by |sin(pi/2 x)| about the middle line, transparent black beside it, darkened along
/// its edges; the incoming picture lies where x < 0.
Image Twisted(bool alongV, const Image& first, const Image& second, double transition) {
    const double rAspect = double(kHeight) / kWidth;
    return Computed(kWidth, kHeight, [&](double u, double v) -> Rgba {
        const double along = alongV ? v : u;
        const double x = std::clamp(along + transition, -1.0, 1.0);
        const double squeeze = std::abs(std::sin(3.1416 / 2 * x));
        const double k = ((alongV ? u : v) - 0.5) / squeeze;
        if (std::abs(k) > 0.5) {
            return {0, 0, 0, 0};
        }
        const double cu = alongV ? k + 0.5 : u;
        const double cv = alongV ? v : k + 0.5;
        const double f = std::min(1.0, std::hypot((u - cu) * rAspect, v - cv) * 800);
        const double e = alongV ? std::min(cu, 1 - cu) * rAspect : std::min(cv, 1 - cv);
        const double m = 1 - (1 - std::min(1.0, e * 800 * std::abs(x))) * f;
        Rgba color = Sample(x < 0 ? second : first, cu, cv);
        for (int c = 0; c < 3; ++c) {
            color[c] *= m;
        }
        return color;
    });
}

TEST(TransitionTwist, TravelsTheNamedWayWithTheIncomingPictureBehind) {
    struct Case {
        const char* type;
        bool alongV;
        bool incomingFirst;
        double transition;
    };
    // At 0.4 a straight twist front lies at 0.2 of the way: from the left or top, or from the
    // right or bottom edge.
    const Case cases[] = {
        {"right", false, false, 1 - 3 * 0.4},
        {"left", false, true, 1 - 3 * 0.6},
        {"down", true, false, 1 - 3 * 0.4},
        {"up", true, true, 1 - 3 * 0.6},
    };
    for (const auto& c : cases) {
        const Image expected =
            c.incomingFirst ? Twisted(c.alongV, B(), A(), c.transition) : Twisted(c.alongV, A(), B(), c.transition);
        const std::string settings = std::string(R"({"type": ")") + c.type + "\"}";
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionTwist", settings, A(), B(), 0.4), expected, 2)) << c.type;
    }
}

TEST(TransitionTwist, DiagonalsLeaveTheIncomingPictureAtTheStartingCorner) {
    // Half way the diagonal front crosses the centre: the starting corner shows the incoming
    // picture, the opposite one the outgoing picture.
    struct Case {
        const char* type;
        int startX;
        int startY;
    };
    const Case cases[] = {{"downRight", 0, 0},
                          {"upLeft", kWidth - 1, kHeight - 1},
                          {"upRight", 0, kHeight - 1},
                          {"downLeft", kWidth - 1, 0}};
    for (const auto& c : cases) {
        const std::string settings = std::string(R"({"type": ")") + c.type + "\"}";
        const Image out = RenderTwoInput("TransitionTwist", settings, A(), B(), 0.5);
        const int farX = kWidth - 1 - c.startX;
        const int farY = kHeight - 1 - c.startY;
        EXPECT_EQ(out.At(c.startX, c.startY), B().At(c.startX, c.startY)) << c.type;
        EXPECT_EQ(out.At(farX, farY), A().At(farX, farY)) << c.type;
    }
}

TEST(TransitionTwist, NoNanWhereThePictureIsSqueezedToNothing) {
    // Half way the fronts cross the middle column and the middle row of an odd frame.
    const Image a = Pattern(7, 5, 1);
    const Image b = Pattern(7, 5, 4);
    for (const char* type : {"right", "down", "downRight"}) {
        const std::string settings = std::string(R"({"type": ")") + type + "\"}";
        const Image out = RenderTwoInput("TransitionTwist", settings, a, b, 0.5);
        for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
            // A NaN reads back as 0 or 255 in every channel; squeezed pixels must be (0, 0, 0, 0).
            if (out.rgba[i + 3] == 0) {
                EXPECT_EQ(out.rgba[i] + out.rgba[i + 1] + out.rgba[i + 2], 0) << type << " at " << i / 4;
            }
        }
    }
}

}  // namespace
}  // namespace Kelpin::Test
