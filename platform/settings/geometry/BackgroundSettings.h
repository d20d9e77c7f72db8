#pragma once
// Settings of the effects that fill empty parts of the frame with a blurred, stretched copy of the
// picture: the blurred background and the vertical-video fix.

#include <array>
#include <string>
#include <tuple>

#include "conf/ColorSpace.h"
#include "proc/Settings.h"
#include "settings/geometry/GeometrySettings.h"

namespace Kelpin::Proc {

/// A frame geometry as a list: width, height, then the pixel aspect's two terms.
template <>
struct ValueTraits<Conf::FrameInfo> {
    static constexpr const char* kType = "frame";
    static constexpr int kLargestSide = 16384;
    static constexpr int kLargestAspectTerm = 65535;

    static Json Write(const Conf::FrameInfo& info) {
        return Json::array({info.width, info.height, info.aspectNumerator, info.aspectDenominator});
    }
    static std::optional<Conf::FrameInfo> Read(const Json& json) {
        const auto terms = ValueTraits<std::array<int, 4>>::Read(json);
        if (!terms) {
            return std::nullopt;
        }
        const auto [width, height, numerator, denominator] = *terms;
        const auto within = [](int value, int largest) { return value >= 1 && value <= largest; };
        if (!within(width, kLargestSide) || !within(height, kLargestSide) || !within(numerator, kLargestAspectTerm) ||
            !within(denominator, kLargestAspectTerm)) {
            return std::nullopt;
        }
        return Conf::FrameInfo{width, height, numerator, denominator};
    }
    static std::string Accepts() {
        return "a list [width, height, aspect numerator, aspect denominator] of whole numbers, sides from 1 to "
               "16384, aspect terms from 1 to 65535";
    }
    static Json Example() { return Json::array({1080, 1920, 1, 1}); }
};

/// Stretches a rectangle of the picture over the frame, blurs it, and lays the picture over it,
/// so that the blur shows wherever the picture is transparent.
struct SettingsEffectFillBlurredBackground : SettingsOf<SettingsEffectFillBlurredBackground> {
    static inline const std::string CLASS_ID = "EffectFillBlurredBackground";

    static constexpr int kMaxKernelSize = 256;

    int kernelSize = 24;
    Rectangle backgroundRect{0.2, 0.2, 0.8, 0.8};

    static auto Fields() {
        using S = SettingsEffectFillBlurredBackground;
        return std::tuple{
            Field{"kernelSize",
                  &S::kernelSize,
                  {0, kMaxKernelSize},
                  "blur deviation in pixels; 0 leaves the background sharp"},
            Field{"backgroundRect",
                  &S::backgroundRect,
                  {-1, 2},
                  "left, top, right, bottom of the part of the picture stretched over the frame behind it, in "
                  "shares of the frame; swapped edges mirror it"}};
    }
};

/// Fits the picture into a frame of another shape at its own proportions, and fills the bars with
/// the blurred, stretched strips of the picture along them.
struct SettingsEffectFixVertVideo : SettingsOf<SettingsEffectFixVertVideo> {
    static inline const std::string CLASS_ID = "EffectFixVertVideo";

    Conf::FrameInfo outputFrameInfo{1920, 1080, 1, 1};

    static auto Fields() {
        using S = SettingsEffectFixVertVideo;
        return std::tuple{Field{"outputFrameInfo", &S::outputFrameInfo,
                                "the output frame: width, height and pixel aspect, e.g. [1920, 1080, 1, 1]"}};
    }
};

}  // namespace Kelpin::Proc
