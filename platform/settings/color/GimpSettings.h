/*
 * Describes the adjustable values of five colour effects as plain structs. The members hold values
 * in the units a user sets, such as degrees, percent or kelvin; the getters hand them out, and
 * those of the colorize settings first scale them to fractions of 1. Fields() ties a member to its
 * text name, its range where it has one, and its help text. IsEmpty() reads the current members
 * and tells when they ask for no change. A new member therefore needs a neutral or sensible
 * default, an entry in Fields() and a decision on whether IsEmpty() must weigh it.
 */
#pragma once
// Settings of the hue-lightness filters and the linear-light filters: balance chroma, colorize,
// hue-saturation, colour temperature, shadows and highlights.

#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// Shifts red, green and blue separately in the shadows, midtones and highlights.
struct SettingsEffectGIMPBalanceChroma : SettingsOf<SettingsEffectGIMPBalanceChroma> {
    // Inline, so that the header can define the string itself and still be included from several
    // source files.
    static inline const std::string CLASS_ID = "EffectGIMPBalanceChroma";

    // The three elements are red, green and blue in that order, here and in the two arrays below.
    // Zero is the neutral value.
    std::array<int32_t, 3> shadows{0, 0, 0};
    std::array<int32_t, 3> midtones{0, 0, 0};
    std::array<int32_t, 3> highlights{0, 0, 0};
    bool preserveLuminosity = false;

    // preserveLuminosity is left out on purpose of the result: with no shift to compensate for,
    // the flag alone does not make the settings count as a change.
    bool IsEmpty() const override {
        constexpr std::array<int32_t, 3> kNone{0, 0, 0};
        // Arrays compare element by element, so one nonzero channel is enough: shadows of {0, 0,
        // 1} makes this false.
        return shadows == kNone && midtones == kNone && highlights == kNone;
    }
    static auto Fields() {
        using S = SettingsEffectGIMPBalanceChroma;
        // The member types differ (arrays and a bool), so the entries form a tuple rather than an
        // array. The bool has no range to give.
        return std::tuple{Field{"shadows",
                                &S::shadows,
                                {-100, 100},
                                "red, green and blue added to the dark parts: 100 adds 0.7 of the full range"},
                          Field{"midtones",
                                &S::midtones,
                                {-100, 100},
                                "red, green and blue added to the middle tones: 100 adds 0.7 of the full range"},
                          Field{"highlights",
                                &S::highlights,
                                {-100, 100},
                                "red, green and blue added to the bright parts: 100 adds 0.7 of the full range"},
                          Field{"preserveLuminosity", &S::preserveLuminosity, "keep every pixel's lightness"}};
    }
};

/// Gives the picture one hue and saturation, keeping its brightness.
struct SettingsEffectGIMPColorize : SettingsOf<SettingsEffectGIMPColorize> {
    static inline const std::string CLASS_ID = "EffectGIMPColorize";

    float hue = 30;
    float saturation = 45;
    float lightness = 0;
    bool useColor = false;
    Color color{112, 66, 20, 255};
    float intensity = 1;

    // Turns degrees into a fraction of a full turn: 30 gives 0.083 and 120 gives 0.333. The fmod
    // folds 360 back to 0, so both ends of the range name the same red and the result stays below
    // 1. A negative hue would keep its sign, as fmod does.
    float GetHue() const { return std::fmod(hue, 360.0F) / 360.0F; }
    float GetSaturation() const { return saturation / 100; }
    // Keeps the sign: the range of -100 to 100 becomes -1 to 1, with 0 as the neutral middle.
    float GetLightness() const { return lightness / 100; }
    // Reports the useColor switch and does not look at the colour's channels. The red, green and
    // blue getters below answer the same way whether it is set or not.
    bool IsValidRGB() const { return useColor; }
    // Dividing by a float constant keeps the fraction: the default red of 112 gives 0.439, where
    // an integer division would give 0.
    float GetRed() const { return color.r / 255.0F; }
    float GetGreen() const { return color.g / 255.0F; }
    float GetBlue() const { return color.b / 255.0F; }
    float GetIntensity() const { return intensity; }

