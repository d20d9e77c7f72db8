#pragma once
// Settings of the transitions that smear their movement through an accumulating motion blur: the
// motion spin, the rage zoom and the parallax.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// The outgoing picture spins away and the incoming one spins in upright, with a motion blur that
/// builds up towards the middle.
struct SettingsTransitionMotionSpin : SettingsOf<SettingsTransitionMotionSpin> {
    static inline const std::string CLASS_ID = "TransitionMotionSpin";
    enum class Direction : int32_t { CounterClockwise = 0, Clockwise = 1 };

    double maxMotionBlurScale = 0.8;
    Direction direction = Direction::CounterClockwise;

    double GetMaxMotionBlurScale() const { return maxMotionBlurScale; }
    Direction GetDirection() const { return direction; }

    static auto Fields() {
        using S = SettingsTransitionMotionSpin;
        return std::tuple{Field{"maxMotionBlurScale",
                                &S::maxMotionBlurScale,
                                {0, 0.95},
                                "weight of the trail half way, none at the ends; 0 spins sharp"},
                          Field{"direction", &S::direction, "the way the pictures turn as the viewer sees them"}};
    }
};

constexpr std::array kMotionSpinDirectionNames{
    EnumName{SettingsTransitionMotionSpin::Direction::CounterClockwise, "counterClockwise"},
    EnumName{SettingsTransitionMotionSpin::Direction::Clockwise, "clockwise"}};
constexpr auto EnumNames(SettingsTransitionMotionSpin::Direction /*unused*/) {
    return std::span(kMotionSpinDirectionNames);
}

/// A fast zoom into (or out of) the outgoing picture with a motion blur, cut to the incoming
/// picture half way.
struct SettingsTransitionRageZoom : SettingsOf<SettingsTransitionRageZoom> {
    static inline const std::string CLASS_ID = "TransitionRageZoom";
    enum class Type : int32_t { ZoomIn = 0, ZoomOut = 1 };

    Type type = Type::ZoomIn;

    Type GetType() const { return type; }

    static auto Fields() {
        return std::tuple{Field{"type", &SettingsTransitionRageZoom::type,
                                "zoomIn dives into the middle of the outgoing picture; zoomOut shrinks it into "
                                "mirrored copies of itself"}};
    }
};

constexpr std::array kRageZoomTypeNames{EnumName{SettingsTransitionRageZoom::Type::ZoomIn, "zoomIn"},
                                        EnumName{SettingsTransitionRageZoom::Type::ZoomOut, "zoomOut"}};
constexpr auto EnumNames(SettingsTransitionRageZoom::Type /*unused*/) {
    return std::span(kRageZoomTypeNames);
}

/// The upper, middle and lower thirds of the picture slide at speeds of their own, bent by a lens
/// and blurred by their motion, out of the outgoing picture and into the incoming one.
struct SettingsTransitionParallax : SettingsOf<SettingsTransitionParallax> {
    static inline const std::string CLASS_ID = "TransitionParallax";
    using Speeds = std::array<double, 3>;
    using Crops = std::array<bool, 2>;

    Speeds speed{-0.4, 0.2, 0.4};
    Crops crop{true, true};
    double maxLensZoom = 0.3;
    double maxLensDistortion = 0.3;
    double maxMotionBlurScale = 0.7;

    const Speeds& GetSpeed() const { return speed; }
    const Crops& GetCrop() const { return crop; }
    double GetMaxLensZoom() const { return maxLensZoom; }
    double GetMaxLensDistortion() const { return maxLensDistortion; }
    double GetMaxMotionBlurScale() const { return maxMotionBlurScale; }

    static auto Fields() {
        using S = SettingsTransitionParallax;
        return std::tuple{
            Field{"speed",
                  &S::speed,
                  {-2, 2},
                  "speeds of the upper, middle and lower thirds: half way each has slid by half its speed, in "
                  "frame heights; positive moves a third down"},
            Field{"crop", &S::crop,
                  "whether the upper and the lower third keep to their own band instead of showing the "
                  "middle one as they slide away from it"},
            Field{"maxLensZoom", &S::maxLensZoom, {-0.5, 0.5}, "zoom of the lens half way; positive enlarges"},
            Field{"maxLensDistortion",
                  &S::maxLensDistortion,
                  {-0.5, 0.5},
                  "bend of the lens half way: positive bulges, negative pinches"},
            Field{"maxMotionBlurScale",
                  &S::maxMotionBlurScale,
                  {0, 0.95},
                  "weight of the trail half way, none at the ends; 0 slides sharp"}};
    }
};

}  // namespace Kelpin::Proc
