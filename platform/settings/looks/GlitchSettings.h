/*
 * Holds the parameters of five separate looks, each with defaults that already show an effect. The
 * classes share no state; each one lists its members with their ranges in Fields and tells through
 * IsEmpty whether there is anything to draw. That test differs: the compressed-stream and tape
 * looks have switches that keep them active at intensity 0, while the other three go by intensity
 * alone. The setters store what they are given, so the ranges stand only in Fields.
 */
#pragma once
// Settings of the looks of damaged or old video: the compressed-stream glitch, the worn tape, the
// failing security camera, the seventies television and the chromatic aberration.

#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// Blocks of a damaged compressed stream: displaced, greyed, green rows and split lines.
struct SettingsEffectGlitchMpeg : SettingsOf<SettingsEffectGlitchMpeg> {
    static inline const std::string CLASS_ID = "EffectGlitchMpeg";

    float intensity = 1;
    // Each of these three switches is enough by itself to make the look active, even at intensity
    // 0.
    bool glitchAllBlocks = false;
    bool grayAllBlocks = false;
    bool interleaveAllLines = false;

    void SetIntensity(float value) { intensity = value; }
    /// glitchAllBlocks, grayAllBlocks, interleaveAllLines.
    std::tuple<bool, bool, bool> GetPrivateParameters() const {
        // All three are bool, so a swapped order would compile unnoticed; it has to match the
        // parameter order of SetPrivateParameters.
        return {glitchAllBlocks, grayAllBlocks, interleaveAllLines};
    }
    // Replaces all three switches at once. To change one, read the others with
    // GetPrivateParameters first and pass them back.
    void SetPrivateParameters(bool glitchAll, bool grayAll, bool interleaveAll) {
        glitchAllBlocks = glitchAll;
        grayAllBlocks = grayAll;
        interleaveAllLines = interleaveAll;
    }

    bool IsEmpty() const override {
        // Written as !(intensity > 0) so that negative values and NaN count as no intensity as
        // well; with `intensity <= 0` a NaN would make the look active.
        return !(intensity > 0) && !glitchAllBlocks && !grayAllBlocks && !interleaveAllLines;
    }
    static auto Fields() {
        using S = SettingsEffectGlitchMpeg;
        return std::tuple{
            Field{"intensity", &S::intensity, {0, 1}, "how many blocks and rows are hit; 0 leaves the picture"},
            Field{"glitchAllBlocks", &S::glitchAllBlocks, "displaces the colours of every block"},
            Field{"grayAllBlocks", &S::grayAllBlocks, "turns every block grey"},
            Field{"interleaveAllLines", &S::interleaveAllLines, "splits every row into red, green and blue lines"}};
    }
};

/// A worn video tape: the picture rolls, its bands stretch and wobble, black bars pass.
struct SettingsEffectVHS : SettingsOf<SettingsEffectVHS> {
    static inline const std::string CLASS_ID = "EffectVHS";

    // At 0.1 and full intensity the picture needs 10 seconds to roll through one frame height.
    double rollSpeed = 0.1;
    double horizontalShift = 0.0;
    // By the field's scale, a value of 1 on a frame 1080 lines high gives bands of about 4 lines.
    double bandFrequency = 0.5;
    double reliefStrength = 0.15;
    // Not scaled by `intensity`, and on by default.
    bool drawBorder = true;
    float intensity = 1;

    void SetDrawBorder(bool draw) { drawBorder = draw; }
    void SetIntensity(float value) { intensity = value; }

    // Both must be off: setting only the intensity to 0 on fresh settings returns false, because
    // drawBorder starts as true. Roll, shift and band values are not looked at, so zeros there
    // don't make the settings empty.
    bool IsEmpty() const override { return intensity == 0 && !drawBorder; }
    static auto Fields() {
        using S = SettingsEffectVHS;
        return std::tuple{
            Field{"rollSpeed", &S::rollSpeed, {-10, 10}, "frame heights a second that the picture rolls"},
            Field{"horizontalShift", &S::horizontalShift, {-1, 1}, "sideways shift in frame widths, to the left"},
            Field{"bandFrequency",
                  &S::bandFrequency,
                  {0, 10},
                  "density of the bands: at 1 a band is 0.4 % of the height; 0 gives one band"},
            Field{"reliefStrength", &S::reliefStrength, {0, 2}, "how far the bands stretch, wobble and tear"},
            Field{"drawBorder", &S::drawBorder, "black bars where the rolled picture's edges pass"},
            Field{"intensity", &S::intensity, {0, 1}, "scales the roll, shift, bands and relief; 0 keeps the picture"}};
    }
};

/// The wavy, noisy picture of a failing surveillance camera.
struct SettingsEffectGlitchSecurityCam : SettingsOf<SettingsEffectGlitchSecurityCam> {
    static inline const std::string CLASS_ID = "EffectGlitchSecurityCam";

    float intensity = 1;
    // Neither wave strength enters IsEmpty: with both at 0 and intensity 1 the look still counts
    // as active.
    float largeWavesStrength = 0.6F;
    float smallWavesStrength = 0.25F;

    void SetIntensity(float value) { intensity = value; }
    // An exact test, so 0.001 is already something to draw, and so is NaN, which compares unequal
    // to 0.
    bool IsEmpty() const override { return intensity == 0; }
    static auto Fields() {
        using S = SettingsEffectGlitchSecurityCam;
        return std::tuple{
            Field{"intensity", &S::intensity, {0, 1}, "1 gives the full look, 0 the input"},
            Field{"largeWavesStrength", &S::largeWavesStrength, {0, 2}, "strength of the slow, tall waves"},
            Field{"smallWavesStrength", &S::smallWavesStrength, {0, 2}, "strength of the fast, fine ripples"}};
    }
};

/// An old television: colour fringes, contrast, tint, scan stripes, flicker and a vignette.
struct SettingsEffectTelevision70s : SettingsOf<SettingsEffectTelevision70s> {
    static inline const std::string CLASS_ID = "EffectTelevision70s";

    float intensity = 1;
    // Affects the stripes alone; a width of 0 doesn't make the settings empty.
    float stripesWidth = 0.5F;

    bool IsEmpty() const override { return intensity == 0; }
    static auto Fields() {
        using S = SettingsEffectTelevision70s;
        return std::tuple{Field{"intensity", &S::intensity, {0, 1}, "1 gives the full look, 0 the input"},
                          Field{"stripesWidth", &S::stripesWidth, {0, 1}, "width of the dark scan stripes"}};
    }
};

/// Red and blue pulled apart sideways by a pulsing amount.
struct SettingsEffectChromaticAberration : SettingsOf<SettingsEffectChromaticAberration> {
    static inline const std::string CLASS_ID = "EffectChromaticAberration";

    // Starts at 0.2 where the other looks start at 1, since the scale is steep: 1 parts the
    // channels by up to nearly two frame widths.
    float intensity = 0.2F;

    bool IsEmpty() const override { return intensity == 0; }
    static auto Fields() {
        return std::tuple{Field{"intensity",
                                &SettingsEffectChromaticAberration::intensity,
                                {0, 1},
                                "how far the channels part: at 1 up to nearly two frame widths at the peaks"}};
    }
};

}  // namespace Kelpin::Proc
