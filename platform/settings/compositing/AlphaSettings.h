#pragma once
// Settings of the effects that make, scale or combine alpha.

#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// Fades alpha in over the first half of the clip and out over the second.
struct SettingsEffectAlphaChannelModifier : SettingsOf<SettingsEffectAlphaChannelModifier> {
    static inline const std::string CLASS_ID = "EffectAlphaChannelModifier";

    double powerScale = 1;
    double additionalMultiplier = 2;

    double GetPowerScale() const { return powerScale; }
    double GetAdditionalMultiplier() const { return additionalMultiplier; }

    static auto Fields() {
        using S = SettingsEffectAlphaChannelModifier;
        return std::tuple{
            Field{"powerScale",
                  &S::powerScale,
                  {0, 16},
                  "shape of the fade: 1 is linear, above 1 stays transparent longer, 0 keeps alpha constant"},
            Field{"additionalMultiplier",
                  &S::additionalMultiplier,
                  {0, 16},
                  "alpha at mid-clip before the cap at 1: 2 makes the picture opaque from a quarter to three "
                  "quarters of the clip"}};
    }
};

/// Fades the picture by the progress: alpha where the output has alpha, else the colour to black.
struct SettingsEffectVideoAlphaEnvelope : SettingsOf<SettingsEffectVideoAlphaEnvelope> {
    static inline const std::string CLASS_ID = "EffectVideoAlphaEnvelope";
    static auto Fields() { return std::tuple{}; }
};

/// Keeps the first picture's colour and multiplies its alpha by the brightness of the second.
struct SettingsEffectAlphaInserter : SettingsOf<SettingsEffectAlphaInserter> {
    static inline const std::string CLASS_ID = "EffectAlphaInserter";
    static auto Fields() { return std::tuple{}; }
};

/// Takes exactly three pictures and mixes the first and the second channel by channel by the
/// colour of the third: black shows the first, white the second.
struct SettingsEffectMaskedMix : SettingsOf<SettingsEffectMaskedMix> {
    static inline const std::string CLASS_ID = "EffectMaskedMix";
    static auto Fields() { return std::tuple{}; }
};

/// Multiplies alpha by a constant.
struct SettingsEffectOpacity : SettingsOf<SettingsEffectOpacity> {
    static inline const std::string CLASS_ID = "EffectOpacity";

    double opacity = 1;

    static auto Fields() {
        return std::tuple{
            Field{"opacity", &SettingsEffectOpacity::opacity, {0, 1}, "1 keeps the picture, 0 makes it transparent"}};
    }
};

}  // namespace Kelpin::Proc