    // Saturation 0 and lightness 0 are not neutral here, because a picture with its saturation
    // replaced by 0 turns grey. Intensity 0 is the one value tested.
    bool IsEmpty() const override { return intensity == 0; }
    static auto Fields() {
        using S = SettingsEffectGIMPColorize;
        return std::tuple{Field{"hue", &S::hue, {0, 360}, "hue in degrees: 0 red, 120 green, 240 blue"},
                          Field{"saturation", &S::saturation, {0, 100}, "saturation in percent"},
                          Field{"lightness", &S::lightness, {-100, 100}, "-100 gives black, 100 white"},
                          Field{"useColor", &S::useColor, "take hue, saturation and lightness from the colour"},
                          Field{"color", &S::color, "the colour used with useColor; alpha is not used"},
                          Field{"intensity", &S::intensity, {0, 1}, "1 gives the tint alone, 0 the input"}};
    }
};

// The numbers double as indices into the seven-element arrays of SettingsEffectGIMPHueSaturation,
// so changing a value or the order changes which element a stored list applies to. Master takes
// index 0 and the six ranges follow.
enum class HueRange : int32_t { Master = 0, Red = 1, Yellow = 2, Green = 3, Cyan = 4, Blue = 5, Magenta = 6 };

/// Changes hue, saturation and lightness for all colours and for each of six hue ranges.
struct SettingsEffectGIMPHueSaturation : SettingsOf<SettingsEffectGIMPHueSaturation> {
    static inline const std::string CLASS_ID = "EffectGIMPHueSaturation";
    using HueRange = Proc::HueRange;

    // The empty braces set all seven elements to 0, the neutral value; without them the floats
    // would start out indeterminate. The same holds for the next two arrays.
    std::array<float, 7> hue{};
    std::array<float, 7> saturation{};
    std::array<float, 7> lightness{};
    float overlap = 0;
    float intensity = 1;

    // at() checks the index, so a number cast to HueRange that lies outside 0 to 6 throws
    // std::out_of_range instead of reading past the array. A negative one becomes a huge
    // std::size_t and is caught the same way.
    float GetHue(HueRange range) const { return hue.at(static_cast<std::size_t>(range)); }
    float GetSaturation(HueRange range) const { return saturation.at(static_cast<std::size_t>(range)); }
    float GetLightness(HueRange range) const { return lightness.at(static_cast<std::size_t>(range)); }
    float GetOverlap() const { return overlap; }
    float GetIntensity() const { return intensity; }

    bool IsEmpty() const override {
        constexpr std::array<float, 7> kNone{};
        // overlap is not weighed, since blending neighbouring ranges has no effect while their
        // changes are all 0. One nonzero element in one array is enough to make the settings
        // count, provided intensity is not 0.
        return intensity == 0 || (hue == kNone && saturation == kNone && lightness == kNone);
    }
    static auto Fields() {
        using S = SettingsEffectGIMPHueSaturation;
        return std::tuple{
            Field{"hue",
                  &S::hue,
                  {-180, 180},
                  "degrees of hue turn for all colours, then for reds, yellows, greens, cyans, blues and magentas"},
            Field{"saturation",
                  &S::saturation,
                  {-100, 100},
                  "percent of saturation change, for all colours and then the six ranges"},
            Field{"lightness",
                  &S::lightness,
                  {-100, 100},
                  "percent of lightness change, for all colours and then the six ranges; a colour changes by half "
                  "the sum of the master's and its range's: the master alone at -100 halves the lightness and at 100 "
                  "takes it half way to white, both at -100 give black and both at 100 white"},
            Field{"overlap", &S::overlap, {0, 100}, "percent by which neighbouring ranges blend into each other"},
            Field{"intensity", &S::intensity, {0, 1}, "1 gives the change alone, 0 the input"}};
    }
};

/// Changes the white balance from the colour temperature a picture has to the one it should have.
struct SettingsEffectGIMPColorTemperature : SettingsOf<SettingsEffectGIMPColorTemperature> {
    static inline const std::string CLASS_ID = "EffectGIMPColorTemperature";

    // Both temperatures start equal, so default settings count as empty although intensity is 1.
    float originalTemperature = 6500;
    float intendedTemperature = 6500;
    float intensity = 1;

    float GetOriginalTemperature() const { return originalTemperature; }
    float GetIntendedTemperature() const { return intendedTemperature; }
    float GetIntensity() const { return intensity; }

