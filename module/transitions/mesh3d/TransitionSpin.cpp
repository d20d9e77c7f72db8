#include <numbers>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "transitions/mesh3d/MeshTransitions.h"
#include "transitions/mesh3d/Scene3d.h"

namespace Kelpin::Ogl {
namespace {

// The band along the turning rectangle's edges is 1/eps_1 of its size, so that it stays a few
// pixels wide while the rectangle grows.
const ShaderSourceKeeper picture{"TransitionSpin1", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float eps_1;

void main() {
    vec2 offset = eps_1 * min(TexCoord0, 1.0 - TexCoord0);
    vec4 color = texture2D(tex, TexCoord0);
    gl_FragColor = vec4(color.rgb, min(min(min(offset.x, offset.y), 1.0), color.a));
}
)glsl",
                                 "TransitionSpin"};

// For an empty moving picture: opaque at the rectangle's edge and clear inside, so that under
// the minimum equation the rectangle cuts a soft window into the background's alpha.
const ShaderSourceKeeper window{"TransitionSpin2", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform float eps_1;

void main() {
    vec2 offset = eps_1 * min(TexCoord0, 1.0 - TexCoord0);
    gl_FragColor = vec4(0.0, 0.0, 0.0, clamp(1.0 - min(offset.x, offset.y), 0.0, 1.0));
}
)glsl",
                                "TransitionSpin"};

constexpr double kEighthTurn = std::numbers::pi * 0.25;
constexpr double kNarrowestBand = 10;
constexpr double kBandGrowth = 390;

/// The rectangle at scale q, turned by (q - 1) eighth turns, in `vbo_xy_uv` vertices. It turns in
/// clip coordinates, so on a frame that is not square the turning picture is sheared by the
/// frame's proportions, and it is upright and undistorted again at full size.
PackedMesh TurnedRectangle(float q) {
    const auto angle = static_cast<float>((q - 1) * kEighthTurn);
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0F), angle, glm::vec3(0, 0, 1));
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<float> vertices;
    for (int i = 0; i < 4; ++i) {
        const glm::vec4 turned = turn * glm::vec4(corners[i], 1, 1);
        vertices.insert(vertices.end(), {uvs[i].x, uvs[i].y, q * turned.x, q * turned.y});
    }
    return PackedMesh::OneQuad(std::move(vertices));
}

}  // namespace

void TransitionSpin::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto type = CopySettings().GetType();
    using Type = Proc::SettingsTransitionSpin::Type;
    const auto q = static_cast<float>(type == Type::SpinIn ? progress : 1 - progress);
    const Quad rectangle(TurnedRectangle(q), GL_DYNAMIC_DRAW);
    const bool spinsOut = type == Type::SpinOut;
    const DataVideoPtr& still = spinsOut ? second : first;
    const DataVideoPtr& moving = spinsOut ? first : second;

    Pass(storage, BuiltinProgram::MeshTexture).PerPixel("tex", still).DrawInto(*dst);
    const double band = kNarrowestBand + kBandGrowth * q;
    BlendMovingOverStill(
        *still, *moving,
        [&] { Pass(storage, picture).Sampled("tex", moving).Uniform("eps_1", band).DrawInto(*dst, rectangle); },
        [&] { Pass(storage, window).Uniform("eps_1", band).DrawInto(*dst, rectangle); });
}

}  // namespace Kelpin::Ogl
