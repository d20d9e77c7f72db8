#include <cmath>

#include "framework/Pass.h"
#include "transitions/wipes/ShapeWipes.h"

namespace Kelpin::Ogl {
namespace {

// tex_top shows outside the circle, tex_bot inside; the soft edge lies just inside the radius.
const ShaderSourceKeeper program{"TransitionCircle", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex_top;
uniform sampler2D tex_bot;
uniform float aspect;
uniform float radius;

const float EPSILON = 0.005;
const float REVERT_EPSILON = 200.0;

void main() {
    vec4 outside = texture2D(tex_top, TexCoord0);
    vec4 inside = texture2D(tex_bot, TexCoord0);
    vec2 offset = (TexCoord0 - vec2(0.5, 0.5)) * vec2(aspect, 1.0);
    float s = length(offset) - radius;
    if (s >= 0.0) {
        gl_FragColor = outside;
    } else if (s < -EPSILON) {
        gl_FragColor = inside;
    } else {
        gl_FragColor = kelpin_mixRGBA_(inside, outside, s * REVERT_EPSILON + 1.0);
    }
}
)glsl",
                                 "TransitionCircle"};

// Carries the hard edge a little beyond the half-diagonal, so that the corners end up inside.
constexpr float kRadiusMargin = 1.005F;

}  // namespace

void TransitionCircle::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                  double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const bool opens = CopySettings().GetDirection() == Proc::SettingsTransitionCircle::Directions::Open;
    const auto p = static_cast<float>(progress);
    const Conf::FrameInfo info = first->GetFrameInfo();
    const float aspect = static_cast<float>(info.width * info.aspectNumerator) /
                         static_cast<float>(info.height * info.aspectDenominator);
    const double diagonal = std::sqrt(static_cast<double>(aspect * aspect + 1));
    const float radius = (opens ? p : 1 - p) * static_cast<float>(diagonal * 0.5) * kRadiusMargin;
    // The pictures are bound in the order of their samplers' units.
    Pass pass(storage, program);
    if (opens) {
        pass.PerPixel("tex_top", first).PerPixel("tex_bot", second);
    } else {
        pass.PerPixel("tex_bot", first).PerPixel("tex_top", second);
    }
    pass.Uniform("aspect", aspect).Uniform("radius", radius).DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
