/*
 * Describes a vignette by its outline, centre, two radii, colour and strength, and lists those
 * values in Fields() with name, member pointer, meaning and, for plain numbers, range. The colour
 * builds up between the inner and the outer radius around the centre, and intensity sets how much
 * of the result replaces the input. IsEmpty() tells when the values leave the picture unchanged.
 */
#pragma once
// Settings of the vignette.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// The outline along which the vignette darkens.
enum class VignetteShape : uint32_t {
    // The values are written out, so reordering the lines does not renumber the shapes.
    RoundedSquare = 0,
    CushionSquare = 1,
    SoftSquare = 2,
    BlendedSquare = 3,
    Circle = 4,
    Sides = 5,
};
constexpr std::array kVignetteShapeNames{EnumName{VignetteShape::RoundedSquare, "roundedSquare"},
                                         EnumName{VignetteShape::CushionSquare, "cushionSquare"},
                                         EnumName{VignetteShape::SoftSquare, "softSquare"},
                                         EnumName{VignetteShape::BlendedSquare, "blendedSquare"},
                                         EnumName{VignetteShape::Circle, "circle"},
                                         EnumName{VignetteShape::Sides, "sides"}};
// Selected by the type of its argument, whose value is ignored; the returned view points at a
// constant that lives for the whole program.
constexpr auto EnumNames(VignetteShape /*unused*/) {
    return std::span(kVignetteShapeNames);
}

/// Darkens or tints the picture towards its edges.
struct SettingsEffectVignetteFilter : SettingsOf<SettingsEffectVignetteFilter> {
    static inline const std::string CLASS_ID = "EffectVignetteFilter";

    VignetteShape shape = VignetteShape::Circle;
    uint32_t smoothFalloff = 1;
    uint32_t correctAspect = 1;
    Color color{0, 0, 0, 255};
    double centerX = 0.5;
    double centerY = 0.5;
    // With the defaults the falloff spans 0.3 to 0.8: when linear, a point at 0.425 gets (0.425 -
    // 0.3) / 0.5, a quarter of the colour. Nothing here forces the inner radius to be the smaller,
    // since the reverse order is a valid choice.
    double innerRadius = 0.3;
    double outerRadius = 0.8;
    float intensity = 1;

    // Either zero is enough: alpha is the strength at the outer radius, so a red with alpha 0
    // tints nothing even at intensity 1.
    bool IsEmpty() const override { return intensity == 0 || color.a == 0; }
    static auto Fields() {
        using S = SettingsEffectVignetteFilter;
        return std::tuple{
            Field{"shape", &S::shape, "outline of the darkening: squares rounded in four ways, a circle, or the sides"},
            Field{"smoothFalloff", &S::smoothFalloff, {0, 1}, "1 eases the falloff in and out, 0 makes it linear"},
            Field{"correctAspect",
                  &S::correctAspect,
                  {0, 1},
                  "1 measures the shape on screen, so a circle stays round; 0 stretches it with the frame"},
            Field{"color", &S::color, "colour towards the edges; its alpha is the strength at the outer radius"},
            Field{"centerX", &S::centerX, {0, 1}, "centre across, 0 at the left edge, 1 at the right"},
            Field{"centerY", &S::centerY, {0, 1}, "centre down, 0 at the top edge, 1 at the bottom"},
            Field{"innerRadius",
                  &S::innerRadius,
                  {0, 2},
                  "distance from the centre, as a share of the frame, where the darkening begins"},
            Field{"outerRadius",
                  &S::outerRadius,
                  {0, 2},
                  "distance where the colour is reached; below the inner radius the centre darkens instead"},
            Field{"intensity", &S::intensity, {0, 1}, "1 gives the vignette in full, 0 the input"}};
    }
};

}  // namespace Kelpin::Proc
