/*
 * Mixes the incoming picture over the outgoing one while a burst of brightness rises and falls on
 * it, all in one draw steered by two curves of the progress.
 */
#include <cmath>

#include "framework/Pass.h"
#include "transitions/mixing/MixingTransitions.h"

namespace Kelpin::Ogl {
namespace {

// B is brightened, its dark parts more than its bright ones, and mixed in.
const ShaderSourceKeeper program{"TransitionFlash", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform float abscissa;
uniform float extAlpha;

void main() {
    vec4 outgoing = texture2D(tex0, TexCoord0);
    vec4 incoming = texture2D(tex1, TexCoord0);
    float brightest = max(incoming.r, max(incoming.g, incoming.b));
    incoming = incoming + (1.0 - brightest) * abscissa * incoming;
    gl_FragColor = kelpin_mixRGBA_(outgoing, incoming, extAlpha);
}
)glsl",
                                 "TransitionFlash"};

}  // namespace

void TransitionFlash::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                 double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    constexpr double kPeak = 16.0;
    // The boost is 0 at both ends and peaks half way at 16 * 0.5 * 0.5 = 4, where a grey of 0.5
    // becomes 0.5 + 0.5 * 4 * 0.5 = 1.5. The fourth root brings the incoming picture in early: at
    // progress 0.0625 the mix is already 0.5.
    const double distance = progress < 0.5 ? progress : 1.0 - progress;
    Pass(storage, program)
        .PerPixel("tex0", first)
        .PerPixel("tex1", second)
        .Uniform("extAlpha", std::sqrt(std::sqrt(progress)))
        .Uniform("abscissa", kPeak * distance * distance)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
