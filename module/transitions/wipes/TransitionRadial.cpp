#include <numbers>

#include "framework/Errors.h"
#include "framework/Pass.h"
#include "transitions/wipes/ShapeWipes.h"

namespace Kelpin::Ogl {
namespace {

// The angle runs from 0 straight towards v = 0 through the side of u = 1, and s is an arc length,
// so the soft edge is equally wide at every radius. The ray at angle 0 counts as a full turn, and
// the centre, where every angle meets, switches hard half way, so that neither end of the sweep
// leaves a stray pixel there. The soft edge runs ahead of the sweep's front and is never wider
// than the arc already swept at its radius: at the start it has no width, so that the sweep
// starts on the picture ahead of it alone.
const ShaderSourceKeeper program{"TransitionRadial", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex_top;
uniform sampler2D tex_bot;
uniform float progress;
uniform float revertaspect;
uniform float M_PI;

const float EPSILON = 0.0031830988618379067153776752674;
const float MIN_RADIUS = 0.0001;

void main() {
    vec4 ahead = texture2D(tex_top, TexCoord0);
    vec4 behind = texture2D(tex_bot, TexCoord0);
    vec2 offset = TexCoord0 - vec2(0.5, 0.5);
    float radius = length(offset);
    float angle = M_PI;
    float arm = EPSILON;
    if (radius > MIN_RADIUS) {
        angle = atan(offset.x, -revertaspect * offset.y);
        if (angle <= 0.0) {
            angle += 2.0 * M_PI;
        }
        arm = radius;
    }
    float s = (angle - progress) * arm;
    float edge = min(EPSILON, progress * arm);
    if (s >= edge) {
        gl_FragColor = ahead;
    } else if (s < 0.0) {
        gl_FragColor = behind;
    } else {
        gl_FragColor = kelpin_mixRGBA_(behind, ahead, s / edge);
    }
}
)glsl",
                                 "TransitionRadial"};

constexpr double kTurn = 6.283185307179586;
constexpr float kPi = std::numbers::pi_v<float>;

}  // namespace

void TransitionRadial::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                  double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    using Directions = Proc::SettingsTransitionRadial::Directions;
    const Directions direction = CopySettings().GetDirection();
    if (direction != Directions::Clockwise && direction != Directions::CounterClockwise) {
        THROW_EFFECT_EXCEPTION("Unknown radial direction");
    }
    const bool clockwise = direction == Directions::Clockwise;
    const double aspect = first->GetFrameInfo().DisplayAspect();
    Pass pass(storage, program);
    if (clockwise) {
        pass.PerPixel("tex_top", first).PerPixel("tex_bot", second);
    } else {
        pass.PerPixel("tex_bot", first).PerPixel("tex_top", second);
    }
    pass.Uniform("progress", static_cast<float>((clockwise ? progress : 1 - progress) * kTurn))
        .Uniform("revertaspect", static_cast<float>(1 / aspect))
        .Uniform("M_PI", kPi)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
