/*
 * Holds the adjustable values of six looks as plain public members with defaults, and describes
 * them in a form that generic code can walk. Each struct passes itself to SettingsOf and offers a
 * static Fields(), whose tuple ties a name to a member pointer, a description and, for numbers, a
 * range. Assigning a member checks nothing; the tile counts of the mosaic and pop art are clamped
 * in their getters instead. Stripes and vertigo also override IsEmpty(), which turns true at
 * intensity 0, where the look gives back its input.
 */
#pragma once
// Settings of the looks that restyle the picture in one or two passes: halftone, mosaic, glass
// mosaic, stripes, vertigo and pop art.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// A printed dot screen in two colours.
struct SettingsEffectHalfTone : SettingsOf<SettingsEffectHalfTone> {
    static inline const std::string CLASS_ID = "EffectHalfTone";

    Color inkColor{28, 24, 48, 255};
    Color paperColor{246, 238, 218, 255};
    double colorMix = 0.35;
    double threshold = 0.45;
    // The factor 6.28 matters when choosing a value: 0.002 on a frame 1920 pixels long gives 6.28
    // x 0.002 x 1920, about 24 pixels from dot to dot.
    double dotPeriod = 0.002;
    int32_t angle = 45;

    // The entries hold member pointers, not values, so the list needs no instance and can be
    // applied to any object of this type. A tuple fits because the members differ in type; the
    // colours have no range to give.
    static auto Fields() {
        using S = SettingsEffectHalfTone;
        return std::tuple{
            Field{"inkColor", &S::inkColor, "colour of the dots in the dark parts; alpha is not used"},
            Field{"paperColor", &S::paperColor, "colour between the dots in the light parts; alpha is not used"},
            Field{"colorMix", &S::colorMix, {0, 1}, "how much of the picture's own colour the paper takes"},
            Field{"threshold", &S::threshold, {0, 1}, "sharpness of the dots: 0 shades smoothly, 1 cuts hard edges"},
            Field{"dotPeriod",
                  &S::dotPeriod,
                  {0.0001, 0.05},
                  "dot spacing: the step between dots is 6.28 times this share of the frame's longer side"},
            Field{"angle", &S::angle, {-360, 360}, "angle of the dot grid in degrees"}};
    }
};

enum class MosaicMode : uint32_t { Averaged = 0, Resampled = 1 };
// A mode added to the enum needs a row here too, as nothing in the language ties the two together.
constexpr std::array kMosaicModeNames{EnumName{MosaicMode::Averaged, "averaged"},
                                      EnumName{MosaicMode::Resampled, "resampled"}};
// The argument serves only to pick the overload by its enum type. The span stays valid after the
// return because the array it views has static storage.
constexpr auto EnumNames(MosaicMode /*unused*/) {
    return std::span(kMosaicModeNames);
}

/// Square tiles of one colour each.
struct SettingsEffectMosaic : SettingsOf<SettingsEffectMosaic> {
    static inline const std::string CLASS_ID = "EffectMosaic";

    MosaicMode mode = MosaicMode::Averaged;
    int32_t tileSize = 16;

    /// Tiles across a frame `width` pixels wide: at least one, none wider than tileSize.
    int GetAmountHor(int width) const { return Amount(width); }
    /// Tiles down a frame `height` pixels high.
    int GetAmountVer(int height) const { return Amount(height); }

    static auto Fields() {
        using S = SettingsEffectMosaic;
        return std::tuple{
            Field{"mode", &S::mode, "averaged: each tile the mean of its pixels; resampled: one pixel of it"},
            Field{"tileSize", &S::tileSize, {1, 64}, "side of a tile in pixels"}};
    }

private:
    // Divides rounding up, so that spreading whole tiles over the side never makes one wider than
    // the tile size. With tileSize 16, a side of 100 gives (100 + 15) / 16 = 7 tiles of about 14.3
    // pixels, where rounding down would give 6 of 16.7.
    int Amount(int side) const {
        // Clamping comes before the division: a tileSize of 0 assigned directly becomes 1 and
        // cannot divide by zero.
        const int tile = std::clamp(tileSize, 1, 64);
        // The lower bound catches a side of 0: with tiles of 16 it gives 15 / 16 = 0, raised to
        // one tile.
        return std::max((side + tile - 1) / tile, 1);
    }
};

/// The picture seen through a grid of curved glass tiles.
struct SettingsEffectGlassMosaic : SettingsOf<SettingsEffectGlassMosaic> {
    static inline const std::string CLASS_ID = "EffectGlassMosaic";

    double rotation = 0;
    double curve = 0.7;
    // In fortieths, 0.25 is 10 tiles across and the 0.15 below is 6 down; the lower limit of 0.025
    // is exactly one tile.
    double tilesAcross = 0.25;
    double tilesDown = 0.15;

