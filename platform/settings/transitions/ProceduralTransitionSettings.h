#pragma once
// Settings of the transitions that decide per pixel, from a pseudo-random pattern or a wave, when
// the incoming picture replaces the outgoing one.

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "proc/RelativePoint.h"
#include "proc/Settings.h"

namespace Kelpin::Proc {

/// A grid of tiles, each fading to the incoming picture at its own random moment.
struct SettingsTransitionMatrix : SettingsOf<SettingsTransitionMatrix> {
    static inline const std::string CLASS_ID = "TransitionMatrix";

    uint32_t matrixSizeLevel = 2;
    uint32_t matrixSmoothnessLevel = 2;

    static auto Fields() {
        using S = SettingsTransitionMatrix;
        return std::tuple{
            Field{"matrixSizeLevel", &S::matrixSizeLevel, {1, 40}, "tile rows down the frame, in fives"},
            Field{"matrixSmoothnessLevel",
                  &S::matrixSmoothnessLevel,
                  {0, 50},
                  "how long each tile takes to fade: (level + 1) fifths of the time the tiles take to start"}};
    }
};

/// Pixels of the incoming picture that gather from random places, or scattered pixels of the
/// outgoing one that linger at the sides.
struct SettingsTransitionPixels : SettingsOf<SettingsTransitionPixels> {
    static inline const std::string CLASS_ID = "TransitionPixels";
    enum class Type : int32_t { Gather = 0, Scatter = 1 };

    Type type = Type::Gather;

    Type GetType() const { return type; }

    static auto Fields() {
        return std::tuple{Field{"type", &SettingsTransitionPixels::type,
                                "gather: the incoming picture's pixels fly in from random places; scatter: "
                                "pixels of the outgoing picture linger in bands that recede to the sides"}};
    }
};

constexpr std::array kPixelsTypeNames{EnumName{SettingsTransitionPixels::Type::Gather, "gather"},
                                      EnumName{SettingsTransitionPixels::Type::Scatter, "scatter"}};
constexpr auto EnumNames(SettingsTransitionPixels::Type /*unused*/) {
    return std::span(kPixelsTypeNames);
}

/// Sectors about the centre that fill with the incoming picture, their fronts bent by a wave.
struct SettingsTransitionPinwheel : SettingsOf<SettingsTransitionPinwheel> {
    static inline const std::string CLASS_ID = "TransitionPinwheel";

    int32_t num = 6;
    int32_t freq = 10;
    int32_t ampl = 10;
    int32_t smoothness = 25;

    int32_t GetNum() const { return num; }
    int32_t GetFreq() const { return freq; }
    int32_t GetAmpl() const { return ampl; }
    int32_t GetSmoothness() const { return smoothness; }

    static auto Fields() {
        using S = SettingsTransitionPinwheel;
        return std::tuple{
            Field{"num", &S::num, {1, 36}, "number of sectors"},
            Field{"freq", &S::freq, {0, 100}, "waves along each front, from the centre outward"},
            Field{"ampl", &S::ampl, {0, 100}, "how far the wave bends the fronts; 0 gives straight spokes"},
            Field{"smoothness", &S::smoothness, {0, 100}, "width of the soft front, in hundredths of a sector"}};
    }
};

/// A wave that spreads from a point and leaves the incoming picture behind it.
struct SettingsTransitionRipple : SettingsOf<SettingsTransitionRipple> {
    static inline const std::string CLASS_ID = "TransitionRipple";
    enum class Modes : int32_t { Ripple = 0, Warp = 1 };

    RelativePoint point;
    Modes mode = Modes::Ripple;
    uint32_t waveCount = 4;
    uint32_t amplitude = 30;
    uint32_t period = 40;

    const RelativePoint& GetPoint() const { return point; }
    Modes GetMode() const { return mode; }
    uint32_t GetWaveCount() const { return waveCount; }
    uint32_t GetAmplitude() const { return amplitude; }
    uint32_t GetPeriod() const { return period; }

    static auto Fields() {
        using S = SettingsTransitionRipple;
        return std::tuple{Field{"point", &S::point, "where the wave starts"},
                          Field{"mode", &S::mode,
                                "ripple: rings that twist the picture and darken it a little; warp: one smooth swirl"},
                          Field{"waveCount", &S::waveCount, {0, 20}, "rings inside the wave"},
                          Field{"amplitude", &S::amplitude, {0, 200}, "how far the wave turns the picture"},
                          Field{"period",
                                &S::period,
                                {0, 200},
                                "width of the wave in hundredths of the frame height; 0 is a hard front"}};
    }
};

constexpr std::array kRippleModeNames{EnumName{SettingsTransitionRipple::Modes::Ripple, "ripple"},
                                      EnumName{SettingsTransitionRipple::Modes::Warp, "warp"}};
constexpr auto EnumNames(SettingsTransitionRipple::Modes /*unused*/) {
    return std::span(kRippleModeNames);
}

/// The picture breathes towards and away from the centre in rings while the pictures cross-fade.
struct SettingsTransitionRippleSmooth : SettingsOf<SettingsTransitionRippleSmooth> {
    static inline const std::string CLASS_ID = "TransitionRippleSmooth";

    int32_t freq = 10;
    int32_t ampl = 10;

    int32_t GetFreq() const { return freq; }
    int32_t GetAmpl() const { return ampl; }

    static auto Fields() {
        using S = SettingsTransitionRippleSmooth;
        return std::tuple{
            Field{"freq", &S::freq, {0, 100}, "density of the rings"},
            Field{"ampl", &S::ampl, {0, 100}, "strength of the breathing at the middle of the transition"}};
    }
};

}  // namespace Kelpin::Proc
