/*
 * Shifts the red, green and blue of a pixel by separate amounts for shadows, midtones and
 * highlights, each weighted by the pixel's lightness. Processing turns the integer settings into
 * fractions, and the shader does the weighting for each pixel. If luminosity is to be preserved,
 * the shifted colour gives only its hue and saturation, and the lightness from before the shift is
 * put back.
 */
#include <glm/glm.hpp>

#include "effects/color/GimpEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// The weights of shadows, midtones and highlights are ramps in lightness that cross at a third
// and two thirds.
const ShaderSourceKeeper program{"EffectGIMPBalanceChroma", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform vec3 shadows;
uniform vec3 midtones;
uniform vec3 highlights;
uniform int preserveLuminosity;

const float kRamp = 0.25;
const float kThird = 0.333;
const float kScale = 0.7;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    float lightness = kelpin_RGB2HSL_(color.rgb).z;
    float shadowWeight = clamp((lightness - kThird) / -kRamp + 0.5, 0.0, 1.0);
    float lowMid = clamp((lightness - kThird) / kRamp + 0.5, 0.0, 1.0);
    float highMid = clamp((lightness + kThird - 1.0) / -kRamp + 0.5, 0.0, 1.0);
    float midWeight = lowMid * highMid;
    float highlightWeight = clamp((lightness + kThird - 1.0) / kRamp + 0.5, 0.0, 1.0);
    vec3 shift = (shadows * shadowWeight + midtones * midWeight + highlights * highlightWeight) * kScale;
    vec4 result = clamp(vec4(color.rgb + shift, color.a), 0.0, 1.0);
    if (preserveLuminosity != 0) {
        vec3 hsl = kelpin_RGB2HSL_(result.rgb);
        result.rgb = kelpin_HSL2RGB_(vec3(hsl.xy, lightness));
    }
    gl_FragColor = result;
}
)glsl",
                                 "EffectGIMPBalanceChroma"};

// The division is done in floats, since glm::vec3 converts the integers first: 50 gives 0.5, where
// an integer division would give 0.
glm::vec3 Percent(const std::array<int32_t, 3>& amounts) {
    constexpr float kPercent = 100;
    return glm::vec3(amounts[0], amounts[1], amounts[2]) / kPercent;
}

}  // namespace

void EffectGIMPBalanceChroma::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                         const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    // At lightness 0.5 only the midtones count, so a midtone amount of 50 moves its channel by 0.5
    // * 0.7 = 0.35; at 0.333 shadows and midtones weigh one half each.
    Pass(storage, program)
        .PerPixel("tex", src)
        .Uniform("shadows", Percent(settings.shadows))
        .Uniform("midtones", Percent(settings.midtones))
        .Uniform("highlights", Percent(settings.highlights))
        .Uniform("preserveLuminosity", settings.preserveLuminosity ? 1 : 0)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
