#pragma once
// Settings of the looks that lay light or film over the picture: light leaks, lens flare, neon
// lamp, film strip and the artefacts of old film.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// Moving coloured light as when light leaks into a film camera.
struct SettingsEffectLightLeaks : SettingsOf<SettingsEffectLightLeaks> {
    static inline const std::string CLASS_ID = "EffectLightLeaks";

    static constexpr uint32_t kPresetCount = 16;

    uint32_t preset = 13;
    float intensity = 0.85F;

    bool IsEmpty() const override { return intensity == 0; }
    static auto Fields() {
        using S = SettingsEffectLightLeaks;
        return std::tuple{Field{"preset",
                                &S::preset,
                                {0, kPresetCount - 1},
                                "one of 16 colourings and shapes of the light, with waves of their own"},
                          Field{"intensity", &S::intensity, {0, 1}, "1 shows the light in full, 0 the input"}};
    }
};

/// The kinds of lens flare: a chain of ghost discs from a light above the picture, or a sun with
/// glare rings that drifts with time.
enum class LensFlarePreset : uint32_t {
    GhostsTopLeft = 0,
    LargeGhostsTopLeft = 1,
    GhostsTopRight = 2,
    LargeGhostsTopRight = 3,
    SunTopLeft = 4,
    SunTopRight = 5,
};
constexpr std::array kLensFlarePresetNames{EnumName{LensFlarePreset::GhostsTopLeft, "ghostsTopLeft"},
                                           EnumName{LensFlarePreset::LargeGhostsTopLeft, "largeGhostsTopLeft"},
                                           EnumName{LensFlarePreset::GhostsTopRight, "ghostsTopRight"},
                                           EnumName{LensFlarePreset::LargeGhostsTopRight, "largeGhostsTopRight"},
                                           EnumName{LensFlarePreset::SunTopLeft, "sunTopLeft"},
                                           EnumName{LensFlarePreset::SunTopRight, "sunTopRight"}};
constexpr auto EnumNames(LensFlarePreset /*unused*/) {
    return std::span(kLensFlarePresetNames);
}

/// The reflections of a bright light in a camera lens.
struct SettingsEffectLensFlare : SettingsOf<SettingsEffectLensFlare> {
    static inline const std::string CLASS_ID = "EffectLensFlare";

    LensFlarePreset preset = LensFlarePreset::SunTopRight;
    float intensity = 1;

    bool IsEmpty() const override { return intensity == 0; }
    static auto Fields() {
        using S = SettingsEffectLensFlare;
        return std::tuple{
            Field{"preset", &S::preset,
                  "ghosts: a chain of coloured discs through the centre from a light near the top, turning slowly; "
                  "sun: a sun with glare rings, swinging near the top"},
            Field{"intensity", &S::intensity, {0, 1}, "1 shows the flare in full, 0 the input"}};
    }
};

/// Makes the shape of the picture glow like a neon tube; meant for pictures whose alpha outlines
/// a shape, such as a title or a logo.
struct SettingsEffectNeonLamp : SettingsOf<SettingsEffectNeonLamp> {
    static inline const std::string CLASS_ID = "EffectNeonLamp";

    double intensity = 0.5;
    Color color{0, 0, 0, 255};

    double GetIntensity() const { return intensity; }
    Color GetColor() const { return color; }

    static auto Fields() {
        using S = SettingsEffectNeonLamp;
        return std::tuple{
            Field{"intensity", &S::intensity, {0, 1}, "width and strength of the glow; even 0 keeps a faint glow"},
            Field{"color", &S::color,
                  "colour of the tube wherever the picture is not transparent; opaque black keeps the picture's "
                  "own colours"}};
    }
};

/// How the film strip lays out the frame and the frames before it.
enum class FilmStripLayout : uint32_t {
    LastSixteen = 1,
    Pattern = 2,
    Repeated = 3,
};
constexpr std::array kFilmStripLayoutNames{EnumName{FilmStripLayout::LastSixteen, "lastSixteen"},
                                           EnumName{FilmStripLayout::Pattern, "pattern"},
                                           EnumName{FilmStripLayout::Repeated, "repeated"}};
constexpr auto EnumNames(FilmStripLayout /*unused*/) {
    return std::span(kFilmStripLayoutNames);
}

/// The frame and the frames before it side by side, like a contact sheet.
struct SettingsEffectFilmStrip : SettingsOf<SettingsEffectFilmStrip> {
    static inline const std::string CLASS_ID = "EffectFilmStrip";

    FilmStripLayout layoutType = FilmStripLayout::LastSixteen;

    static auto Fields() {
        using S = SettingsEffectFilmStrip;
        return std::tuple{Field{"layoutType", &S::layoutType,
                                "lastSixteen: 4 x 4 tiles, the oldest of the last 16 frames at the top left and the "
                                "current one at the bottom right; pattern: 9 x 9 tiles of the frames 0, 6, 12 and 18 "
                                "back; repeated: 5 x 5 tiles of the current frame"}};
    }
};

/// The look of an old projected film: flickering lines, dust, scratches, a dark vignette and a
/// picture that jumps.
struct SettingsEffectRetroArtefacts : SettingsOf<SettingsEffectRetroArtefacts> {
    static inline const std::string CLASS_ID = "EffectRetroArtefacts";

    static constexpr uint32_t kMaxDust = 500;
    static constexpr uint32_t kMaxLines = 100;
    static constexpr uint32_t kMaxScratches = 500;

    bool shake = true;
    bool vignetting = true;
    uint32_t dustCount = 12;
    uint32_t lineCount = 6;
    uint32_t scratchCount = 20;
    float intensity = 1;

    bool GetShake() const { return shake; }
    bool GetVignetting() const { return vignetting; }

    bool IsEmpty() const override {
        return !shake && !vignetting && (intensity == 0 || (dustCount == 0 && lineCount == 0 && scratchCount == 0));
    }
    static auto Fields() {
        using S = SettingsEffectRetroArtefacts;
        return std::tuple{
            Field{"shake", &S::shake,
                  "the picture jumps down by a quarter of a percent of its height on about every other frame"},
            Field{"vignetting", &S::vignetting, "darkens the corners"},
            Field{"dustCount", &S::dustCount, {0, kMaxDust}, "specks of dust a frame, at intensity 1"},
            Field{"lineCount", &S::lineCount, {0, kMaxLines}, "drifting vertical lines, at intensity 1"},
            Field{"scratchCount", &S::scratchCount, {0, kMaxScratches}, "short dark scratches a frame, at intensity 1"},
            Field{"intensity",
                  &S::intensity,
                  {0, 1},
                  "share of the counts drawn; 0 leaves only the shake and the vignette"}};
    }
};

}  // namespace Kelpin::Proc
