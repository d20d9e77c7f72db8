/*
 * Crossfades two pictures while the settings' type decides which of them is magnified: the
 * outgoing one grows, the incoming one shrinks back to its normal size.
 */
#include "framework/Pass.h"
#include "transitions/mixing/MixingTransitions.h"

namespace Kelpin::Ogl {
namespace {

// Each picture is magnified about the centre by 1 / scale.
const ShaderSourceKeeper program{"TransitionZoom", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform float extAlpha;
uniform float scale0;
uniform float scale1;

void main() {
    vec4 outgoing = texture2D(tex0, (TexCoord0 - 0.5) * scale0 + 0.5);
    vec4 incoming = texture2D(tex1, (TexCoord0 - 0.5) * scale1 + 0.5);
    gl_FragColor = kelpin_mixRGBA_(outgoing, incoming, extAlpha);
}
)glsl",
                                 "TransitionZoom"};

}  // namespace

void TransitionZoom::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    using Type = Proc::SettingsTransitionZoom::Type;
    const Type type = CopySettings().GetType();
    const auto p = static_cast<float>(progress);
    // Over the transition the outgoing magnification runs from 1 to 3 and the incoming from 3 to
    // 1; at 0.25 they are 1.5 and 2.5. The shader gets the reciprocals, which stay at or below 1
    // for progress from 0 to 1, so sampling never leaves the picture.
    const float outgoingScale = (type == Type::ZoomOutgoing || type == Type::ZoomBoth) ? 2 * p + 1 : 1;
    const float incomingScale = (type == Type::ZoomIncoming || type == Type::ZoomBoth) ? 3 - 2 * p : 1;
    Pass(storage, program)
        .Sampled("tex0", first)
        .Sampled("tex1", second)
        .Uniform("extAlpha", progress)
        .Uniform("scale0", 1.0 / outgoingScale)
        .Uniform("scale1", 1.0 / incomingScale)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
