#include <glm/glm.hpp>

#include "framework/Pass.h"
#include "transitions/wipes/ShapeWipes.h"

namespace Kelpin::Ogl {
namespace {

// i is the distance from the middle line across the direction of motion. Inside the opening the
// outgoing picture dissolves towards the edges of the door; the middle line itself belongs to
// the outgoing picture until the door starts to open, so that the first frame is the outgoing
// picture whole.
const ShaderSourceKeeper program{"TransitionSlidingDoor", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex_top;
uniform sampler2D tex_bot;
uniform float progress;
uniform vec2 direction;

void main() {
    vec4 outgoing = texture2D(tex_top, TexCoord0);
    vec4 incoming = texture2D(tex_bot, TexCoord0);
    float i = abs(dot(TexCoord0 - 0.5, direction));
    if (progress > i && progress < 1.0 - i) {
        gl_FragColor = mix(incoming, outgoing, 1.0 - 2.0 * i);
    } else if (progress <= i) {
        gl_FragColor = outgoing;
    } else {
        gl_FragColor = incoming;
    }
}
)glsl",
                                 "TransitionSlidingDoor"};

}  // namespace

void TransitionSlidingDoor::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                       double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const bool vertical = CopySettings().GetDirection() == Proc::SettingsTransitionSlidingDoor::Directions::Vertical;
    Pass(storage, program)
        .PerPixel("tex_top", first)
        .PerPixel("tex_bot", second)
        .Uniform("progress", progress)
        .Uniform("direction", vertical ? glm::vec2(0, 1) : glm::vec2(1, 0))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
