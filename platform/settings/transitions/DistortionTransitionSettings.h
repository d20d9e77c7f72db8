#pragma once
// Settings of the transitions that deform the outgoing picture while they uncover the incoming one.

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// A circle of the incoming picture that grows from a corner or the centre and draws the outgoing
/// picture into it.
struct SettingsTransitionLens : SettingsOf<SettingsTransitionLens> {
    static inline const std::string CLASS_ID = "TransitionLens";
    enum class Type : int32_t { FromTopLeft = 0, FromBottomLeft = 1, FromCenter = 2 };

    Type type = Type::FromCenter;

    Type GetType() const { return type; }

    static auto Fields() {
        return std::tuple{
            Field{"type", &SettingsTransitionLens::type, "where the circle of the incoming picture grows from"}};
    }
};

constexpr std::array kLensTypeNames{EnumName{SettingsTransitionLens::Type::FromTopLeft, "fromTopLeft"},
                                    EnumName{SettingsTransitionLens::Type::FromBottomLeft, "fromBottomLeft"},
                                    EnumName{SettingsTransitionLens::Type::FromCenter, "fromCenter"}};
constexpr auto EnumNames(SettingsTransitionLens::Type /*unused*/) {
    return std::span(kLensTypeNames);
}

/// The same growing circle, with the outgoing picture swirled about its rim.
struct SettingsTransitionSpiral : SettingsOf<SettingsTransitionSpiral> {
    static inline const std::string CLASS_ID = "TransitionSpiral";
    enum class Type : int32_t { FromTopLeft = 0, FromBottomRight = 1, FromCenter = 2 };

    Type type = Type::FromCenter;

    Type GetType() const { return type; }

    static auto Fields() {
        return std::tuple{Field{"type", &SettingsTransitionSpiral::type,
                                "where the swirling circle of the incoming picture grows from"}};
    }
};

constexpr std::array kSpiralTypeNames{EnumName{SettingsTransitionSpiral::Type::FromTopLeft, "fromTopLeft"},
                                      EnumName{SettingsTransitionSpiral::Type::FromBottomRight, "fromBottomRight"},
                                      EnumName{SettingsTransitionSpiral::Type::FromCenter, "fromCenter"}};
constexpr auto EnumNames(SettingsTransitionSpiral::Type /*unused*/) {
    return std::span(kSpiralTypeNames);
}

/// The picture turns over like a twisted ribbon; the type names the way the twist travels, with
/// the incoming picture behind it.
struct SettingsTransitionTwist : SettingsOf<SettingsTransitionTwist> {
    static inline const std::string CLASS_ID = "TransitionTwist";
    enum class Type : int32_t {
        Down = 0,
        Left = 1,
        DownLeft = 2,
        UpLeft = 3,
        Right = 4,
        DownRight = 5,
        UpRight = 6,
        Up = 7,
    };

    Type type = Type::Right;

    Type GetType() const { return type; }

    static auto Fields() {
        return std::tuple{Field{"type", &SettingsTransitionTwist::type,
                                "the way the twist travels across the frame, leaving the incoming picture behind"}};
    }
};

constexpr std::array kTwistTypeNames{EnumName{SettingsTransitionTwist::Type::Down, "down"},
                                     EnumName{SettingsTransitionTwist::Type::Left, "left"},
                                     EnumName{SettingsTransitionTwist::Type::DownLeft, "downLeft"},
                                     EnumName{SettingsTransitionTwist::Type::UpLeft, "upLeft"},
                                     EnumName{SettingsTransitionTwist::Type::Right, "right"},
                                     EnumName{SettingsTransitionTwist::Type::DownRight, "downRight"},
                                     EnumName{SettingsTransitionTwist::Type::UpRight, "upRight"},
                                     EnumName{SettingsTransitionTwist::Type::Up, "up"}};
constexpr auto EnumNames(SettingsTransitionTwist::Type /*unused*/) {
    return std::span(kTwistTypeNames);
}

}  // namespace Kelpin::Proc
