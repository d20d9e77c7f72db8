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
    // Pixels that may differ at an end, given as fractions of the frame: the ends that the
    // transition leaves on purpose, e.g. a soft spot at a lens's starting point.
    std::function<bool(double x, double y, double aspect)> looseAtZero;
    std::function<bool(double x, double y, double aspect)> looseAtOne;
    // Whether the result is premultiplied by its alpha.
    bool premultiplied = false;
};

Image Premultiplied(const Image& image) {
    return image.Map([](const std::array<double, 4>& c) {
        return std::array{c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]};
    });
}

/// Within `reach` of (px, py), with distances measured in the shorter side's units.
std::function<bool(double, double, double)> Near(double px, double py, double reach) {
    return [=](double x, double y, double aspect) {
        const double across = (x - px) * std::min(aspect, 1.0);
        const double down = (y - py) * std::min(1 / aspect, 1.0);
        return std::hypot(across, down) < reach;
    };
}

/// `expected` with the pixels where `loose` holds taken from `actual`.
Image Loosened(const Image& expected, const Image& actual, const std::function<bool(double, double, double)>& loose) {
    if (!loose) {
        return expected;
    }
    Image result = expected;
    const double aspect = double(expected.width) / expected.height;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            if (loose((x + 0.5) / expected.width, (y + 0.5) / expected.height, aspect)) {
                const auto offset = static_cast<std::size_t>(y * expected.width + x) * 4;
                std::copy_n(actual.rgba.begin() + static_cast<std::ptrdiff_t>(offset), 4,
                            result.rgba.begin() + static_cast<std::ptrdiff_t>(offset));
            }
        }
    }
    return result;
}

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
        {"TransitionMatrix",
         {R"({"matrixSizeLevel": 1, "matrixSmoothnessLevel": 0})",
          R"({"matrixSizeLevel": 40, "matrixSmoothnessLevel": 50})"}},
        {"TransitionPixels", Values("type", {"gather"})},
        // The scattered pixels of the outgoing picture fray into the last tenth at each side.
        {"TransitionPixels",
         Values("type", {"scatter"}),
         false,
         {},
         {},
         [](double x, double /*y*/, double /*aspect*/) { return x < 0.1 || x > 0.9; }},
        {"TransitionPinwheel",
         {"{}", R"({"num": 1, "smoothness": 0, "ampl": 100, "freq": 100})", R"({"num": 36, "smoothness": 100})"}},
        {"TransitionRipple",
         {"{}", R"({"mode": "warp", "point": [0, 1], "period": 0})", R"({"point": [1, 0.25], "period": 200})"}},
        {"TransitionRippleSmooth", {"{}", R"({"freq": 100, "ampl": 100})"}},
        // At progress 0 the circle is a point, with a soft rim and a pull about it.
        {"TransitionLens", Values("type", {"fromTopLeft"}), false, {}, Near(0, 0, 0.1)},
        {"TransitionLens", Values("type", {"fromBottomLeft"}), false, {}, Near(0, 1, 0.1)},
        {"TransitionLens", Values("type", {"fromCenter"}), false, {}, Near(0.5, 0.5, 0.1)},
        {"TransitionSpiral", Values("type", {"fromTopLeft"}), false, {}, Near(0, 0, 0.1)},
        {"TransitionSpiral", Values("type", {"fromBottomRight"}), false, {}, Near(1, 1, 0.1)},
        {"TransitionSpiral", Values("type", {"fromCenter"}), false, {}, Near(0.5, 0.5, 0.1)},
        {"TransitionSmear",
         {R"({"direction": "right"})", R"({"direction": "left", "length": 0.5})", R"({"direction": "down"})",
          R"({"direction": "up", "length": 0})"},
         false,
         {},
         {},
         {},
         true},
        {"TransitionWhoosh", Values("direction", {"fromLeft", "fromRight", "fromTop", "fromBottom"})},
        {"TransitionZoomBlur", Values("zoomBlurType", {"inOut", "outIn", "inIn", "outOut"})},
        {"TransitionZoomBlur", {R"({"zoomBlurOverlap": 0, "zoomBlurPower": 0.1})", R"({"zoomBlurOverlap": 1})"}},
        {"TransitionPieces", {"{}"}},
        {"TransitionPuzzle", Values("type", {"columnsRightFirst", "columnsLeftFirst", "rows", "blocks"})},
        {"TransitionDisintegrate", {"{}", R"({"num": 1})", R"({"num": 100})"}},
        {"TransitionTwist",
         Values("type", {"down", "left", "downLeft", "upLeft", "right", "downRight", "upRight", "up"})},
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
                const Image atZero = RenderTwoInput(c.classId, settings, a, b, 0);
                const Image outgoing = c.premultiplied ? Premultiplied(a) : a;
                const Image incoming = c.premultiplied ? Premultiplied(b) : b;
                EXPECT_TRUE(PixelsNear(atZero, Loosened(c.atZero ? c.atZero(a, b) : outgoing, atZero, c.looseAtZero)))
                    << c.classId << " " << settings << " at 0 on " << size.width << "x" << size.height;
                const Image atOne = RenderTwoInput(c.classId, settings, a, b, 1);
                EXPECT_TRUE(PixelsNear(atOne, Loosened(incoming, atOne, c.looseAtOne)))
                    << c.classId << " " << settings << " at 1 on " << size.width << "x" << size.height;
            }
        }
    }
}

}  // namespace
}  // namespace Kelpin::Test
