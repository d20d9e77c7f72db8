#pragma once
// Settings of the transitions that mix the two pictures in one draw.

#include <array>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// A dissolve from the first picture to the second.
struct SettingsTransitionCrossfade : SettingsOf<SettingsTransitionCrossfade> {
    static inline const std::string CLASS_ID = "TransitionCrossfade";
    static auto Fields() { return std::tuple{}; }
};

/// Both pictures drift and zoom while they dissolve inside a window around the middle.
struct SettingsTransitionKenBurns : SettingsOf<SettingsTransitionKenBurns> {
    static inline const std::string CLASS_ID = "TransitionKenBurns";
    /// The (x, y) offsets of the picture corners at texture (0, 0), (1, 0), (1, 1), (0, 1), in clip units.
    using DirMat = std::array<float, 8>;

    float fade = 0.5F;
    DirMat direction{-1, -1, 1, -1, 1, 1, -1, 1};
    float zoom = 0.15F;

    float GetFade() const { return fade; }
    const DirMat& GetDirection() const { return direction; }
    float GetZoom() const { return zoom; }

    static auto Fields() {
        using S = SettingsTransitionKenBurns;
        return std::tuple{
            Field{"fade", &S::fade, {0, 1}, "width of the dissolve around the middle: 0 cuts, 1 dissolves throughout"},
            Field{"direction",
                  &S::direction,
                  {-4, 4},
                  "x, y offsets of the top-left, top-right, bottom-right and bottom-left corners; outward offsets zoom "
                  "in"},
            Field{"zoom", &S::zoom, {0, 1}, "how far the corners move: 0 keeps both pictures still"}};
    }
};

/// The second picture flashes in, brightest half way.
struct SettingsTransitionFlash : SettingsOf<SettingsTransitionFlash> {
    static inline const std::string CLASS_ID = "TransitionFlash";
    static auto Fields() { return std::tuple{}; }
};

/// A dip from the first picture through a colour to the second.
struct SettingsTransitionThroughColor : SettingsOf<SettingsTransitionThroughColor> {
    static inline const std::string CLASS_ID = "TransitionThroughColor";

    float keyColorR = 0;
    float keyColorG = 0;
    float keyColorB = 0;
    float keyColorA = 1;

    float GetKeyColorR() const { return keyColorR; }
    float GetKeyColorG() const { return keyColorG; }
    float GetKeyColorB() const { return keyColorB; }
    float GetKeyColorA() const { return keyColorA; }

    static auto Fields() {
        using S = SettingsTransitionThroughColor;
        return std::tuple{Field{"keyColorR", &S::keyColorR, {0, 1}, "red of the colour shown half way"},
                          Field{"keyColorG", &S::keyColorG, {0, 1}, "green of the colour shown half way"},
                          Field{"keyColorB", &S::keyColorB, {0, 1}, "blue of the colour shown half way"},
                          Field{"keyColorA", &S::keyColorA, {0, 1}, "opacity of the colour shown half way"}};
    }
};

/// A dissolve in which one or both pictures are magnified.
struct SettingsTransitionZoom : SettingsOf<SettingsTransitionZoom> {
    static inline const std::string CLASS_ID = "TransitionZoom";
    enum class Type : int32_t { ZoomOutgoing = 0, ZoomIncoming = 1, ZoomBoth = 2, Dissolve = 3 };

    Type type = Type::ZoomBoth;

    Type GetType() const { return type; }

    static auto Fields() {
        return std::tuple{
            Field{"type", &SettingsTransitionZoom::type,
                  "which picture is magnified: the outgoing one grows away, the incoming one shrinks into "
                  "place, both, or neither"}};
    }
};

constexpr std::array kZoomTypeNames{EnumName{SettingsTransitionZoom::Type::ZoomOutgoing, "zoomOutgoing"},
                                    EnumName{SettingsTransitionZoom::Type::ZoomIncoming, "zoomIncoming"},
                                    EnumName{SettingsTransitionZoom::Type::ZoomBoth, "zoomBoth"},
                                    EnumName{SettingsTransitionZoom::Type::Dissolve, "dissolve"}};
constexpr auto EnumNames(SettingsTransitionZoom::Type /*unused*/) {
    return std::span(kZoomTypeNames);
}

}  // namespace Kelpin::Proc
