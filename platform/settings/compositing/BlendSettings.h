/*
 * Holds the values that steer the blend-mode compositor and describes them to generic settings
 * code; no pixels are touched here. Each member carries its default, and Fields() ties it to a
 * key, a help text and, for the numbers, an allowed range. The blend mode goes by a name outside
 * the program, so the enum, kBlendModeNames and EnumNames have to be kept in step. The image
 * blender reuses all of this under a second class id.
 */
#pragma once
// Settings of the blend-mode compositor: where the top picture goes, how it is blended and what it
// is blended over.

#include <array>
#include <span>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// Lays a top picture over a bottom picture, or over a solid colour, in one of 26 blend modes.
struct SettingsEffectColorBlender : SettingsOf<SettingsEffectColorBlender> {
    // Being inline, this is one object shared by all files that include the header. It is a
    // std::string built at start-up, so static initialisers in other source files must not count
    // on it being ready.
    static inline const std::string CLASS_ID = "EffectColorBlender";

    // The values are explicit and run from 0 to 25 without a gap, so a reordering of the lines
    // changes no number. A new mode also needs an entry in kBlendModeNames.
    enum class BlendMode : int32_t {
        Normal = 0,
        Darken = 1,
        Multiply = 2,
        ColorBurn = 3,
        LinearBurn = 4,
        DarkerColor = 5,
        Lighten = 6,
        Screen = 7,
        ColorDodge = 8,
        Add = 9,
        LighterColor = 10,
        Overlay = 11,
        SoftLight = 12,
        HardLight = 13,
        VividLight = 14,
        LinearLight = 15,
        PinLight = 16,
        HardMix = 17,
        Difference = 18,
        Exclusion = 19,
        Subtract = 20,
        Divide = 21,
        Hue = 22,
        Saturation = 23,
        Color = 24,
        Luminosity = 25
    };

    // The sign changes the unit: 40 starts the top picture 40 bottom pixels in from the left,
    // while -40 drops the 40 leftmost columns of the top picture itself.
    int32_t x = 0;
    int32_t y = 0;
    // Starts at the full blend, so default settings do not count as empty.
    float intensity = 1;
    BlendMode blendMode = BlendMode::Normal;
    Color color{0, 0, 0, 255};
    bool colorMode = false;

    // Converts on each call and returns a new value, so a later change of the colour does not
    // reach a result already taken.
    ColorF GetColor() const { return color.ToColorF(); }
    // Only an intensity of exactly 0 counts as nothing to do. An offset that moves the top picture
    // wholly off the bottom is not empty, because that case still has an output of its own.
    bool IsEmpty() const override { return intensity == 0; }

    // A tuple rather than an array, because each Field takes its type from its member pointer, and
    // int32_t, float, bool, enum and colour members differ.
    static auto Fields() {
        using S = SettingsEffectColorBlender;
        // This is 1,048,576, which a double holds exactly and which is far below the int32_t limit
        // of about 2.1 billion, so adding a picture's width to an offset at either end of the
        // range cannot overflow.
        constexpr double kFar = 1 << 20;
        return std::tuple{
            Field{"x",
                  &S::x,
                  {-kFar, kFar},
                  "left edge of the top picture from the bottom's left edge: above 0 in bottom pixels, below 0 in "
                  "top pixels cut off on the left; a top wholly outside the bottom gives opaque red"},
            Field{"y",
                  &S::y,
                  {-kFar, kFar},
                  "top edge of the top picture from the bottom's top edge: above 0 in bottom pixels (downwards), "
                  "below 0 in top pixels cut off at the top; a top wholly outside the bottom gives opaque red"},
            Field{"intensity", &S::intensity, {0, 1}, "1 gives the full blend, 0 leaves the bottom as it is"},
            Field{"blendMode", &S::blendMode, "how the colours of the top and the bottom combine"},
            Field{"color", &S::color,
                  "the colour a single layer is blended over in colour mode; read only with colorMode"},
            Field{"colorMode", &S::colorMode,
                  "blend a single layer over the colour instead of over a bottom picture; applies only when one "
                  "layer is drawn through ProcessData: a two-input render, such as the host's, and a list of "
                  "two layers or more ignore it"}};
    }
};

// The array takes its length from the entries, so a mode left out here still compiles and merely
// has no name. Each entry pairs value and name itself, so the pairing does not depend on the
// order.
constexpr std::array kBlendModeNames{EnumName{SettingsEffectColorBlender::BlendMode::Normal, "normal"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::Darken, "darken"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::Multiply, "multiply"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::ColorBurn, "colorBurn"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::LinearBurn, "linearBurn"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::DarkerColor, "darkerColor"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::Lighten, "lighten"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::Screen, "screen"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::ColorDodge, "colorDodge"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::Add, "add"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::LighterColor, "lighterColor"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::Overlay, "overlay"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::SoftLight, "softLight"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::HardLight, "hardLight"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::VividLight, "vividLight"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::LinearLight, "linearLight"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::PinLight, "pinLight"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::HardMix, "hardMix"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::Difference, "difference"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::Exclusion, "exclusion"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::Subtract, "subtract"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::Divide, "divide"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::Hue, "hue"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::Saturation, "saturation"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::Color, "color"},
                                     EnumName{SettingsEffectColorBlender::BlendMode::Luminosity, "luminosity"}};
// The argument only selects the overload by its type, and its value is ignored. The returned span
// stays valid for the whole run, as it views a namespace-scope constant.
constexpr auto EnumNames(SettingsEffectColorBlender::BlendMode /*unused*/) {
    return std::span(kBlendModeNames);
}

/// The same compositor for laying a still picture over video.
struct SettingsEffectImageBlender : SettingsOf<SettingsEffectImageBlender, SettingsEffectColorBlender> {
    // The id is all that this type declares itself; the members, defaults and blend modes are
    // those of the colour blender named in the base.
    static inline const std::string CLASS_ID = "EffectImageBlender";
};

}  // namespace Kelpin::Proc
