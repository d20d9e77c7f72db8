#pragma once
// Settings of the transitions that play other effects on their pictures: the blur, the fade and
// the glitch.

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// A cross-fade in which one or both pictures are out of focus.
struct SettingsTransitionBlur : SettingsOf<SettingsTransitionBlur> {
    static inline const std::string CLASS_ID = "TransitionBlur";
    enum class Direction : int32_t { FocusIncoming = 0, BlurOutgoing = 1, Both = 2 };

    Direction direction = Direction::Both;

    Direction GetDirection() const { return direction; }

    static auto Fields() {
        return std::tuple{Field{"direction", &SettingsTransitionBlur::direction,
                                "which picture is blurred: the incoming one comes into focus, the outgoing one "
                                "blurs away, or both"}};
    }
};

constexpr std::array kBlurDirectionNames{EnumName{SettingsTransitionBlur::Direction::FocusIncoming, "focusIncoming"},
                                         EnumName{SettingsTransitionBlur::Direction::BlurOutgoing, "blurOutgoing"},
                                         EnumName{SettingsTransitionBlur::Direction::Both, "both"}};
constexpr auto EnumNames(SettingsTransitionBlur::Direction /*unused*/) {
    return std::span(kBlurDirectionNames);
}

/// The outgoing picture fades to transparent, then the incoming one fades in.
struct SettingsTransitionFadeInFadeOut : SettingsOf<SettingsTransitionFadeInFadeOut> {
    static inline const std::string CLASS_ID = "TransitionFadeInFadeOut";
    static auto Fields() { return std::tuple{}; }
};

/// A change of picture disguised as a digital fault.
struct SettingsTransitionGlitch : SettingsOf<SettingsTransitionGlitch> {
    static inline const std::string CLASS_ID = "TransitionGlitch";
    enum class Type : int32_t { Pixelate = 0, GrayFlash = 1, StreamSwap = 2, TapeRoll = 3 };

    Type type = Type::StreamSwap;

    Type GetType() const { return type; }

    static auto Fields() {
        return std::tuple{Field{"type", &SettingsTransitionGlitch::type,
                                "the fault: a pixelating cross-fade, a displacement through a grey flash, a hard "
                                "swap of two broken streams, or a rolling swap through worn tape"}};
    }
};

constexpr std::array kGlitchTypeNames{EnumName{SettingsTransitionGlitch::Type::Pixelate, "pixelate"},
                                      EnumName{SettingsTransitionGlitch::Type::GrayFlash, "grayFlash"},
                                      EnumName{SettingsTransitionGlitch::Type::StreamSwap, "streamSwap"},
                                      EnumName{SettingsTransitionGlitch::Type::TapeRoll, "tapeRoll"}};
constexpr auto EnumNames(SettingsTransitionGlitch::Type /*unused*/) {
    return std::span(kGlitchTypeNames);
}

}  // namespace Kelpin::Proc