    double GetCurve() const { return curve; }
    static auto Fields() {
        using S = SettingsEffectGlassMosaic;
        return std::tuple{
            Field{"rotation", &S::rotation, {-4, 4}, "turn of the tile grid in quarter turns"},
            Field{"curve", &S::curve, {0, 1}, "curve of the glass: 0.5 is flat, above it concave, below convex"},
            Field{"tilesAcross", &S::tilesAcross, {0.025, 1}, "tiles across, in fortieths: 0.5 gives 20"},
            Field{"tilesDown", &S::tilesDown, {0.025, 1}, "tiles down, in fortieths"}};
    }
};

/// Horizontal light and dark bands.
struct SettingsEffectStripes : SettingsOf<SettingsEffectStripes> {
    static inline const std::string CLASS_ID = "EffectStripes";

    int32_t stripeCount = 40;
    // At 0.75 the wave runs from 2 x 0.75 - 2 = -0.5 to 1.5, so the troughs are cut to black and
    // the crests reach one and a half times the picture.
    double depth = 0.75;
    float intensity = 0.5;

    // Only intensity counts: depth 0 gives a black picture, not the input.
    bool IsEmpty() const override { return intensity == 0; }
    static auto Fields() {
        using S = SettingsEffectStripes;
        return std::tuple{
            Field{
                "stripeCount", &S::stripeCount, {0, 1000}, "dark bands down the frame; each is at least 6 pixels high"},
            Field{"depth",
                  &S::depth,
                  {0, 1},
                  "brightness of the bands, the picture times a wave from 2 x depth - 2 to 2 x depth, black below 0: 1 "
                  "swings from black to twice the picture, 0.5 from black to the picture with the darker half "
                  "black, 0 is black throughout"},
            Field{"intensity", &S::intensity, {0, 1}, "1 gives the bands in full, 0 the input"}};
    }
};

/// A swaying, zooming ghost trail over the picture.
struct SettingsEffectVertigo : SettingsOf<SettingsEffectVertigo> {
    static inline const std::string CLASS_ID = "EffectVertigo";

    double strength = 0.4;
    // Given in tens, so 0.1 is one sway a second at intensity 1; intensity scales speed too, so
    // 0.5 there halves it to one sway in two seconds.
    double speed = 0.1;
    double intensity = 1;

    bool IsEmpty() const override { return intensity == 0; }
    static auto Fields() {
        using S = SettingsEffectVertigo;
        return std::tuple{Field{"strength", &S::strength, {0, 1}, "how far the trail turns and zooms"},
                          Field{"speed", &S::speed, {0, 1}, "sways a second at intensity 1, in tens"},
                          Field{"intensity", &S::intensity, {0, 1}, "scales strength and speed; 0 gives the input"}};
    }
};

/// Repeats the picture in tiles painted in flat bands of one hue each.
struct SettingsEffectPopArt : SettingsOf<SettingsEffectPopArt> {
    static inline const std::string CLASS_ID = "EffectPopArt";

    double saturation = 0.85;
    // With the default step of 0.27, the tile below the top-left one gets 0.95 + 0.27 = 1.22,
    // which on the hue circle is 0.22; with reverseHue it gets 0.68.
    double hue = 0.95;
    double offset = 0.2;
    double scale = 0.27;
    int32_t levels = 4;
    int32_t tilesDown = 2;
    int32_t tilesAcross = 2;
    bool reverseHue = false;
    uint32_t enlargeFrame = 0;

    // Shared by the getters and the ranges in Fields(), so the two limits cannot drift apart.
    static constexpr int32_t kMaxTiles = 16;

    // Returned as stored, unlike the tile counts, so a value assigned directly must already lie
    // within 1 to 32.
    int GetLevels() const { return levels; }
    /// The tile counts, within 1 to kMaxTiles whatever was assigned.
    int GetTilesDown() const { return std::clamp(tilesDown, 1, kMaxTiles); }
    int GetTilesAcross() const { return std::clamp(tilesAcross, 1, kMaxTiles); }
    static auto Fields() {
        using S = SettingsEffectPopArt;
        return std::tuple{
            Field{"saturation", &S::saturation, {0, 1}, "saturation of the bands"},
            Field{"hue", &S::hue, {0, 1}, "hue of the top-left tile: 0 red, 1/3 green, 2/3 blue"},
            Field{"offset", &S::offset, {0, 1}, "brightness below which a pixel joins the darkest band"},
            Field{"scale", &S::scale, {0, 1}, "hue step from one tile to the next, down each column first"},
            Field{"levels", &S::levels, {1, 32}, "brightness bands"},
            Field{"tilesDown", &S::tilesDown, {1, kMaxTiles}, "rows of tiles"},
            Field{"tilesAcross", &S::tilesAcross, {1, kMaxTiles}, "columns of tiles"},
            Field{"reverseHue", &S::reverseHue, "steps the hue backwards"},
            Field{"enlargeFrame",
                  &S::enlargeFrame,
                  {0, 1},
                  "1 grows the frame so that each tile keeps the picture's shape, 0 shrinks it instead"}};
    }
};

}  // namespace Kelpin::Proc
