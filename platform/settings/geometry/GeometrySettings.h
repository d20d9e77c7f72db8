#pragma once
// Settings of the effects that move rectangles of the picture: crop, sub-frame, zoom, mirror,
// pan-and-zoom, camera shake and the 360-degree view.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <tuple>

#include "conf/ColorSpace.h"
#include "proc/Settings.h"

namespace Kelpin::Proc {

/// Two opposite corners x0, y0, x1, y1 in shares of the frame, the first at the top left.
using Rectangle = std::array<double, 4>;
inline constexpr Rectangle kWholeFrame{0, 0, 1, 1};

/// True when the rectangle has a positive width and height.
inline bool IsProperRectangle(const Rectangle& rect) {
    return rect[2] > rect[0] && rect[3] > rect[1];
}

/// Cuts a rectangle of pixels out of the picture; the output takes its size.
struct SettingsEffectCrop : SettingsOf<SettingsEffectCrop> {
    static inline const std::string CLASS_ID = "EffectCrop";

    uint32_t cropX = 0;
    uint32_t cropY = 0;
    uint32_t width = 0;
    uint32_t height = 0;

    /// The cropped frame: the rectangle clipped to the input, pixel aspect kept. A width or height
    /// of 0 reaches to the right or bottom edge. A rectangle that starts outside the input gives
    /// a size of 0.
    Conf::FrameInfo GetOutputFrame(const Conf::FrameInfo& input) const {
        const auto extent = [](uint32_t start, uint32_t wanted, int available) -> int {
            const auto size = static_cast<int64_t>(available);
            if (static_cast<int64_t>(start) >= size) {
                return 0;
            }
            const int64_t rest = size - start;
            return static_cast<int>(wanted == 0 ? rest : std::min<int64_t>(wanted, rest));
        };
        return {extent(cropX, width, input.width), extent(cropY, height, input.height), input.aspectNumerator,
                input.aspectDenominator};
    }

    bool IsEmpty() const override { return cropX == 0 && cropY == 0 && width == 0 && height == 0; }
    static auto Fields() {
        using S = SettingsEffectCrop;
        constexpr Range kPixels{0, 65535};
        return std::tuple{
            Field{"cropX", &S::cropX, kPixels, "left edge of the kept rectangle, in pixels from the left"},
            Field{"cropY", &S::cropY, kPixels, "top edge of the kept rectangle, in pixels from the top"},
            Field{"width", &S::width, kPixels, "width of the kept rectangle in pixels; 0 keeps up to the right edge"},
            Field{"height", &S::height, kPixels,
                  "height of the kept rectangle in pixels; 0 keeps down to the bottom edge"}};
    }
};

/// Draws a rectangle of the picture into a rectangle of a transparent frame of the same size.
struct SettingsEffectSubFrame : SettingsOf<SettingsEffectSubFrame> {
    static inline const std::string CLASS_ID = "EffectSubFrame";

    Rectangle sourceRect = kWholeFrame;
    Rectangle outputRect = kWholeFrame;

    const Rectangle& GetSourceRect() const { return sourceRect; }
    const Rectangle& GetOutputRect() const { return outputRect; }

    // Equal rectangles that are not the whole frame still clear what lies round them.
    bool IsEmpty() const override { return sourceRect == kWholeFrame && outputRect == kWholeFrame; }
    static auto Fields() {
        using S = SettingsEffectSubFrame;
        return std::tuple{
            Field{"sourceRect",
                  &S::sourceRect,
                  {-1, 2},
                  "left, top, right, bottom of the part of the picture shown, in shares of the frame; swapped "
                  "edges mirror it"},
            Field{"outputRect",
                  &S::outputRect,
                  {-1, 2},
                  "left, top, right, bottom of where it is drawn, in shares of the frame; the rest is transparent"}};
    }
};

/// Zooms into a rectangle at the start of the clip and back out at its end.
struct SettingsEffectZoom : SettingsOf<SettingsEffectZoom> {
    static inline const std::string CLASS_ID = "EffectZoom";

    Rectangle zoomRect = kWholeFrame;
    bool cropToRect = false;
    double zoomInDuration = 0.25;
    double zoomOutDuration = 0.25;

