#include <algorithm>
#include <string>

#include <glm/glm.hpp>

#include "framework/DisplayAspect.h"
#include "framework/Errors.h"
#include "framework/Pass.h"
#include "transitions/wipes/ShapeWipes.h"

namespace Kelpin::Ogl {
namespace {

// direction.xy moves the origin to the entry edge or corner, direction.zw weighs the distance
// from it; the front is `width` wide.
// The straight front's weight is affine in the texture coordinate: worked out at the corners, it
// is interpolated exactly, and the fragments only clamp it.
const ShaderSourceKeeper straightProgram{"TransitionWipe", std::string(R"glsl(
attribute vec4 vbo_xy_uv;
uniform float progress;
uniform float width;
uniform vec4 direction;
varying vec2 TexCoord0;
varying float front;

void main() {
    TexCoord0 = vbo_xy_uv.xy;
    front = (progress - dot(vbo_xy_uv.xy + direction.xy, direction.zw)) / width;
    gl_Position = vec4(vbo_xy_uv.zw, 0.0, 1.0);
}
)glsl"),
                                         std::string(R"glsl(
varying vec2 TexCoord0;
varying float front;
uniform sampler2D tex_top;
uniform sampler2D tex_bot;

void main() {
    gl_FragColor = kelpin_mixRGBA_(texture2D(tex_top, TexCoord0), texture2D(tex_bot, TexCoord0), clamp(front, 0.0, 1.0));
}
)glsl"),
                                         "TransitionWipe"};

// The arrow's point sits at direction.xy; its flanks bend towards the middle row.
const ShaderSourceKeeper arrowProgram{"TransitionWipeCorner", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex_top;
uniform sampler2D tex_bot;
uniform float progress;
uniform float width;
uniform vec4 direction;

void main() {
    vec2 distance = abs(TexCoord0 - direction.xy);
    distance.y = mix(distance.y, 0.5, distance.x);
    float s = (progress - dot(distance, direction.zw)) / width;
    gl_FragColor = kelpin_mixRGBA_(texture2D(tex_top, TexCoord0), texture2D(tex_bot, TexCoord0), clamp(s, 0.0, 1.0));
}
)glsl",
                                      "TransitionWipe"};

using Type = Proc::SettingsTransitionWipe::Type;

/// The origin shift and the distance weights of each type; the diagonal weights make the front
/// perpendicular to the displayed diagonal.
glm::vec4 WipeDirection(Type type, float aspect) {
    const float across = aspect / (aspect + 1);
    const float down = 1 / (aspect + 1);
    switch (type) {
        case Type::FromBottom:
            return {0, -1, 0, -1};
        case Type::FromTop:
            return {0, 0, 0, 1};
        case Type::FromRight:
            return {-1, 0, -1, 0};
        case Type::FromLeft:
            return {0, 0, 1, 0};
        case Type::FromBottomRight:
            return {-1, -1, -across, -down};
        case Type::FromTopRight:
            return {-1, 0, -across, down};
        case Type::FromBottomLeft:
            return {0, -1, across, -down};
        case Type::FromTopLeft:
            return {0, 0, across, down};
        case Type::ArrowFromLeft:
            return {0, 0.5F, across, down};
        case Type::ArrowFromRight:
            return {1, 0.5F, across, down};
    }
    THROW_EFFECT_EXCEPTION("Unknown wipe type");
}

}  // namespace

void TransitionWipe::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const float aspect = DisplayAspect(first->GetFrameInfo());
    const glm::vec4 direction = WipeDirection(settings.wipeType, aspect);
    const float width =
        static_cast<float>(std::clamp(settings.wipeWidthLevel, 0, Proc::SettingsTransitionWipe::kMaxWidthLevel) + 1) /
        5.0F;
    const bool arrow = settings.wipeType == Type::ArrowFromLeft || settings.wipeType == Type::ArrowFromRight;
    // The distance term runs to 1, or to the arrow's far corner, so the front starts just outside
    // the frame and has just left it at the end.
    const double reach = arrow ? (aspect + 0.5) / (aspect + 1) : 1.0;
    Pass(storage, arrow ? arrowProgram : straightProgram)
        .PerPixel("tex_top", first)
        .PerPixel("tex_bot", second)
        .Uniform("progress", static_cast<float>((reach + width) * progress))
        .Uniform("width", width)
        .Uniform("direction", direction)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
