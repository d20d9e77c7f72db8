// The shape wipes half way, against their shapes worked out on the CPU in viewer terms.
#include <algorithm>
#include <cmath>
#include <string>

#include "TestHost.h"
#include "TransitionExpectations.h"

namespace Kelpin::Test {
namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 6;

const Image& A() {
    static const Image image = Pattern(kWidth, kHeight, 0);
    return image;
}
const Image& B() {
    static const Image image = Pattern(kWidth, kHeight, 3);
    return image;
}

TEST(TransitionCircle, OpensOnTheIncomingOrClosesOnTheOutgoingPicture) {
    const double aspect = double(kWidth) / kHeight;
    const double radius = 0.5 * std::sqrt(aspect * aspect + 1) * 0.5 * 1.005;
    // Weight of the picture inside the circle, with the soft edge just inside the radius.
    const auto inside = [&](double x, double y) {
        const double s = std::hypot((x - 0.5) * aspect, y - 0.5) - radius;
        return s >= 0 ? 0.0 : s < -0.005 ? 1.0 : -s * 200;
    };
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionCircle", R"({"direction": "open"})", A(), B(), 0.5),
                           MixedBy(A(), B(), inside)));
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionCircle", R"({"direction": "close"})", A(), B(), 0.5),
                           MixedBy(B(), A(), inside)));
}

TEST(TransitionCircle, BlendsAcrossItsSoftEdgeAtFullSize) {
    // At 1080 lines the soft edge, 0.005 of the height, is five rows wide.
    constexpr int kW = 1920;
    constexpr int kH = 1080;
    const Image a = Pattern(kW, kH, 0);
    const Image b = Pattern(kW, kH, 3);
    const double aspect = double(kW) / kH;
    constexpr double kProgress = 0.3;
    const double radius = kProgress * 0.5 * std::sqrt(aspect * aspect + 1) * 1.005;
    const auto inside = [&](double x, double y) {
        const double s = std::hypot((x - 0.5) * aspect, y - 0.5) - radius;
        return s >= 0 ? 0.0 : s < -0.005 ? 1.0 : -s * 200;
    };
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionCircle", R"({"direction": "open"})", a, b, kProgress),
                           MixedBy(a, b, inside)));
}

TEST(TransitionRadial, SweepsFromStraightUpInTheChosenSense) {
    struct Case {
        const char* direction;
        double progress;
        std::function<bool(double x, double y)> incoming;
    };
    const Case cases[] = {
        {"clockwise", 0.5, [](double x, double /*y*/) { return x > 0.5; }},
        {"counterClockwise", 0.5, [](double x, double /*y*/) { return x < 0.5; }},
        {"clockwise", 0.25, [](double x, double y) { return x > 0.5 && y < 0.5; }},
        {"counterClockwise", 0.25, [](double x, double y) { return x < 0.5 && y < 0.5; }},
    };
    for (const auto& c : cases) {
        const std::string settings = std::string(R"({"direction": ")") + c.direction + "\"}";
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionRadial", settings, A(), B(), c.progress),
                               MixedBy(A(), B(), [&](double x, double y) { return c.incoming(x, y) ? 1.0 : 0.0; })))
            << c.direction << " at " << c.progress;
    }
}

TEST(TransitionRadial, StartsOnTheOutgoingAndEndsOnTheIncomingPictureEveryPixel) {
    // The soft edge runs along the ray straight up from the centre when the sweep starts or ends,
    // a few columns wide at full size; an odd size puts a column on the centre.
    struct Size {
        int width;
        int height;
    };
    for (const Size size : {Size{5, 5}, Size{333, 197}, Size{1920, 1080}}) {
        const Image a = Pattern(size.width, size.height, 1);
        const Image b = Pattern(size.width, size.height, 2);
        for (const char* direction : {"clockwise", "counterClockwise"}) {
            const std::string settings = std::string(R"({"direction": ")") + direction + "\"}";
            EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionRadial", settings, a, b, 0), a))
                << direction << " at 0 on " << size.width << "x" << size.height;
            EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionRadial", settings, a, b, 1), b))
                << direction << " at 1 on " << size.width << "x" << size.height;
        }
    }
}