    /// The output size: the input's, or with `cropToRect` the rectangle's, at least one pixel.
    Conf::FrameInfo GetOutputFrame(const Conf::FrameInfo& input) const {
        if (!cropToRect) {
            return input;
        }
        // A side too long for an int stays too long for a frame, and its allocation says so.
        const auto side = [](double share, int pixels) {
            const double rounded = std::trunc(share * pixels + 0.5);
            return rounded >= 1
                       ? static_cast<int>(std::min(rounded, static_cast<double>(std::numeric_limits<int>::max())))
                       : 1;
        };
        return {side(zoomRect[2] - zoomRect[0], input.width), side(zoomRect[3] - zoomRect[1], input.height),
                input.aspectNumerator, input.aspectDenominator};
    }

    bool IsEmpty() const override { return zoomRect == kWholeFrame; }
    static auto Fields() {
        using S = SettingsEffectZoom;
        return std::tuple{
            Field{"zoomRect",
                  &S::zoomRect,
                  {0, 1},
                  "left, top, right, bottom of the rectangle zoomed into, in shares of the frame"},
            Field{"cropToRect", &S::cropToRect,
                  "the output takes the rectangle's size, and the rectangle fills it; otherwise the rectangle "
                  "keeps its proportions inside a frame of the input's size"},
            Field{"zoomInDuration",
                  &S::zoomInDuration,
                  {0, 1},
                  "share of the clip over which the view closes in from the whole frame; 0 starts zoomed in"},
            Field{"zoomOutDuration",
                  &S::zoomOutDuration,
                  {0, 1},
                  "share of the clip over which the view opens out to the whole frame at the end; 0 ends zoomed in"}};
    }
};

enum class MirrorHorizontal : int32_t { None = 0, RightOntoLeft = 1, LeftOntoRight = 2 };
constexpr std::array kMirrorHorizontalNames{EnumName{MirrorHorizontal::None, "none"},
                                            EnumName{MirrorHorizontal::RightOntoLeft, "rightOntoLeft"},
                                            EnumName{MirrorHorizontal::LeftOntoRight, "leftOntoRight"}};
constexpr auto EnumNames(MirrorHorizontal /*unused*/) {
    return std::span(kMirrorHorizontalNames);
}

enum class MirrorVertical : int32_t { None = 0, BottomOntoTop = 1, TopOntoBottom = 2 };
constexpr std::array kMirrorVerticalNames{EnumName{MirrorVertical::None, "none"},
                                          EnumName{MirrorVertical::BottomOntoTop, "bottomOntoTop"},
                                          EnumName{MirrorVertical::TopOntoBottom, "topOntoBottom"}};
constexpr auto EnumNames(MirrorVertical /*unused*/) {
    return std::span(kMirrorVerticalNames);
}

/// Mirrors one half of the picture onto the other, left and right and/or top and bottom.
struct SettingsEffectMirror : SettingsOf<SettingsEffectMirror> {
    static inline const std::string CLASS_ID = "EffectMirror";

    MirrorHorizontal horizontalMode = MirrorHorizontal::None;
    MirrorVertical verticalMode = MirrorVertical::None;

    bool IsEmpty() const override {
        const auto mirrors = [](int32_t mode) { return mode == 1 || mode == 2; };
        return !mirrors(static_cast<int32_t>(horizontalMode)) && !mirrors(static_cast<int32_t>(verticalMode));
    }
    static auto Fields() {
        using S = SettingsEffectMirror;
        return std::tuple{Field{"horizontalMode", &S::horizontalMode, "which half is mirrored onto the other sideways"},
                          Field{"verticalMode", &S::verticalMode, "which half is mirrored onto the other upright"}};
    }
};

/// Shows a rectangle of the picture that moves from a start rectangle to an end rectangle over
/// the clip, stretched over the frame.
struct SettingsEffectPanAndZoom : SettingsOf<SettingsEffectPanAndZoom> {
    static inline const std::string CLASS_ID = "EffectPanAndZoom";

    Rectangle startRect = kWholeFrame;
    Rectangle endRect = kWholeFrame;

