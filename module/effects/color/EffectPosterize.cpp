/*
 * Reduces a frame to a few brightness steps in one draw without state between frames, where
 * intensity 0 keeps the colour as it was.
 */
#include "effects/color/SimpleColorEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Quantises luma and scales the colour by quantised over actual luma.
const ShaderSourceKeeper program{"EffectPosterize", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float levels;
uniform float intensity;

const float kLumaFloor = 0.000001;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    float luma = kelpin_RGBA2Y_(color);
    float ratio = floor(luma * levels + 0.5) / (levels * luma + kLumaFloor);
    float amplitude = (ratio - 1.0) * intensity + 1.0;
    gl_FragColor = vec4(color.rgb * amplitude, color.a);
}
)glsl",
                                 "EffectPosterize"};

}  // namespace

// With levels 4, a luma of 0.6 gives floor(2.9) = 2 over 2.4, a ratio of 0.833, and so lands on
// 0.5. Intensity 0.5 moves it only to 0.55.
void EffectPosterize::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                 const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    Pass(storage, program)
        .PerPixel("tex", src)
        .Uniform("levels", static_cast<float>(settings.levels))
        .Uniform("intensity", settings.intensity)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
