/*
 * Uncovers the incoming picture through a growing circle while the outgoing one is magnified
 * around it. Processing turns the type in the settings into a starting point, derives the circle
 * from that and the size of the first picture, and hands both pictures to a single draw. The
 * program multiplies by 1 - t where a magnification would divide, so progress 1 is well defined:
 * the outgoing weight is then 0.
 */
#include <algorithm>
#include <cmath>

#include "framework/Errors.h"
#include "framework/Pass.h"
#include "transitions/distortion/DistortionTransitions.h"

namespace Kelpin::Ogl {
namespace {

// Outside the circle (l > 0) the outgoing picture is magnified about the point by 1 / (1 - t)
// and, within 0.1 of the rim, drawn further into it; the soft rim lies within 0.05 outside.
const ShaderSourceKeeper program{"TransitionLens", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex_top;
uniform sampler2D tex_bot;
uniform vec2 v_src;
uniform vec2 aspect;
uniform float t;
uniform float biggest_side;

const float PULL_WIDTH = 10.0;
const float RIM_SHARPNESS = 20.0;

void main() {
    float l = distance(TexCoord0 * aspect, v_src * aspect) - t * biggest_side;
    float i = 1.0 - t;
    vec2 pulled = (TexCoord0 - v_src) * i * clamp(l * PULL_WIDTH, 0.0, 1.0) + v_src;
    vec4 outgoing = texture2D(tex_top, pulled);
    vec4 incoming = texture2D(tex_bot, TexCoord0);
    gl_FragColor = kelpin_mixRGBA_(incoming, outgoing, clamp(l * RIM_SHARPNESS * i, 0.0, 1.0));
}
)glsl",
                                 "TransitionLens"};

// Points are in texture units with y growing downwards, so the bottom left corner is (0, 1).
glm::vec2 LensPoint(Proc::SettingsTransitionLens::Type type) {
    using Type = Proc::SettingsTransitionLens::Type;
    switch (type) {
        case Type::FromTopLeft:
            return {0, 0};
        case Type::FromBottomLeft:
            return {0, 1};
        case Type::FromCenter:
            return {0.5F, 0.5F};
    }
    // Reached by a value outside the enumerators above, for instance one cast from an integer.
    THROW_EFFECT_EXCEPTION("Unknown lens type");
}

}  // namespace

CircleOrigin MakeCircleOrigin(const glm::vec2& point, int width, int height) {
    const float across = std::max(point.x, 1 - point.x);
    const float down = std::max(point.y, 1 - point.y);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    return {point, std::sqrt(across * across + down * down), {w < h ? w / h : 1.0F, h < w ? h / w : 1.0F}};
}

void DrawCircleTransition(const ShaderSourceKeeper& circleProgram, const CircleOrigin& origin, FramePtr& dst,
                          const DataVideoPtr& first, const DataVideoPtr& second, double progress,
                          const ShaderStorage& storage) {
    Pass(storage, circleProgram)
        .Sampled("tex_top", first)
        .PerPixel("tex_bot", second)
        .Uniform("v_src", origin.point)
        .Uniform("aspect", origin.aspect)
        .Uniform("t", static_cast<float>(progress))
        .Uniform("biggest_side", origin.biggestSide)
        .DrawInto(*dst);
}

void TransitionLens::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    // The settings are copied once per frame, so a change arriving during the draw takes effect
    // with the next one.
    const glm::vec2 point = LensPoint(CopySettings().GetType());
    // Only the proportions of this size matter, as they make the circle round; the second
    // picture's size plays no part.
    const Conf::FrameInfo info = first->GetFrameInfo();
    DrawCircleTransition(program, MakeCircleOrigin(point, info.width, info.height), dst, first, second, progress,
                         storage);
}

}  // namespace Kelpin::Ogl