    bool IsEmpty() const override { return startRect == kWholeFrame && endRect == kWholeFrame; }
    static auto Fields() {
        using S = SettingsEffectPanAndZoom;
        return std::tuple{Field{"startRect",
                                &S::startRect,
                                {-1, 2},
                                "left, top, right, bottom of the part shown at the start, in shares of the frame"},
                          Field{"endRect",
                                &S::endRect,
                                {-1, 2},
                                "left, top, right, bottom of the part shown at the end, in shares of the frame"}};
    }
};

/// Smooth fractal noise of one variable: `octaves` layers of gradient noise, each twice the
/// frequency of the one before and `persistence` times its amplitude, normalised to about -1..1.
/// `seed` picks an independent curve.
inline double FractalNoise(double t, int octaves, double persistence, uint32_t seed) {
    const auto gradient = [seed](int64_t lattice) {
        auto h = static_cast<uint32_t>(lattice) * 0x9E3779B1U ^ (seed * 0x85EBCA77U + 0x27D4EB2FU);
        h ^= h >> 15;
        h *= 0x2C1B3C6DU;
        h ^= h >> 12;
        h *= 0x297A2D39U;
        h ^= h >> 15;
        return static_cast<double>(h) / 2147483647.5 - 1.0;
    };
    const auto gradientNoise = [&](double x) {
        const double cell = std::floor(x);
        const double f = x - cell;
        const auto i = static_cast<int64_t>(cell);
        const double fade = f * f * f * (f * (f * 6 - 15) + 10);
        const double left = gradient(i) * f;
        const double right = gradient(i + 1) * (f - 1);
        // A lattice gradient of 1 reaches at most 0.5 between lattice points.
        return 2 * (left + (right - left) * fade);
    };
    double sum = 0;
    double amplitude = 1;
    double norm = 0;
    double frequency = 1;
    for (int octave = 0; octave < std::clamp(octaves, 1, 16); ++octave) {
        sum += amplitude * gradientNoise(t * frequency + octave * 17.31);
        norm += amplitude;
        amplitude *= persistence;
        frequency *= 2;
    }
    return sum / norm;
}

/// Shakes the picture by smooth random shifts and turns, zoomed in just enough that no border shows.
struct SettingsEffectCameraShake : SettingsOf<SettingsEffectCameraShake> {
    static inline const std::string CLASS_ID = "EffectCameraShake";

    double shiftX = 0.3;
    double shiftY = 0.3;
    double rotation = 0.2;
    double speed = 0.5;
    double noiseParameter = 0.8;
    float strength = 1;

    double GetNoizeX(double time, int octaves, double persistence) const {
        return FractalNoise(time, octaves, persistence, 1);
    }
    double GetNoizeY(double time, int octaves, double persistence) const {
        return FractalNoise(time, octaves, persistence, 2);
    }
    double GetNoizeR(double time, int octaves, double persistence) const {
        return FractalNoise(time, octaves, persistence, 3);
    }

    bool IsEmpty() const override { return strength == 0 || (shiftX == 0 && shiftY == 0 && rotation == 0); }
    static auto Fields() {
        using S = SettingsEffectCameraShake;
        return std::tuple{
            Field{"shiftX", &S::shiftX, {0, 2}, "sideways shake; 1 moves by up to a tenth of the width"},
            Field{"shiftY",
                  &S::shiftY,
                  {0, 2},
                  "up and down shake; 1 moves by up to a tenth of the height times the height over the width"},
            Field{"rotation", &S::rotation, {0, 2}, "turning shake; 1 turns by up to 18 degrees"},
            Field{"speed", &S::speed, {0, 10}, "how fast the camera shakes"},
            Field{"noiseParameter",
                  &S::noiseParameter,
                  {0, 2},
                  "roughness: 0 gives a slow sway, 2 adds fast jitter to it"},
            Field{"strength", &S::strength, {0, 1}, "common factor of the three shakes; 0 holds the camera still"}};
    }
};

/// Looks around inside a 360-degree equirectangular picture with a perspective camera.
struct SettingsEffect360Cylindrical : SettingsOf<SettingsEffect360Cylindrical> {
    static inline const std::string CLASS_ID = "Effect360Cylindrical";

    bool enabled = true;
    double yaw = 1;
    double pitch = 0;
    double zoom = 0;

    bool IsEmpty() const override { return !enabled; }
    static auto Fields() {
        using S = SettingsEffect360Cylindrical;
        return std::tuple{
            Field{"enabled", &S::enabled, "false shows the picture flat, as it is"},
            Field{"yaw",
                  &S::yaw,
                  {-1, 1},
                  "turn to the left or right: 1 and -1 look at the middle of the picture, 0 at its left and right "
                  "edges, 0.5 a quarter turn to the left and -0.5 one to the right"},
            Field{"pitch", &S::pitch, {-1, 1}, "look up (1, at the top edge) or down (-1, at the bottom edge)"},
            Field{"zoom",
                  &S::zoom,
                  {-1.2, 1.2},
                  "move the camera forward from the centre (positive) or back; 1.2 nears the sphere"}};
    }
};

}  // namespace Kelpin::Proc
