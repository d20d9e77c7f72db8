/*
 * Fades the outgoing picture into a key colour during the first half and the incoming picture out
 * of it during the second, so a single input is read per frame.
 */
#include <glm/glm.hpp>

#include "framework/Pass.h"
#include "transitions/mixing/MixingTransitions.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSourceKeeper program{"TransitionThroughColor", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float mixFactor;
uniform vec4 color;

void main() {
    gl_FragColor = kelpin_mixRGBA_(texture2D(tex, TexCoord0), color, mixFactor);
}
)glsl",
                                 "TransitionThroughColor"};

}  // namespace

void TransitionThroughColor::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                        double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const bool firstHalf = progress < 0.5;
    const glm::vec4 key(settings.GetKeyColorR(), settings.GetKeyColorG(), settings.GetKeyColorB(),
                        settings.GetKeyColorA());
    // The factor is 0.5 at progress 0.25 and again at 0.75, and reaches 1 at 0.5 from either side,
    // so the inputs are swapped where the colour has its full weight.
    Pass(storage, program)
        .PerPixel("tex", firstHalf ? first : second)
        .Uniform("mixFactor", firstHalf ? 2.0 * progress : 2.0 - 2.0 * progress)
        .Uniform("color", key)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