    // What matters is that the two are equal, not that they are 6500: 3000 and 3000 is also no
    // change. The comparison is exact, so 6500 against 6500.5 already counts as one.
    bool IsEmpty() const override { return originalTemperature == intendedTemperature || intensity == 0; }
    static auto Fields() {
        using S = SettingsEffectGIMPColorTemperature;
        return std::tuple{
            Field{"originalTemperature",
                  &S::originalTemperature,
                  {1000, 12000},
                  "kelvin of the light the picture was taken in: lower values make it warmer. Below about 1950 K "
                  "the curve's blue stays at its floor of 0.01, where it would fall to 0 at 1900 K and "
                  "below, so lower values change only red and green"},
            Field{"intendedTemperature",
                  &S::intendedTemperature,
                  {1000, 12000},
                  "kelvin the picture should look lit by: lower values make it cooler; below about 1950 K blue "
                  "stays at its floor, as for originalTemperature"},
            Field{"intensity", &S::intensity, {0, 1}, "1 gives the full change, 0 the input"}};
    }
};

/// Lifts or darkens shadows and highlights, with colour correction and a white point.
struct SettingsEffectGIMPShadowsHightlights : SettingsOf<SettingsEffectGIMPShadowsHightlights> {
    static inline const std::string CLASS_ID = "EffectGIMPShadowsHightlights";

    // These limits are named constants so that other code can read them too. Fields() builds its
    // ranges from them, which keeps a limit in one place: change it here and the field follows.
    static constexpr std::pair<float, float> s_shadowsMinMax{-100, 100};
    static constexpr std::pair<float, float> s_highlightsMinMax{-100, 100};
    static constexpr std::pair<float, float> s_whitepointMinMax{-10, 10};
    static constexpr std::pair<float, float> s_compressMinMax{0, 100};
    static constexpr std::pair<float, float> s_shadowsColorCorrectMinMax{0, 100};
    static constexpr std::pair<float, float> s_highlightsColorCorrectMinMax{0, 100};
    static constexpr std::pair<float, float> s_intensityMinMax{0, 1};

    float shadows = 0;
    float highlights = 0;
    float whitepoint = 0;
    // This default and the two colour corrections below are not 0, yet default settings are still
    // empty, because these three only shape changes that shadows, highlights or whitepoint ask
    // for.
    float compress = 50;
    float shadowsColorCorrect = 100;
    float highlightsColorCorrect = 50;
    float intensity = 1;

    float GetShadows() const { return shadows; }
    float GetHighlights() const { return highlights; }
    float GetWhitepoint() const { return whitepoint; }
    float GetCompress() const { return compress; }
    float GetShadowsColorCorrect() const { return shadowsColorCorrect; }
    float GetHighlightsColorCorrect() const { return highlightsColorCorrect; }
    float GetIntensity() const { return intensity; }

    // All three amounts must be 0 for the second test to hold: a whitepoint of 1 alone makes the
    // settings count.
    bool IsEmpty() const override { return intensity == 0 || (shadows == 0 && highlights == 0 && whitepoint == 0); }
    static auto Fields() {
        using S = SettingsEffectGIMPShadowsHightlights;
        // Converts a pair of limits into the Range that a Field takes; the other structs write the
        // same thing as a braced pair of numbers.
        const auto range = [](std::pair<float, float> minMax) { return Range{minMax.first, minMax.second}; };
        return std::tuple{
            Field{"shadows", &S::shadows, range(s_shadowsMinMax), "above 0 lifts the shadows, below 0 darkens them"},
            Field{"highlights", &S::highlights, range(s_highlightsMinMax),
                  "below 0 darkens the highlights, above 0 brightens them"},
            Field{"whitepoint", &S::whitepoint, range(s_whitepointMinMax), "above 0 brightens the white point"},
            Field{"compress", &S::compress, range(s_compressMinMax),
                  "percent: how far the changes stay out of the middle tones"},
            Field{"shadowsColorCorrect", &S::shadowsColorCorrect, range(s_shadowsColorCorrectMinMax),
                  "percent of colourfulness that the shadows keep while they change"},
            Field{"highlightsColorCorrect", &S::highlightsColorCorrect, range(s_highlightsColorCorrectMinMax),
                  "percent of colourfulness that the highlights keep while they change"},
            Field{"intensity", &S::intensity, range(s_intensityMinMax), "1 gives the full change, 0 the input"}};
    }
};

}  // namespace Kelpin::Proc
