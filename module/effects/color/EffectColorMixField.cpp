/*
 * Repaints the pixels brighter than a threshold with the filler colour, scaled by their luma and
 * the contrast, and leaves the others as they are.
 */
#include "effects/color/SimpleColorEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// The comparison is strict, so a luma equal to the threshold keeps its colour. A luma of 0.7 gives
// a field of 0.7 at contrast 0.5, but 0.7 + 0.2 - 1 at contrast 0.1, which the clamp turns to 0
// and so to black.
const ShaderSourceKeeper program{"EffectColorMixField", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float threshold;
uniform float contrast;
uniform vec4 filler;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    float luma = kelpin_RGBA2Y_(color);
    if (luma > threshold) {
        float field = clamp(luma + 2.0 * contrast - 1.0, 0.0, 1.0);
        gl_FragColor = vec4(field * filler.rgb, color.a);
    } else {
        gl_FragColor = color;
    }
}
)glsl",
                                 "EffectColorMixField"};

}  // namespace

void EffectColorMixField::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                     const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    Pass(storage, program)
        .PerPixel("tex", src)
        .Uniform("threshold", settings.threshold)
        .Uniform("contrast", settings.contrast)
        .Uniform("filler", settings.filler.ToColorF())
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
