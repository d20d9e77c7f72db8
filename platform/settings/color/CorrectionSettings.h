/*
 * Holds the parameters of three colour corrections and tells for each whether its values leave the
 * picture as it is. Fields() exposes the members by key, and Field::Read checks them against their
 * ranges; C++ code that sets members directly can go beyond those. Each IsEmpty() compares exactly
 * with the neutral values, which are also the member defaults, so a default and its comparison
 * have to change together.
 */
#pragma once
// Settings of the general colour corrections: colour balance, colour correction, channel mixer.

#include <array>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// Contrast, brightness, saturation, gamma and hue, worked on brightness and colour difference.
struct SettingsEffectColorBalance : SettingsOf<SettingsEffectColorBalance> {
    static inline const std::string CLASS_ID = "EffectColorBalance";

    // Contrast, brightness and saturation are kept in percent with 0 as neutral, whereas the
    // gammas are plain factors with 1 as neutral. The GetFF methods turn the percentages into
    // factors and offsets.
    double contrast = 0;
    double brightness = 0;
    double saturation = 0;
    double gamma = 1;
    double gammaRed = 1;
    double gammaGreen = 1;
    double gammaBlue = 1;
    double gammaWeight = 1;
    int32_t hue = 0;

    static constexpr double kPercent = 100;

    /// The contrast factor: 0 flattens the picture to one brightness, 1 keeps it, 2 doubles it.
    double GetFFContrast() const { return 1 + contrast / kPercent; }
    // An offset rather than a factor, so nothing is added to 1: 25 gives 0.25 and 0 gives 0.
    double GetFFBrightness() const { return brightness / kPercent; }
    // Percent around a neutral factor of 1: -100 gives 0, 0 gives 1 and 200 gives 3.
    double GetFFSaturation() const { return 1 + saturation / kPercent; }
    double GetFFGamma() const { return gamma; }
    double GetFFGammaGreen() const { return gammaGreen; }
    double GetFFGammaBlue() const { return gammaBlue; }
    double GetFFGammaRed() const { return gammaRed; }
    double GetFFGammaWeight() const { return gammaWeight; }

    bool IsEmpty() const override {
        // A weight of 0 applies none of the curves, so the four gammas then don't matter, whatever
        // they hold.
        const bool gammaNeutral =
            gammaWeight == 0 || (gamma == 1 && gammaRed == 1 && gammaGreen == 1 && gammaBlue == 1);
        // The remainder makes whole turns neutral too: 720 set from C++ code leaves 0, as does
        // -360. Values read from a property stay within -180 to 180, where only 0 qualifies.
        return contrast == 0 && brightness == 0 && saturation == 0 && gammaNeutral && hue % 360 == 0;
    }
    static auto Fields() {
        using S = SettingsEffectColorBalance;
        return std::tuple{
            Field{"contrast", &S::contrast, {-100, 100}, "percent: -100 flattens the picture, 100 doubles contrast"},
            Field{"brightness", &S::brightness, {-100, 100}, "percent of the full range added to brightness"},
            Field{"saturation", &S::saturation, {-100, 200}, "percent: -100 gives grey, 200 triples the colour"},
            Field{"gamma", &S::gamma, {0.1, 10}, "brightness gamma: above 1 lightens the midtones"},
            Field{"gammaRed",
                  &S::gammaRed,
                  {0.1, 10},
                  "above the green gamma bends the red difference towards red, below towards cyan"},
            Field{"gammaGreen",
                  &S::gammaGreen,
                  {0.1, 10},
                  "multiplies the brightness gamma, so that above 1 it lightens the midtones, and is the base the red "
                  "and blue gammas bend from: above them it turns the picture towards green"},
            Field{"gammaBlue",
                  &S::gammaBlue,
                  {0.1, 10},
                  "above the green gamma bends the blue difference towards blue, below towards yellow"},
            Field{"gammaWeight", &S::gammaWeight, {0, 1}, "how much of the gamma curves is applied"},
            Field{"hue", &S::hue, {-180, 180}, "degrees by which every hue turns: 120 takes red to green"}};
    }
};

/// Exposure, brightness and contrast on red, green and blue, then hue and saturation.
struct SettingsEffectColorCorrection : SettingsOf<SettingsEffectColorCorrection> {
    static inline const std::string CLASS_ID = "EffectColorCorrection";

    float exposure = 0;
    float brightness = 0;
    float contrast = 0;
    float hue = 0;
    // A direct factor with 1 as neutral, unlike the percentage around 0 in the colour balance.
    float saturation = 1;

    bool IsEmpty() const override {
        // Hue is compared with 0 alone, so a full turn of 1 doesn't count as empty.
        return exposure == 0 && brightness == 0 && contrast == 0 && hue == 0 && saturation == 1;
    }
    static auto Fields() {
        using S = SettingsEffectColorCorrection;
        return std::tuple{
            Field{"exposure", &S::exposure, {-1, 1}, "1 moves every channel halfway to white, -1 halves it"},
            Field{"brightness", &S::brightness, {-1, 1}, "added to every channel"},
            Field{"contrast", &S::contrast, {-1, 1}, "-1 gives mid grey, 0 keeps the picture, 1 a hard threshold"},
            Field{"hue", &S::hue, {-1, 1}, "in turns: 0.5 gives the opposite hue, 1 the same again"},
            Field{"saturation", &S::saturation, {0, 4}, "factor of the colourfulness: 0 gives grey"}};
    }
};

/// Each output channel a weighted sum of red, green and blue.
struct SettingsEffectChannelMixer : SettingsOf<SettingsEffectChannelMixer> {
    static inline const std::string CLASS_ID = "EffectChannelMixer";

    // Three rows of three weights, one row for each output channel; each output takes just its own
    // input.
    static constexpr std::array<float, 9> kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<float, 9> mixer = kIdentity;

    // Compares all nine weights exactly, so a single weight of 0.999 on the diagonal makes the
    // mixer count as work.
    bool IsEmpty() const override { return mixer == kIdentity; }
    static auto Fields() {
        // The range holds for each weight, and a list with other than nine numbers is refused. For
        // example, 0, 1, 0, 1, 0, 0, 0, 0, 1 swaps red and green.
        return std::tuple{Field{"mixer",
                                &SettingsEffectChannelMixer::mixer,
                                {-2, 2},
                                "nine weights, row by row: red, green and blue in the red output, then in the green "
                                "output, then in the blue output"}};
    }
};

}  // namespace Kelpin::Proc
