#pragma once
// Settings of the brush family: the waterbrush transition, whose brush paints the incoming picture
// over the outgoing one in parallel strokes, and the colour brush, which paints a picture in colour
// onto a sketch of itself with the same strokes.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// A brush sweeps back and forth in parallel strokes at an angle and paints the incoming picture
/// over the outgoing one, with ragged stroke ends, bent stroke edges and an uneven paint density.
struct SettingsTransitionWaterbrush : SettingsOf<SettingsTransitionWaterbrush> {
    static inline const std::string CLASS_ID = "TransitionWaterbrush";
    /// Any value other than Transition plays as Effect.
    enum class Type : int32_t { Transition = 0, Effect = 1 };

    Type type = Type::Transition;
    uint32_t size = 10;
    int32_t angle = 20;
    uint32_t rough = 20;

    Type GetType() const { return type; }
    uint32_t GetSize() const { return size; }
    int32_t GetAngle() const { return angle; }
    uint32_t GetRough() const { return rough; }
    void SetType(Type value) { type = value; }
    void SetSize(uint32_t value) { size = value; }
    void SetAngle(int32_t value) { angle = value; }
    void SetRough(uint32_t value) { rough = value; }

    static auto Fields() {
        using S = SettingsTransitionWaterbrush;
        return std::tuple{
            Field{"type", &S::type,
                  "transition: the strokes reach beyond the frame and the paint keeps its roughness to the end; "
                  "effect: the strokes stay inside the frame, end at 0.9 and the rest of the picture fades in"},
            Field{"size", &S::size, {1, 200}, "number of strokes across the frame"},
            Field{"angle", &S::angle, {-360, 360}, "degrees the strokes lean from upright, clockwise as seen"},
            Field{"rough", &S::rough, {0, 100}, "how unevenly the paint covers, in percent; 0 covers fully"}};
    }
};

constexpr std::array kWaterbrushTypeNames{EnumName{SettingsTransitionWaterbrush::Type::Transition, "transition"},
                                          EnumName{SettingsTransitionWaterbrush::Type::Effect, "effect"}};
constexpr auto EnumNames(SettingsTransitionWaterbrush::Type /*unused*/) {
    return std::span(kWaterbrushTypeNames);
}

/// Over the length of the clip a brush paints the picture in colour onto a sketch of itself: an
/// edge drawing or a mostly grey copy.
struct SettingsEffectColorBrush : SettingsOf<SettingsEffectColorBrush> {
    static inline const std::string CLASS_ID = "EffectColorBrush";
    /// Any value other than Gray draws the edges.
    enum class SketchType : int32_t { Edges = 0, Gray = 1 };

    int32_t angle = 20;
    uint32_t size = 10;
    uint32_t rough = 20;
    SketchType sketchType = SketchType::Edges;
    float intensity = 1;

    bool IsEmpty() const override { return intensity == 0; }
    static auto Fields() {
        using S = SettingsEffectColorBrush;
        return std::tuple{
            Field{"angle", &S::angle, {-360, 360}, "degrees the strokes lean from upright, clockwise as seen"},
            Field{"size", &S::size, {1, 200}, "number of strokes across the frame"},
            Field{"rough", &S::rough, {0, 100}, "how unevenly the paint covers, in percent; 0 covers fully"},
            Field{"sketchType", &S::sketchType,
                  "what the brush paints on: the picture's edges as dark lines on white, or a mostly grey copy"},
            Field{"intensity", &S::intensity, {0, 1}, "1 shows the painting alone, 0 the input"}};
    }
};

constexpr std::array kColorBrushSketchNames{EnumName{SettingsEffectColorBrush::SketchType::Edges, "edges"},
                                            EnumName{SettingsEffectColorBrush::SketchType::Gray, "gray"}};
constexpr auto EnumNames(SettingsEffectColorBrush::SketchType /*unused*/) {
    return std::span(kColorBrushSketchNames);
}

}  // namespace Kelpin::Proc
