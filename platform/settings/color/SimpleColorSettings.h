/*
 * Describes the values of eight effects that change a pixel's colour. Fields() pairs the members
 * with names, ranges and help texts, and IsEmpty(), where a struct overrides it, recognises the
 * values that leave the picture as it is. For some effects that is an intensity or strength of 0,
 * for others it is shifts or channel amounts of 0. The retro presets also have a table of text
 * names, which EnumNames() hands out according to the enum's type.
 */
#pragma once
// Settings of the per-pixel colour effects.

#include <string>
#include <tuple>
#include <utility>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// Inverts red, green and blue; alpha is kept.
struct SettingsEffectInvert : SettingsOf<SettingsEffectInvert> {
    static inline const std::string CLASS_ID = "EffectInvert";

    float intensity = 1;

    // The default intensity is 1, so default settings do change the picture.
    bool IsEmpty() const override { return intensity == 0; }
    static auto Fields() {
        return std::tuple{Field{"intensity",
                                &SettingsEffectInvert::intensity,
                                {0, 1},
                                "1 gives the negative, 0 the input, 0.5 folds every channel around the middle"}};
    }
};

/// Quantises brightness to a few levels, scaling the colour with it.
struct SettingsEffectPosterize : SettingsOf<SettingsEffectPosterize> {
    static inline const std::string CLASS_ID = "EffectPosterize";

    // Counts steps, not levels: 6 gives seven levels, and 1 leaves just black and white.
    int32_t levels = 6;
    float intensity = 1;

    // levels of 0 is not treated as empty, because it turns the picture black rather than leaving
    // it alone.
    bool IsEmpty() const override { return intensity == 0; }
    static auto Fields() {
        using S = SettingsEffectPosterize;
        return std::tuple{Field{"levels",
                                &S::levels,
                                {0, 255},
                                "brightness steps above black: n gives n + 1 levels from black to white, 0 black"},
                          Field{"intensity", &S::intensity, {0, 1}, "1 gives the full posterisation, 0 the input"}};
    }
};

// The numbers are fixed explicitly, so presets can be reordered in the source without changing
// their values. A new preset also needs an entry in the name table below.
enum class RetroPreset : int32_t { Retro = 0, Seventies = 1, Grayscale = 2, Sepia = 3 };
constexpr std::array kRetroPresetNames{
    EnumName{RetroPreset::Retro, "retro"}, EnumName{RetroPreset::Seventies, "seventies"},
    EnumName{RetroPreset::Grayscale, "grayscale"}, EnumName{RetroPreset::Sepia, "sepia"}};
// The argument's value is ignored; its type alone selects this overload, which lets generic code
// find the names of an enum. The span refers to a namespace-level array, so it stays valid after
// the return.
constexpr auto EnumNames(RetroPreset /*unused*/) {
    return std::span(kRetroPresetNames);
}

/// Old-film colour looks: two faded colour casts, grey and sepia.
struct SettingsEffectRetroColors : SettingsOf<SettingsEffectRetroColors> {
    static inline const std::string CLASS_ID = "EffectRetroColors";

    RetroPreset presetType = RetroPreset::Retro;
    float intensity = 1;

    // No preset stands for "unchanged", not even the one numbered 0, so presetType plays no part
    // here.
    bool IsEmpty() const override { return intensity == 0; }
    static auto Fields() {
        using S = SettingsEffectRetroColors;
        return std::tuple{
            Field{"presetType", &S::presetType, "the look: a warm faded cast, a seventies cast, grey or sepia"},
            Field{"intensity", &S::intensity, {0, 1}, "1 gives the look alone, 0 the input"}};
    }
};

/// Pulls every channel towards a steep sine curve: dark parts darker, bright parts brighter.
struct SettingsEffectColorMixBurn : SettingsOf<SettingsEffectColorMixBurn> {
    static inline const std::string CLASS_ID = "EffectColorMixBurn";

    double strength = 0.5;

