// Every transition here, with every value of its direction or type, shows the outgoing picture
// at progress 0 and the incoming one at progress 1, upright, on landscape, portrait and odd frames.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "TestHost.h"
#include "TransitionExpectations.h"

namespace Kelpin::Test {
namespace {

struct EndsCase {
    std::string classId;
    std::vector<std::string> settings;
    // The circle's soft edge reaches the corners of frames narrower than sqrt(3):1.
    bool wideFramesOnly = false;
    // Where progress 0 is not plainly the outgoing picture.
    std::function<Image(const Image& a, const Image& b)> atZero;
};

/// The cross at rest: the incoming picture shows through along the outgoing one's diagonals,
/// fading out within 1/200 of them.
Image CrossAtRest(const Image& a, const Image& b) {
    return MixedBy(a, b, [](double x, double y) {
        const double cut = std::min(std::abs(x - y), std::abs(x + y - 1));
        return 1 - std::min(200 * cut, 1.0);
    });
}

std::vector<std::string> Values(const std::string& key, const std::vector<std::string>& values,
                                const std::string& rest = "") {
    std::vector<std::string> settings;
    for (const auto& value : values) {
        settings.push_back("{\"" + key + "\": \"" + value + "\"" + rest + "}");
    }
    return settings;
}

const std::vector<EndsCase>& Cases() {
    static const std::vector<EndsCase> cases{
        {"TransitionCircle", Values("direction", {"open", "close"}), true},
        {"TransitionRadial", Values("direction", {"clockwise", "counterClockwise"})},
        {"TransitionWipe", Values("wipeType",
                                  {"fromBottom", "fromTop", "fromRight", "fromLeft", "fromBottomRight", "fromTopRight",
                                   "fromBottomLeft", "fromTopLeft", "arrowFromLeft", "arrowFromRight"},
                                  R"(, "wipeWidthLevel": 2)")},
        {"TransitionSlidingDoor", Values("direction", {"horizontal", "vertical"})},
        {"TransitionBarnDoor", Values("direction", {"closeTopBottom", "openTopBottom", "closeLeftRight",
                                                    "openLeftRight", "closeQuarters", "openQuarters"})},
        {"TransitionBlinds", {"{}"}},
        {"TransitionSlide", Values("direction", {"fromLeft", "fromRight", "fromBottom", "fromTop", "fromTopLeft",
                                                 "fromTopRight", "fromBottomLeft", "fromBottomRight"})},
        {"TransitionPush", Values("dir", {"fromRight", "fromLeft", "fromTop", "fromBottom"})},
        {"TransitionScale", Values("type", {"growIncoming", "shrinkOutgoing"})},
        {"TransitionCross", {R"({"cross2": false})", R"({"cross2": true})"}, false, &CrossAtRest},
        {"TransitionRoll",
         {R"({"dir": "left"})", R"({"dir": "right"})", R"({"dir": "up"})", R"({"dir": "down"})",
          R"({"dir": "left", "type": "unroll", "size": 600})", R"({"dir": "right", "type": "unroll"})",
          R"({"dir": "up", "type": "unroll", "size": 0})", R"({"dir": "down", "type": "unroll"})"}},
        {"TransitionSnake",
         {R"({"snakeThicknessLevel": 0, "snakeSmoothnessLevel": 0})",
          R"({"snakeThicknessLevel": 3, "snakeSmoothnessLevel": 70})", "{}"}},
    };
    return cases;
}

TEST(TransitionEnds, OutgoingAtZeroAndIncomingAtOne) {
    struct Size {
        int width;
        int height;
    };
    for (const auto& c : Cases()) {
        for (const Size size : {Size{16, 9}, Size{6, 10}, Size{7, 5}}) {
            if (c.wideFramesOnly && size.width < 2 * size.height) {
                continue;
            }
            const Image a = Pattern(size.width, size.height, 0);
            const Image b = Pattern(size.width, size.height, 5);
            for (const auto& settings : c.settings) {
                EXPECT_TRUE(PixelsNear(RenderTwoInput(c.classId, settings, a, b, 0), c.atZero ? c.atZero(a, b) : a))
                    << c.classId << " " << settings << " at 0 on " << size.width << "x" << size.height;
                EXPECT_TRUE(PixelsNear(RenderTwoInput(c.classId, settings, a, b, 1), b))
                    << c.classId << " " << settings << " at 1 on " << size.width << "x" << size.height;
            }
        }
    }
}

}  // namespace
}  // namespace Kelpin::Test