TEST(TransitionWipe, EntersFromTheNamedEdgeCornerOrArrowPoint) {
    const double aspect = double(kWidth) / kHeight;
    const double across = aspect / (aspect + 1);
    const double down = 1 / (aspect + 1);
    // Distance of a pixel from where the incoming picture enters, in the shader's units (0 to 1,
    // or to the far corner for the arrows).
    struct Case {
        const char* type;
        std::function<double(double x, double y)> distance;
        bool arrow = false;
    };
    const auto arrowFrom = [&](double tip) {
        return [&, tip](double x, double y) {
            const double dx = std::abs(x - tip);
            return across * dx + down * (std::abs(y - 0.5) + (0.5 - std::abs(y - 0.5)) * dx);
        };
    };
    const Case cases[] = {
        {"fromLeft", [](double x, double /*y*/) { return x; }},
        {"fromRight", [](double x, double /*y*/) { return 1 - x; }},
        {"fromTop", [](double /*x*/, double y) { return y; }},
        {"fromBottom", [](double /*x*/, double y) { return 1 - y; }},
        {"fromTopLeft", [&](double x, double y) { return across * x + down * y; }},
        {"fromTopRight", [&](double x, double y) { return across * (1 - x) + down * y; }},
        {"fromBottomLeft", [&](double x, double y) { return across * x + down * (1 - y); }},
        {"fromBottomRight", [&](double x, double y) { return across * (1 - x) + down * (1 - y); }},
        {"arrowFromLeft", arrowFrom(0), true},
        {"arrowFromRight", arrowFrom(1), true},
    };
    constexpr int kWidthLevel = 4;  // a front as wide as the frame
    constexpr double kFront = (kWidthLevel + 1) / 5.0;
    for (const auto& c : cases) {
        const double reach = c.arrow ? (aspect + 0.5) / (aspect + 1) : 1;
        const double progress = 0.5 * (reach + kFront);
        const std::string settings = std::string(R"({"wipeWidthLevel": 4, "wipeType": ")") + c.type + "\"}";
        const Image expected = MixedBy(
            A(), B(), [&](double x, double y) { return std::clamp((progress - c.distance(x, y)) / kFront, 0.0, 1.0); });
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionWipe", settings, A(), B(), 0.5), expected)) << c.type;
    }
}

TEST(TransitionSlidingDoor, DissolvesOpenFromTheMiddleLine) {
    for (const char* direction : {"horizontal", "vertical"}) {
        const bool vertical = std::string(direction) == "vertical";
        const std::string settings = std::string(R"({"direction": ")") + direction + "\"}";
        // The outgoing picture's weight inside the opening falls from 1 on the middle line.
        const Image expected = MixedBy(
            A(), B(),
            [&](double x, double y) {
                const double i = std::abs((vertical ? y : x) - 0.5);
                return i < 0.25 ? 2 * i : 0.0;
            },
            &MixPlain);
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionSlidingDoor", settings, A(), B(), 0.25), expected))
            << direction;
    }
}

TEST(TransitionSnake, FillsBandByBandFromTheTopTurningAtEachEnd) {
    // Two bands, a soft front one band long: half way it runs from the middle of the top band
    // round its right end to the middle of the bottom band.
    const Image soft = MixedBy(
        A(), B(),
        [](double x, double y) {
            const double along = y < 0.5 ? x : 1 + (1 - x);
            return 1 - std::clamp(along - 0.5, 0.0, 1.0);
        },
        &MixPlain);
    EXPECT_TRUE(PixelsNear(
        RenderTwoInput("TransitionSnake", R"({"snakeThicknessLevel": 0, "snakeSmoothnessLevel": 7})", A(), B(), 0.5),
        soft));
    // Four bands with a hard front at 5/8 of the way: two bands full, the third filled from the left.
    const Image hard = MixedBy(A(), B(), [](double x, double y) {
        // A row belongs to the band of its upper edge.
        const int band = static_cast<int>(std::floor(y * kHeight)) * 4 / kHeight;
        return band < 2 || (band == 2 && x < 0.5) ? 1.0 : 0.0;
    });
    EXPECT_TRUE(PixelsNear(
        RenderTwoInput("TransitionSnake", R"({"snakeThicknessLevel": 1, "snakeSmoothnessLevel": 0})", A(), B(), 0.625),
        hard));
}

}  // namespace
}  // namespace Kelpin::Test
