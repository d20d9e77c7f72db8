#include <string>

#include "framework/Errors.h"
#include "transitions/distortion/DistortionTransitions.h"

namespace Kelpin::Ogl {
namespace {

// Outside the circle the outgoing picture is turned about the point by an angle that is largest
// at the rim and has faded out 0.2 t / (1 - t) + 0.05 beyond it.
const ShaderSourceKeeper program{"TransitionSpiral", VShader::Id::FullFrame,
                                 [] {
                                     return std::string(kCircleDeclarations) + R"glsl(
const float SWIRL_REACH = 0.2;
const float RIM_OFFSET = 0.05;
const float SWIRL_SCALE = 20.0;
const float RIM_SHARPNESS = 300.0;

void main() {
    float l = max(distance(TexCoord0 * aspect, v_src * aspect) - t * biggest_side, 0.0);
    float g = max(SWIRL_REACH * t - (l - RIM_OFFSET) * (1.0 - t), 0.0) * SWIRL_SCALE;
    g = g * g;
    mat2 turn = mat2(cos(g), sin(g), -sin(g), cos(g));
    vec2 swirled = turn * ((TexCoord0 - v_src) * aspect) / aspect + v_src;
    vec4 outgoing = texture2D(tex_top, swirled);
    vec4 incoming = texture2D(tex_bot, TexCoord0);
    gl_FragColor = kelpin_mixRGBA_(incoming, outgoing, min(l * RIM_SHARPNESS, 1.0));
}
)glsl";
                                 },
                                 "TransitionSpiral"};

glm::vec2 SpiralPoint(Proc::SettingsTransitionSpiral::Type type) {
    using Type = Proc::SettingsTransitionSpiral::Type;
    switch (type) {
        case Type::FromTopLeft:
            return {0, 0};
        case Type::FromBottomRight:
            return {1, 1};
        case Type::FromCenter:
            return {0.5F, 0.5F};
    }
    THROW_EFFECT_EXCEPTION("Unknown spiral type");
}

}  // namespace

void TransitionSpiral::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                  double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const glm::vec2 point = SpiralPoint(CopySettings().GetType());
    const Conf::FrameInfo info = first->GetFrameInfo();
    DrawCircleTransition(program, MakeCircleOrigin(point, info.width, info.height), dst, first, second, progress,
                         storage);
}

}  // namespace Kelpin::Ogl
