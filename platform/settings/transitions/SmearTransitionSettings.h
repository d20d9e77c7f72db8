#pragma once
// Settings of the transitions that blur the pictures along a motion while they change.

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// Both pictures smeared along one direction while they cross-fade: the outgoing picture more and
/// more, the incoming one less and less.
struct SettingsTransitionSmear : SettingsOf<SettingsTransitionSmear> {
    static inline const std::string CLASS_ID = "TransitionSmear";
    enum class Direction : int32_t { Right = 0, Left = 1, Down = 2, Up = 3 };

    Direction direction = Direction::Right;
    float length = 0.2F;

    /// The motion matrices of the outgoing and the incoming picture at `progress`, nine floats
    /// each, row by row: a texture point (u, v, 1) times the matrix gives the smear vector there.
    void GetMatrices(float* first, float* second, float progress) const;

    static auto Fields() {
        using S = SettingsTransitionSmear;
        return std::tuple{Field{"direction", &S::direction, "the way the pictures are smeared"},
                          Field{"length", &S::length, {0, 0.5}, "longest smear, as a fraction of the frame"}};
    }
};

constexpr std::array kSmearDirectionNames{EnumName{SettingsTransitionSmear::Direction::Right, "right"},
                                          EnumName{SettingsTransitionSmear::Direction::Left, "left"},
                                          EnumName{SettingsTransitionSmear::Direction::Down, "down"},
                                          EnumName{SettingsTransitionSmear::Direction::Up, "up"}};
constexpr auto EnumNames(SettingsTransitionSmear::Direction /*unused*/) {
    return std::span(kSmearDirectionNames);
}

/// The view sweeps across mirrored copies of the outgoing picture onto the incoming one, with a
/// motion blur that peaks half way.
struct SettingsTransitionWhoosh : SettingsOf<SettingsTransitionWhoosh> {
    static inline const std::string CLASS_ID = "TransitionWhoosh";
    enum class Direction : int32_t { FromLeft = 0, FromRight = 1, FromTop = 2, FromBottom = 3 };

    Direction direction = Direction::FromRight;
    double maxMotionBlurScale = 0.6;

    Direction GetDirection() const { return direction; }
    double GetMaxMotionBlurScale() const { return maxMotionBlurScale; }

    static auto Fields() {
        using S = SettingsTransitionWhoosh;
        return std::tuple{
            Field{"direction", &S::direction, "the edge the incoming picture sweeps in from"},
            Field{"maxMotionBlurScale",
                  &S::maxMotionBlurScale,
                  {0, 2},
                  "half way the trail is this x 0.5 frame widths long (heights from the top or bottom): 0.6 "
                  "trails 0.3 of the frame, 2 a whole frame; none at the ends"}};
    }
};

constexpr std::array kWhooshDirectionNames{EnumName{SettingsTransitionWhoosh::Direction::FromLeft, "fromLeft"},
                                           EnumName{SettingsTransitionWhoosh::Direction::FromRight, "fromRight"},
                                           EnumName{SettingsTransitionWhoosh::Direction::FromTop, "fromTop"},
                                           EnumName{SettingsTransitionWhoosh::Direction::FromBottom, "fromBottom"}};
constexpr auto EnumNames(SettingsTransitionWhoosh::Direction /*unused*/) {
    return std::span(kWhooshDirectionNames);
}

/// The outgoing picture zooms with a radial blur into the incoming one, which settles from a
/// zoom of its own.
struct SettingsTransitionZoomBlur : SettingsOf<SettingsTransitionZoomBlur> {
    static inline const std::string CLASS_ID = "TransitionZoomBlur";
    /// How the outgoing picture leaves, then how the incoming one arrives.
    enum class Type : uint32_t { InOut = 0, OutIn = 1, InIn = 2, OutOut = 3 };

    Type zoomBlurType = Type::InOut;
    float zoomBlurZoom = 0.5F;
    float zoomBlurBlur = 0.6F;
    float zoomBlurPower = 2;
    float zoomBlurOverlap = 0.3F;

    static auto Fields() {
        using S = SettingsTransitionZoomBlur;
        return std::tuple{
            Field{"zoomBlurType", &S::zoomBlurType,
                  "inOut: the outgoing picture zooms in and the incoming one arrives from a zoom out; the other "
                  "types name the two zooms the same way"},
            Field{"zoomBlurZoom", &S::zoomBlurZoom, {0, 0.9}, "strength of the zoom at its fullest"},
            Field{"zoomBlurBlur", &S::zoomBlurBlur, {0, 4}, "length of the radial blur at its fullest"},
            Field{"zoomBlurPower", &S::zoomBlurPower, {0.1, 8}, "how the zoom builds up: 1 evenly, more late"},
            Field{"zoomBlurOverlap",
                  &S::zoomBlurOverlap,
                  {0, 1},
                  "share of the transition, about its middle, in which the pictures cross-fade; 0 is a cut"}};
    }
};

constexpr std::array kZoomBlurTypeNames{EnumName{SettingsTransitionZoomBlur::Type::InOut, "inOut"},
                                        EnumName{SettingsTransitionZoomBlur::Type::OutIn, "outIn"},
                                        EnumName{SettingsTransitionZoomBlur::Type::InIn, "inIn"},
                                        EnumName{SettingsTransitionZoomBlur::Type::OutOut, "outOut"}};
constexpr auto EnumNames(SettingsTransitionZoomBlur::Type /*unused*/) {
    return std::span(kZoomBlurTypeNames);
}

}  // namespace Kelpin::Proc
