/*
 * Holds the values of two effects that measure how close a pixel's chroma is to a key colour and
 * compare the result with two bounds. They share the angle, the bounds and the key colour but use
 * the result in opposite ways: one makes close pixels transparent, the other keeps their colour
 * and greys the rest. Fields() gives the names, ranges and help texts. The bounds are on the
 * closeness scale explained under keyColor, not on a scale of 0 to 1.
 */
#pragma once
// Settings of the effects that pick pixels by how close their chroma lies to a key colour.

#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// Makes the pixels near a key colour transparent with a soft edge, and takes the key colour's cast
/// out of the pixels that stay.
struct SettingsEffectChromakey : SettingsOf<SettingsEffectChromakey> {
    static inline const std::string CLASS_ID = "EffectChromakey";

    // With 30 degrees, 1 / tan^2 is 3, so closeness is 8 x (a^2 - 3 b^2). A pixel with a = 0.5 and
    // b = 0 scores 2; with b = 0.2 it scores 1.04, and it reaches 0 at b = 0.289, where its hue is
    // 30 degrees off. The range ends at 89 because the tangent has no finite value at 90.
    int32_t keyAngle = 30;
    double castKeep = 0;
    // With these defaults a pure green scoring 2.8 is fully transparent, while a muted one scoring
    // 0.18 falls between the bounds and stays partly visible.
    double lowerBound = 0.1;
    double upperBound = 0.5;
    Color keyColor{0, 255, 0, 255};

    // This struct does not override IsEmpty(), so the base's answer stands; there is no intensity
    // here that could switch the effect off.
    static auto Fields() {
        using S = SettingsEffectChromakey;
        return std::tuple{
            Field{"keyAngle",
                  &S::keyAngle,
                  {0, 89},
                  "in degrees, how far a colour's hue may stray from the key's and still be keyed"},
            Field{"castKeep",
                  &S::castKeep,
                  {0, 1},
                  "how much of the key colour's cast stays in the visible pixels: 0 removes it, 1 keeps it"},
            Field{"lowerBound",
                  &S::lowerBound,
                  {0, 8},
                  "closeness to the key (see keyColor) below which a pixel stays opaque; 0 makes every keyed hue "
                  "translucent"},
            Field{"upperBound",
                  &S::upperBound,
                  {0, 8},
                  "closeness to the key above which a pixel is fully transparent, soft between the two "
                  "bounds; no colour reaches 2.9, so bounds above it key nothing"},
            Field{"keyColor", &S::keyColor,
                  "the colour that becomes transparent; alpha is not used. A pixel's closeness is 8 x (a^2 - b^2 / "
                  "tan^2 keyAngle), a and b its chroma (Pb, Pr) along and across the key's direction: it grows "
                  "with saturation, 2.8 for pure green, 2.1 for pure red, 0.18 for #60a060, so a muted key "
                  "colour is keyed only with bounds below its own closeness"}};
    }
};

/// Keeps the colours near a key colour and turns all others grey.
struct SettingsEffectColorSelect : SettingsOf<SettingsEffectColorSelect> {
    static inline const std::string CLASS_ID = "EffectColorSelect";

    int32_t keyAngle = 25;
    // Much lower than the chroma key's bounds, so that duller shades keep some colour as well: a
    // score of 0.05 is below 0.1 there but lies in the fading zone here.
    double lowerBound = 0.02;
    double upperBound = 0.15;
    Color keyColor{200, 30, 40, 255};
    float intensity = 1;

    // The bounds cannot make the effect neutral: even with both at 0, hues outside the key angle
    // still turn grey. Intensity is therefore the one value tested.
    bool IsEmpty() const override { return intensity == 0; }
    static auto Fields() {
        using S = SettingsEffectColorSelect;
        return std::tuple{
            Field{"keyAngle",
                  &S::keyAngle,
                  {0, 89},
                  "in degrees, how far a colour's hue may stray from the key's and still keep some colour"},
            Field{"lowerBound",
                  &S::lowerBound,
                  {0, 8},
                  "closeness to the key (see keyColor) below which a pixel becomes grey"},
            Field{"upperBound",
                  &S::upperBound,
                  {0, 8},
                  "closeness to the key above which a pixel keeps its full colour, fading in between; no colour "
                  "reaches 2.9"},
            Field{"keyColor", &S::keyColor,
                  "the colour that is kept; alpha is not used. A pixel's closeness is 8 x (a^2 - b^2 / tan^2 "
                  "keyAngle), a and b its chroma (Pb, Pr) along and across the key's direction: it grows with "
                  "saturation, 2.8 for pure green, 2.1 for pure red, 0.05 for #709070, so a muted key colour "
                  "keeps its own pixels only with bounds below its closeness"},
            Field{"intensity", &S::intensity, {0, 1}, "1 shows the selection alone, 0 the input"}};
    }
};

}  // namespace Kelpin::Proc
