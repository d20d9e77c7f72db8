/*
 * Describes four distortions by their amounts, and lets a caller ask through IsEmpty() whether a
 * setting would leave the picture unchanged. Where there is an intensity, it multiplies the other
 * amounts, so an intensity of 0 switches the effect off whatever the rest say. The lens applies
 * that factor in its getters, while the displacement map's getters return the raw values and leave
 * the multiplying to their caller. Fields() gives the limits and meaning of the values.
 */
#pragma once
// Settings of the distortions: lens, fish-eye, twirl and displacement map.

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// Barrel or pincushion distortion of a lens, with a zoom.
struct SettingsEffectLensDistortion : SettingsOf<SettingsEffectLensDistortion> {
    static inline const std::string CLASS_ID = "EffectLensDistortion";

    SettingsEffectLensDistortion() = default;
    // The zoom comes first here although the distortion is declared first. Both are doubles, so
    // swapped arguments would compile without a warning. Intensity stays at 1.
    SettingsEffectLensDistortion(double lensZoom, double lensDistortion, int terms)
        : distortion(lensDistortion), zoom(lensZoom), memberCount(terms) {}

    double distortion = 0;
    double zoom = 0;
    int32_t memberCount = 1;
    double intensity = 1;

    // Replaces the factor and leaves distortion and zoom as they were, so repeated calls do not
    // build up. The value is stored without clamping.
    void SetIntensity(double value) { intensity = value; }
    // With a distortion of 0.4 and an intensity of 0.5 this gives 0.2. Read the getters, not the
    // fields, to have the intensity included.
    double GetDistortion() const { return distortion * intensity; }
    double GetZoom() const { return zoom * intensity; }
    // Clamped here because the constructor and the public field take any number: 5 counts as 3 and
    // -1 as 0.
    int GetMemberCount() const { return std::clamp(memberCount, 0, 3); }

    // Zoom works without distortion, so it must be 0 in either case. The distortion drops out when
    // its amount is 0 or when it has no terms: distortion 0.3 with memberCount 0 and zoom 0 is
    // empty, but with zoom 0.1 it is not.
    bool IsEmpty() const override { return GetZoom() == 0 && (GetDistortion() == 0 || GetMemberCount() == 0); }
    static auto Fields() {
        using S = SettingsEffectLensDistortion;
        return std::tuple{
            Field{"distortion",
                  &S::distortion,
                  {-0.5, 0.5},
                  "positive bulges straight lines outward (barrel), negative pinches them toward the middle "
                  "(pincushion)"},
            Field{"zoom", &S::zoom, {-0.5, 0.5}, "positive enlarges the picture, negative shrinks it"},
            Field{"memberCount",
                  &S::memberCount,
                  {0, 3},
                  "terms of the distortion: 1 grows with the square of the distance from the centre, 2 and 3 add "
                  "its fourth and sixth powers"},
            Field{"intensity", &S::intensity, {0, 1}, "common factor of distortion and zoom"}};
    }
};

/// A fish-eye lens: bulges the middle outward for positive amounts, pinches it for negative ones.
struct SettingsEffectFishEye : SettingsOf<SettingsEffectFishEye> {
    static inline const std::string CLASS_ID = "EffectFishEye";

    double amount = 0.3;
    float intensity = 1;

    // The product covers both ways to switch the effect off, an amount of 0 or an intensity of 0.
    // The defaults, 0.3 times 1, are not empty.
    bool IsEmpty() const override { return amount * intensity == 0; }
    static auto Fields() {
        using S = SettingsEffectFishEye;
        return std::tuple{Field{"amount", &S::amount, {-1, 0.45}, "positive bulges the middle, negative pinches it"},
                          Field{"intensity", &S::intensity, {0, 1}, "factor of the amount"}};
    }
};

/// Swirls the picture about its centre, more the farther out, and may turn and pulse it over time.
struct SettingsEffectTwirl : SettingsOf<SettingsEffectTwirl> {
    static inline const std::string CLASS_ID = "EffectTwirl";

    double angle = 0;
    double angleSpeed = 0;
    double twirlAmount = 0.25;
    double twirlSpeed = 0;
    float intensity = 1;

    bool IsEmpty() const override {
        // The speeds count too: with angle and twirlAmount at 0, a speed alone still sets the
        // picture moving. The default twirlAmount of 0.25 makes a fresh object non-empty.
        return intensity == 0 || (angle == 0 && angleSpeed == 0 && twirlAmount == 0 && twirlSpeed == 0);
    }
    static auto Fields() {
        using S = SettingsEffectTwirl;
        return std::tuple{
            Field{"angle", &S::angle, {-4, 4}, "constant turn of the whole picture, in turns"},
            Field{
                "angleSpeed", &S::angleSpeed, {0, 10}, "how often a second the picture swings through a turn and back"},
            Field{
                "twirlAmount",
                &S::twirlAmount,
                {-2, 2},
                "swirl at rest: 1 winds the rim two full turns, -1 the other way; beyond them it unwinds again, so 1.5 "
                "gives the swirl of 0.5 and +-2 none"},
            Field{"twirlSpeed", &S::twirlSpeed, {0, 10}, "how fast the swirl winds and unwinds"},
            Field{"intensity", &S::intensity, {0, 1}, "common factor of the four values above"}};
    }
};

/// Shifts every pixel of the picture by the colour of a second picture: red moves it sideways,
/// green up and down, mid-grey not at all; blue scales both.
struct SettingsEffectDisplacementMap : SettingsOf<SettingsEffectDisplacementMap> {
    static inline const std::string CLASS_ID = "EffectDisplacementMap";

    // A whole number, so it can switch the shifts off or multiply them, but not weaken them; for
    // less, lower xShift and yShift. An intensity of 3 with the default shift of 0.05 reaches 0.15
    // of the frame.
    uint32_t intensity = 1;
    float xShift = 0.05F;
    float yShift = 0.05F;

    uint32_t GetIntensity() const { return intensity; }
    float GetXShift() const { return xShift; }
    float GetYShift() const { return yShift; }

    // One shift other than 0 is enough to keep the effect, as the two directions work
    // independently.
    bool IsEmpty() const override { return intensity == 0 || (xShift == 0 && yShift == 0); }
    static auto Fields() {
        using S = SettingsEffectDisplacementMap;
        return std::tuple{
            Field{"intensity", &S::intensity, {0, 100}, "factor of both shifts"},
            Field{"xShift",
                  &S::xShift,
                  {-1, 1},
                  "largest sideways shift, in frame widths: where the map's red is full each pixel is taken from that "
                  "far to the right, where it is 0 from that far to the left"},
            Field{"yShift",
                  &S::yShift,
                  {-1, 1},
                  "largest upright shift, in frame heights: full green takes each pixel from that far below, 0 from "
                  "that far above"}};
    }
};

}  // namespace Kelpin::Proc
