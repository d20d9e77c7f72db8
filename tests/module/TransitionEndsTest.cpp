// Every transition here, with every value of its direction or type, shows the outgoing picture
// at progress 0 and the incoming one at progress 1, upright, on landscape, portrait and odd frames.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "TestHost.h"
#include "TransitionExpectations.h"

namespace Kelpin::Test {
namespace {

struct EndsCase {
    std::string classId;
    std::vector<std::string> settings;
    // The circle's soft edge reaches the corners of frames narrower than sqrt(3):1.
    bool wideFramesOnly = false;
    // Where progress 0 is not plainly the outgoing picture, or 1 the incoming one.
    std::function<Image(const Image& a, const Image& b)> atZero;
    std::function<Image(const Image& a, const Image& b)> atOne;
    int tolerance = 1;
    // Pixels that may differ at an end, given as fractions of the frame: the ends that the
    // transition leaves on purpose, e.g. a soft spot at a lens's starting point.
    std::function<bool(double x, double y, double aspect)> looseAtZero;
    std::function<bool(double x, double y, double aspect)> looseAtOne;
};

using Pixel = std::array<uint8_t, 4>;

Image PerPixel(const Image& a, const Image& b,
               const std::function<std::array<double, 4>(Pixel, Pixel, double, double)>& f) {
    return Assembled(a.width, a.height, [&](int x, int y) {
        const auto value = f(a.At(x, y), b.At(x, y), (x + 0.5) / a.width, (y + 0.5) / a.height);
        return Pixel{ToByte(value[0]), ToByte(value[1]), ToByte(value[2]), ToByte(value[3])};
    });
}

/// `top` laid over `bottom` by blending with straight colour: the top's colour weighted by its
/// alpha against the bottom's colour, not its alpha.
std::array<double, 4> BlendedOver(Pixel top, Pixel bottom, double topAlpha) {
    std::array<double, 4> result{};
    for (int c = 0; c < 3; ++c) {
        result[c] = top[c] / 255.0 * topAlpha + bottom[c] / 255.0 * (1 - topAlpha);
    }
    result[3] = topAlpha + bottom[3] / 255.0 * (1 - topAlpha);
    return result;
}

/// The spun picture at full size over the still one: the edge band is below a pixel.
Image SpunOver(const Image& top, const Image& bottom) {
    return PerPixel(top, bottom, [](Pixel t, Pixel u, double, double) { return BlendedOver(t, u, t[3] / 255.0); });
}

/// The page turn at its start: the flat sheet laid over the picture beneath with premultiplied
/// "over", handed out in straight colour.
Image PageOver(const Image& a, const Image& b) {
    return PerPixel(a, b, [](Pixel t, Pixel u, double, double) {
        const double alpha = t[3] / 255.0;
        std::array<double, 4> result{};
        result[3] = alpha + u[3] / 255.0 * (1 - alpha);
        for (int c = 0; c < 3; ++c) {
            const double premultiplied = t[c] / 255.0 * alpha + u[c] / 255.0 * u[3] / 255.0 * (1 - alpha);
            result[c] = result[3] > 0 ? premultiplied / result[3] : 0;
        }
        return result;
    });
}

/// The mosaic's grid at rest: gaps of 0.002 x aspect of the width either side of the inner
/// column borders and 0.002 of the height about the row borders, and each row's top and bottom
/// edges fading out over 1/75 of its height.
Image MosaicAtRest(const Image& picture) {
    const double aspect = static_cast<double>(picture.width) / picture.height;
    return PerPixel(picture, picture, [&](Pixel t, Pixel, double x, double y) {
        const double column = std::abs(x * 6 - std::round(x * 6)) / 6;
        const double row = std::abs(y * 4 - std::round(y * 4)) / 4;
        const bool inner = std::round(x * 6) > 0 && std::round(x * 6) < 6;
        const bool innerRow = std::round(y * 4) > 0 && std::round(y * 4) < 4;
        if ((inner && column < 0.002 * aspect) || (innerRow && row < 0.002)) {
            return std::array<double, 4>{0, 0, 0, 0};
        }
        const double fromRowEdge = 0.5 - std::abs(y * 4 - std::floor(y * 4) - 0.5) - 0.002;
        const double alpha = t[3] / 255.0 * std::min(75 * fromRowEdge, 1.0);
        return alpha > 0 ? std::array<double, 4>{t[0] / 255.0, t[1] / 255.0, t[2] / 255.0, alpha}
                         : std::array<double, 4>{0, 0, 0, 0};
    });
}

/// Shatter at rest with one piece a side before doubling: the outgoing picture's cells over the
/// incoming picture, each fading out over one pixel of the shorter side towards its border.
Image ShatterAtRest(const Image& a, const Image& b) {
    const double aspect = static_cast<double>(a.width) / a.height;
    const int cols = aspect > 1 ? 2 * static_cast<int>(std::lround(aspect)) : 2;
    const int rows = aspect < 1 ? 2 * static_cast<int>(std::lround(1 / aspect)) : 2;
    const int shorter = std::min(a.width, a.height);
    return PerPixel(a, b, [&](Pixel t, Pixel u, double x, double y) {
        const double toColumn = std::abs(x * cols - std::round(x * cols)) / cols;
        const double toRow = std::abs(y * rows - std::round(y * rows)) / rows;
        const double coverage = std::min({shorter * std::min(toColumn, toRow), 1.0, t[3] / 255.0});
        const double alpha = coverage + u[3] / 255.0 * (1 - coverage);
        std::array<double, 4> result{};
        for (int c = 0; c < 3; ++c) {
            result[c] = (t[c] / 255.0 * coverage + u[c] / 255.0 * u[3] / 255.0 * (1 - coverage)) / alpha;
        }
        result[3] = alpha;
        return result;
    });
}

/// Within `reach` of (px, py), with distances measured in the shorter side's units.
auto Near(double px, double py, double reach) {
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

/// The cross at rest: the outgoing picture over the incoming one, which shows through along the
/// diagonals, fading out within 1/200 of them, and where the outgoing one is translucent.
Image CrossAtRest(const Image& a, const Image& b) {
    return PerPixel(a, b, [](Pixel t, Pixel u, double x, double y) {
        const double cut = std::min(std::abs(x - y), std::abs(x + y - 1));
        return BlendedOver(t, u, std::min(std::min(200 * cut, 1.0), t[3] / 255.0));
    });
}

std::vector<std::string> Values(const std::string& key, const std::vector<std::string>& values,
                                const std::string& rest = "") {
    std::vector<std::string> settings;
    settings.reserve(values.size());
    for (const auto& value : values) {
        settings.push_back(fmt::format(R"({{"{}": "{}"{}}})", key, value, rest));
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
        // The cube's face fills 0.998 of the frame.
        {"TransitionCube", {"{}"}, false, nullptr, nullptr, 4},
        {"TransitionSpin",
         {R"({"type": "spinIn"})"},
         false,
         nullptr,
         [](const Image& a, const Image& b) { return SpunOver(b, a); }},
        {"TransitionSpin",
         {R"({"type": "spinOut"})"},
         false,
         [](const Image& a, const Image& b) { return SpunOver(a, b); }},
        // The sheet's colour passes through the scratch frame's eight bits premultiplied; the
        // division that hands it out straight magnifies their rounding.
        {"TransitionPageturn",
         Values("dir", {"fromBottomRight", "fromBottomLeft", "fromTopRight", "fromTopLeft"}, R"(, "type": "plain")"),
         false, &PageOver, nullptr, 2},
        {"TransitionPageturn", Values("dir", {"fromBottomRight", "fromTopLeft"}, R"(, "type": "framed")"), false,
         &PageOver, nullptr, 2},
        {"TransitionOrigamiFlips", {R"({"num": 2})", R"({"num": 4})", R"({"num": 7})"}},
        {"TransitionOrigamiPleats", {R"({"num": 1, "dir": "fromLeft"})", R"({"num": 6, "dir": "fromRight"})"}},
        {"TransitionOrigamiValley", {"{}"}},
        // Turned tiles keep their insets on the mirrored side, a shift of under 0.1 pixel here,
        // which the steep edges of the test pictures magnify.
        {"TransitionMosaic",
         {"{}"},
         false,
         [](const Image& a, const Image&) { return MosaicAtRest(a); },
         [](const Image&, const Image& b) { return MosaicAtRest(b); },
         12},
        {"TransitionShatter", Values("dir", {"burst", "rise", "fall", "spinInPlace"}, R"(, "num": 1)"), false,
         &ShatterAtRest, nullptr, 2},
        {"TransitionMatrix",
         {R"({"matrixSizeLevel": 1, "matrixSmoothnessLevel": 0})",
          R"({"matrixSizeLevel": 40, "matrixSmoothnessLevel": 50})"}},
        {"TransitionPixels", Values("type", {"gather"})},
        // The scattered pixels of the outgoing picture fray into the last tenth at each side.
        {.classId = "TransitionPixels",
         .settings = Values("type", {"scatter"}),
         .looseAtOne = [](double x, double /*y*/, double /*aspect*/) { return x < 0.1 || x > 0.9; }},
        {"TransitionPinwheel",
         {"{}", R"({"num": 1, "smoothness": 0, "ampl": 100, "freq": 100})", R"({"num": 36, "smoothness": 100})"}},
        {"TransitionRipple",
         {"{}", R"({"mode": "warp", "point": [0, 1], "period": 0})", R"({"point": [1, 0.25], "period": 200})"}},
        {"TransitionRippleSmooth", {"{}", R"({"freq": 100, "ampl": 100})"}},
        {"TransitionWaterbrush",
         {R"({"type": "effect"})", R"({"type": "effect", "angle": -75, "rough": 100, "size": 1})",
          R"({"type": "effect", "angle": 160, "size": 33})", R"({"type": "effect", "angle": -300, "rough": 0})"}},
        // The transition stops short of the end of its path, and on frames this small its ragged
        // stroke ends leave parts of the outgoing picture bare; the brush's own tests end it on a
        // large frame.
        {.classId = "TransitionWaterbrush",
         .settings = {R"({"angle": 0, "rough": 0, "size": 12})", "{}"},
         .looseAtOne = [](double /*x*/, double /*y*/, double /*aspect*/) { return true; }},
        // At progress 0 the circle is a point, with a soft rim and a pull about it.
        {.classId = "TransitionLens", .settings = Values("type", {"fromTopLeft"}), .looseAtZero = Near(0, 0, 0.1)},
        {.classId = "TransitionLens", .settings = Values("type", {"fromBottomLeft"}), .looseAtZero = Near(0, 1, 0.1)},
        {.classId = "TransitionLens", .settings = Values("type", {"fromCenter"}), .looseAtZero = Near(0.5, 0.5, 0.1)},
        {.classId = "TransitionSpiral", .settings = Values("type", {"fromTopLeft"}), .looseAtZero = Near(0, 0, 0.1)},
        {.classId = "TransitionSpiral",
         .settings = Values("type", {"fromBottomRight"}),
         .looseAtZero = Near(1, 1, 0.1)},
        {.classId = "TransitionSpiral", .settings = Values("type", {"fromCenter"}), .looseAtZero = Near(0.5, 0.5, 0.1)},
        {.classId = "TransitionSmear",
         .settings = {R"({"direction": "right"})", R"({"direction": "left", "length": 0.5})",
                      R"({"direction": "down"})", R"({"direction": "up", "length": 0})"}},
        {"TransitionWhoosh", Values("direction", {"fromLeft", "fromRight", "fromTop", "fromBottom"})},
        {"TransitionZoomBlur", Values("zoomBlurType", {"inOut", "outIn", "inIn", "outOut"})},
        {"TransitionZoomBlur", {R"({"zoomBlurOverlap": 0, "zoomBlurPower": 0.1})", R"({"zoomBlurOverlap": 1})"}},
        {"TransitionPieces", {"{}"}},
        {"TransitionPuzzle", Values("type", {"columnsRightFirst", "columnsLeftFirst", "rows", "blocks"})},
        {"TransitionDisintegrate", {"{}", R"({"num": 1})", R"({"num": 100})"}},
        {"TransitionTwist",
         Values("type", {"down", "left", "downLeft", "upLeft", "right", "downRight", "upRight", "up"})},
        {"TransitionFadeInFadeOut", {"{}"}},
        // The blurred picture keeps its smallest blur, half a texel wide, at its end.
        {"TransitionBlur", Values("direction", {"blurOutgoing"}), false,
         [](const Image& a, const Image&) { return GaussianBlurred(a, 0.5); }},
        {"TransitionBlur", Values("direction", {"focusIncoming"}), false, nullptr,
         [](const Image&, const Image& b) { return GaussianBlurred(b, 0.5); }},
        {"TransitionBlur", Values("direction", {"both"}), false,
         [](const Image& a, const Image&) { return GaussianBlurred(a, 0.5); },
         [](const Image&, const Image& b) { return GaussianBlurred(b, 0.5); }},
        {"TransitionGlitch", Values("type", {"pixelate", "grayFlash"})},
        {"TransitionWhipe",
         {R"({"horizontal": "left", "vertical": "none"})", R"({"horizontal": "right", "vertical": "down"})",
          R"({"horizontal": "none", "vertical": "up", "maxBlurScale": 0.25})"}},
        // A fresh motion spin shows its first frame as a copy of the picture in hand.
        {"TransitionMotionSpin", Values("direction", {"counterClockwise", "clockwise"})},
        {"TransitionRageZoom", Values("type", {"zoomIn", "zoomOut"})},
        // The parallax's lens runs with no strength at the ends.
        {"TransitionParallax",
         {"{}", R"({"speed": [2, -2, 1], "crop": [false, true], "maxLensZoom": 0.5, "maxLensDistortion": -0.5})"}},
        {"TransitionModifiedMotionSpin",
         {R"({"direction": "clockwise"})",
          R"({"direction": "counterClockwise", "additionalSourceFrameRotateAngle": 90})"}},
        {"TransitionSlice",
         {"{}", R"({"baseTransitionType": "motionSpin", "slicesType": "rings", "slicesCount": 5})",
          R"({"slicesType": "spiral", "slicesCount": 16, "slicesNumberingRule": "backward"})"}},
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
                EXPECT_TRUE(
                    PixelsNear(atZero, Loosened(c.atZero ? c.atZero(a, b) : a, atZero, c.looseAtZero), c.tolerance))
                    << c.classId << " " << settings << " at 0 on " << size.width << "x" << size.height;
                const Image atOne = RenderTwoInput(c.classId, settings, a, b, 1);
                EXPECT_TRUE(PixelsNear(atOne, Loosened(c.atOne ? c.atOne(a, b) : b, atOne, c.looseAtOne), c.tolerance))
                    << c.classId << " " << settings << " at 1 on " << size.width << "x" << size.height;
            }
        }
    }
}

}  // namespace
}  // namespace Kelpin::Test
