#pragma once
// Settings of the corrections that measure the frame before they change it: contrast, colour
// stretch, saturation and white balance.

#include <array>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// Stretches brightness so that the darkest and brightest pixels reach black and white; chroma is
/// kept. The stretch of a frame starts from where the previous frame left it.
struct SettingsEffectAutoContrast : SettingsOf<SettingsEffectAutoContrast> {
    static inline const std::string CLASS_ID = "EffectAutoContrast";

    bool alphaIsDisabled = false;
    float blackSaturatedPixels = 0.5F;
    float whiteSaturatedPixels = 0.5F;

    bool GetAlphaIsDisabled() const { return alphaIsDisabled; }
    float GetBlackSaturatedPixels() const { return blackSaturatedPixels; }
    float GetWhiteSaturatedPixels() const { return whiteSaturatedPixels; }

    // Refused thresholds pass the frame on, but opaque where alpha is disabled.
    bool IsEmpty() const override { return !alphaIsDisabled && blackSaturatedPixels + whiteSaturatedPixels > 100.0F; }
    static auto Fields() {
        using S = SettingsEffectAutoContrast;
        return std::tuple{
            Field{"alphaIsDisabled", &S::alphaIsDisabled, "true makes the result opaque"},
            Field{"blackSaturatedPixels",
                  &S::blackSaturatedPixels,
                  {0, 100},
                  "percentage of the pixels that may end up pure black; together with the white share at most "
                  "100, else the frame passes unchanged (opaque when alpha is disabled)"},
            Field{"whiteSaturatedPixels",
                  &S::whiteSaturatedPixels,
                  {0, 100},
                  "percentage of the pixels that may end up pure white"}};
    }
};

/// Stretches red, green and blue each between its own darkest and brightest pixels, which also
/// takes out a colour cast. Every frame is measured afresh.
struct SettingsEffectMagicEnhance2 : SettingsOf<SettingsEffectMagicEnhance2> {
    static inline const std::string CLASS_ID = "EffectMagicEnhance2";

    float blackSaturatedPixels = 0.5F;
    float whiteSaturatedPixels = 0.5F;

    float GetBlackSaturatedPixels() const { return blackSaturatedPixels; }
    float GetWhiteSaturatedPixels() const { return whiteSaturatedPixels; }

    bool IsEmpty() const override { return blackSaturatedPixels + whiteSaturatedPixels > 100.0F; }
    static auto Fields() {
        using S = SettingsEffectMagicEnhance2;
        return std::tuple{Field{"blackSaturatedPixels",
                                &S::blackSaturatedPixels,
                                {0, 100},
                                "percentage of the pixels whose channels may end up at 0; together with the white "
                                "share at most 100, else the frame passes unchanged"},
                          Field{"whiteSaturatedPixels",
                                &S::whiteSaturatedPixels,
                                {0, 100},
                                "percentage of the pixels whose channels may end up at full strength"}};
    }
};

/// Scales the colourfulness of every pixel, keeping its brightness and hue.
struct SettingsEffectSaturation : SettingsOf<SettingsEffectSaturation> {
    static inline const std::string CLASS_ID = "EffectSaturation";

    /// The value that asks for an amount measured from the frame.
    static constexpr double kAutomatic = 1.0;

    double saturation = kAutomatic;
    bool alphaIsDisabled = false;

    static auto Fields() {
        using S = SettingsEffectSaturation;
        return std::tuple{
            Field{"saturation",
                  &S::saturation,
                  {0, 4},
                  "factor on colourfulness: 0 gives grey, 2 doubles it; exactly 1 measures the frame and lifts a "
                  "dull one, leaving a colourful one as it is"},
            Field{"alphaIsDisabled", &S::alphaIsDisabled, "true makes the result opaque"}};
    }
};

/// How the white balance adapts colours: in which responses the reference is scaled to grey.
enum class ScalingMethod : int32_t { Bradford = 0, VonKries = 1, XYZScaling = 2 };
constexpr std::array kScalingMethodNames{EnumName{ScalingMethod::Bradford, "bradford"},
                                         EnumName{ScalingMethod::VonKries, "vonKries"},
                                         EnumName{ScalingMethod::XYZScaling, "xyzScaling"}};
constexpr auto EnumNames(ScalingMethod /*unused*/) {
    return std::span(kScalingMethodNames);
}

/// Turns a reference colour, given or measured as the frame's average, into neutral grey, and
/// every other colour with it.
struct SettingsEffectAutoWhiteBalance : SettingsOf<SettingsEffectAutoWhiteBalance> {
    static inline const std::string CLASS_ID = "EffectAutoWhiteBalance";

    using ScalingMethod = Proc::ScalingMethod;
    /// The colour that asks for the frame's average to be measured.
    static constexpr Color kMeasure{0, 0, 0, 255};

    Color color = kMeasure;
    ScalingMethod scalingMethod = ScalingMethod::Bradford;

    static auto Fields() {
        using S = SettingsEffectAutoWhiteBalance;
        return std::tuple{
            Field{"color", &S::color,
                  "the colour of something that should look grey, such as a white wall; \"#000000ff\" uses the "
                  "frame's average colour instead"},
            Field{"scalingMethod", &S::scalingMethod,
                  "how colours follow the reference: \"bradford\" and \"vonKries\" adapt like the eye, "
                  "\"xyzScaling\" scales the raw colour values"}};
    }
};

}  // namespace Kelpin::Proc