    // strength does the work that intensity does elsewhere: it sets how much of the curve is mixed
    // in, so 0 is the input itself.
    bool IsEmpty() const override { return strength == 0; }
    static auto Fields() {
        return std::tuple{Field{
            "strength", &SettingsEffectColorMixBurn::strength, {0, 1}, "1 gives the burn curve alone, 0 the input"}};
    }
};

/// Inverts each channel by its own amount.
struct SettingsEffectColorMixExchange : SettingsOf<SettingsEffectColorMixExchange> {
    static inline const std::string CLASS_ID = "EffectColorMixExchange";

    // The channels are amounts, not a colour to be shown: the default inverts red fully, green by
    // 96/255, about 0.38, and leaves blue alone.
    Color exchangeColor{255, 96, 0, 255};

    Color GetExchangeColor() const { return exchangeColor; }
    // Alpha is skipped because the effect does not use it: {0, 0, 0, 255} is as empty as {0, 0, 0,
    // 0}.
    bool IsEmpty() const override { return exchangeColor.r == 0 && exchangeColor.g == 0 && exchangeColor.b == 0; }
    static auto Fields() {
        return std::tuple{Field{"exchangeColor", &SettingsEffectColorMixExchange::exchangeColor,
                                "per channel how far it is inverted: 00 keeps it, ff inverts it; alpha is not used"}};
    }
};

/// Replaces the pixels brighter than a threshold by a tinted field.
struct SettingsEffectColorMixField : SettingsOf<SettingsEffectColorMixField> {
    static inline const std::string CLASS_ID = "EffectColorMixField";

    double threshold = 0.55;
    double contrast = 0.5;
    Color filler{255, 200, 64, 255};

    static auto Fields() {
        using S = SettingsEffectColorMixField;
        // The two numbers carry a range, while a colour field such as filler is given without one.
        return std::tuple{Field{"threshold", &S::threshold, {0, 1}, "brightness above which a pixel is replaced"},
                          Field{"contrast", &S::contrast, {0, 1}, "brightness of the field: 0.5 follows the picture"},
                          Field{"filler", &S::filler, "tint of the field; alpha is not used"}};
    }
};

/// Moves the black and white points of brightness inside the video range.
struct SettingsEffectShiftLuma : SettingsOf<SettingsEffectShiftLuma> {
    static inline const std::string CLASS_ID = "EffectShiftLuma";

    // The sign chooses which side is moved, not just the direction: a positive black shift works
    // on the output and a negative one on the input. For whiteShift it is the other way round.
    float blackShift = 0;
    float whiteShift = 0;

    // Both must be 0. The shifts act on different ends of the scale, so opposite values do not
    // cancel out.
    bool IsEmpty() const override { return blackShift == 0 && whiteShift == 0; }
    static auto Fields() {
        using S = SettingsEffectShiftLuma;
        return std::tuple{Field{"blackShift",
                                &S::blackShift,
                                {-1, 1},
                                "above 0 lifts the output black, below 0 crushes the input black"},
                          Field{"whiteShift",
                                &S::whiteShift,
                                {-1, 1},
                                "above 0 raises the input white to full, below 0 dims the output white"}};
    }
};

/// Shifts the two colour-difference components.
struct SettingsEffectShiftUV : SettingsOf<SettingsEffectShiftUV> {
    static inline const std::string CLASS_ID = "EffectShiftUV";

    // 0 is neutral for both shifts. They are whole code values and not fractions, so 1 is the
    // smallest step.
    int32_t shiftU = 0;
    int32_t shiftV = 0;

    /// The U and V shifts in 8-bit code values.
    std::pair<int, int> CalculateShift() const { return {shiftU, shiftV}; }
    bool IsEmpty() const override { return shiftU == 0 && shiftV == 0; }
    static auto Fields() {
        using S = SettingsEffectShiftUV;
        return std::tuple{
            Field{"shiftU", &S::shiftU, {-128, 128}, "blue difference shift in 8-bit steps: above 0 bluer"},
            Field{"shiftV", &S::shiftV, {-128, 128}, "red difference shift in 8-bit steps: above 0 redder"}};
    }
};

}  // namespace Kelpin::Proc
