/*
 * Scales each output pixel's offset from the centre by a polynomial in its squared distance and
 * reads the source there. Processing hands three settings to the shader, which does the bending in
 * one pass.
 */
#include "effects/geometry/GeometryEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// distortion and zoom lie in -0.5..0.5, memberCount in 0..3: the powers of the squared distance
// from the centre that bend the picture.
const ShaderSourceKeeper program{"EffectLensDistiortion", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform float distortion;
uniform float zoom;
uniform int memberCount;

void main() {
    vec2 fromCentre = 2.0 * TexCoord0 - 1.0;
    float squared = dot(fromCentre, fromCentre);
    float scale = 2.0 - zoom;
    if (memberCount > 2) {
        scale += distortion * squared * squared * squared;
    }
    if (memberCount > 1) {
        scale += distortion * squared * squared;
    }
    if (memberCount > 0) {
        scale += distortion * squared;
    }
    vec2 scaled = fromCentre * scale;
    gl_FragColor = texture2D(tex0, 0.5 * (0.5 * scaled + 1.0));
}
)glsl",
                                 "EffectLensDistortion"};

}  // namespace

void EffectLensDistortion::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                      const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    // A scale of 2 is the identity, because the shader halves it again: zoom = 0.5 alone gives
    // 1.5, so pixels read at 0.75 of their distance and the picture is enlarged. The terms
    // accumulate: at the middle of an edge, where squared is 1, memberCount = 3 adds distortion
    // three times, while 0 leaves it without effect.
    Pass(storage, program)
        .Sampled("tex0", src)
        .Uniform("distortion", settings.GetDistortion())
        .Uniform("zoom", settings.GetZoom())
        .Uniform("memberCount", settings.GetMemberCount())
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
