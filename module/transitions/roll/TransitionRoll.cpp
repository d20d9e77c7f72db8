#include "transitions/roll/TransitionRoll.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "framework/Pass.h"
#include "framework/Quads.h"

namespace Kelpin::Ogl {
namespace {

// s is the place on the sheet that the outer turn of the roll shows at this pixel; where the
// sheet does not reach that far, the inner surface shows instead. D darkens the roll towards its
// silhouette, and h lights the outer turn, most where it faces the viewer.
std::string RollShader(const char* along, const char* place, bool towardsLowEnd) {
    const std::string head = std::string(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex1;
uniform float cx;
uniform float R;

const float M_PI = 3.1416;
const float MIN_RADIUS = 0.000001;

vec2 Place(float along) {
    return )glsl") + place + R"glsl(;
}

void main() {
    float radius = max(R, MIN_RADIUS);
    float position = TexCoord0.)glsl" +
                             along + ";\n";
    const std::string body = towardsLowEnd ? R"glsl(
    float fi = asin(clamp((cx - position) / radius, -1.0, 1.0));
    float s = cx + R * (M_PI + fi);
    float inner = s > 1.0 ? 1.0 : 0.0;
    float shown = inner > 0.5 ? s - R * (M_PI + 2.0 * fi) : s;
)glsl"
                                           : R"glsl(
    float fi = asin(clamp((position - cx) / radius, -1.0, 1.0));
    float s = cx - R * (M_PI + fi);
    float inner = s < 0.0 ? 1.0 : 0.0;
    float shown = inner > 0.5 ? s + R * (M_PI + 2.0 * fi) : s;
)glsl";
    return head + body + R"glsl(
    float outer = 1.0 - inner;
    vec4 color = texture2D(tex1, Place(shown));
    float D = 0.2 + 0.8 * cos(fi);
    float h = 0.3 / (16.0 * (1.0 - D) + D);
    gl_FragColor = vec4((color.rgb * inner + (color.rgb + h) * outer) * D, color.a);
}
)glsl";
}

// In this order: the order of the direction table below.
const std::array<ShaderSourceKeeper, 4> programs{
    ShaderSourceKeeper{"TransitionRollRight", VShader::Id::FullFrame,
                       RollShader("x", "vec2(along, TexCoord0.y)", false), "TransitionRoll"},
    ShaderSourceKeeper{"TransitionRollDown", VShader::Id::FullFrame, RollShader("y", "vec2(TexCoord0.x, along)", false),
                       "TransitionRoll"},
    ShaderSourceKeeper{"TransitionRollLeft", VShader::Id::FullFrame, RollShader("x", "vec2(along, TexCoord0.y)", true),
                       "TransitionRoll"},
    ShaderSourceKeeper{"TransitionRollUp", VShader::Id::FullFrame, RollShader("y", "vec2(TexCoord0.x, along)", true),
                       "TransitionRoll"},
};
constexpr int kRight = 0;
constexpr int kDown = 1;
constexpr int kLeft = 2;
constexpr int kUp = 3;

constexpr double kSizeScale = 0.4 / 600;
constexpr float kQuarterTurn = 1.5707963267948966F;
constexpr float kThreeQuarterTurns = 4.71238898038469F;

/// A texture rectangle [u0, u1] x [v0, v1] drawn in place, its bounds clamped to the frame.
struct Rect {
    float u0 = 0;
    float u1 = 1;
    float v0 = 0;
    float v1 = 1;
};

PackedMesh InPlace(Rect rect) {
    const auto clamp = [](float value) { return std::clamp(value, 0.0F, 1.0F); };
    rect = {clamp(rect.u0), clamp(rect.u1), clamp(rect.v0), clamp(rect.v1)};
    PackedMesh mesh;
    mesh.ReserveQuad(1);
    uint32_t next = 0;
    AppendQuad(rect.u0, rect.v0, 2 * rect.u0 - 1, 2 * rect.v0 - 1, rect.u1, rect.v1, 2 * rect.u1 - 1, 2 * rect.v1 - 1,
               mesh.vertices, mesh.indices, next);
    return mesh;
}

using Direction = Proc::SettingsTransitionRoll::Direction;

Direction Mirrored(Direction direction) {
    switch (direction) {
        case Direction::Left:
            return Direction::Right;
        case Direction::Right:
            return Direction::Left;
        case Direction::Up:
            return Direction::Down;
        case Direction::Down:
            return Direction::Up;
    }
    return direction;
}

}  // namespace

RollCylinder RollAt(uint32_t size, double q) {
    const double r = size * kSizeScale;
    // At q = 1 the roll's trailing edge, position - radius, reaches the far edge of the frame.
    const auto position = static_cast<float>((std::sqrt((r + 4) * r) + r + 2) * 0.5 * q);
    const auto radius = static_cast<float>(std::sqrt(position * r));
    const float theta = position / radius;
    RollCylinder cylinder{position, radius, position - radius, position + radius};
    // Before a quarter turn the roll reaches back only to its silhouette; an undefined theta (no
    // roll yet) and an infinite one (no thickness) fall through to the last case.
    if (theta < kQuarterTurn) {
        cylinder.near = position - std::sin(theta) * radius;
        cylinder.far = position;
    } else if (theta < kThreeQuarterTurns) {
        cylinder.far = std::max(position - std::sin(theta) * radius, position);
    }
    return cylinder;
}

void TransitionRoll::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    FramePtr sheet = first->FrameData()->ConvertToRGBA(storage);
    FramePtr beneath = second->FrameData()->ConvertToRGBA(storage);
    double q = progress;
    Direction direction = settings.GetDir();
    if (settings.GetType() == Proc::SettingsTransitionRoll::Type::Unroll) {
        q = 1 - progress;
        std::swap(sheet, beneath);
        direction = Mirrored(direction);
    }
    const RollCylinder roll = RollAt(settings.GetSize(), q);
    const float e1 = roll.near;
    const float e2 = roll.far;
    int program = kRight;
    float cx = roll.position;
    Rect uncovered;
    Rect flat;
    Rect strip;
    switch (direction) {
        case Direction::Left:
            program = kLeft;
            cx = 1 - roll.position;
            uncovered = {1 - e1, 1, 0, 1};
            flat = {0, 1 - e2, 0, 1};
            strip = {1 - e2, 1 - e1, 0, 1};
            break;
        case Direction::Right:
            uncovered = {0, e2, 0, 1};
            flat = {e1, 1, 0, 1};
            strip = {e2, e1, 0, 1};
            break;
        case Direction::Up:
            program = kUp;
            cx = 1 - roll.position;
            uncovered = {0, 1, 1 - e1, 1};
            flat = {0, 1, 0, 1 - e2};
            strip = {0, 1, 1 - e2, 1 - e1};
            break;
        case Direction::Down:
            program = kDown;
            uncovered = {0, 1, 0, e2};
            flat = {0, 1, e1, 1};
            strip = {0, 1, e2, e1};
            break;
    }
    storage.FBO().Attach(dst->GetFirstTexture());
    sheet->Draw(Quad(InPlace(flat), GL_STREAM_DRAW), storage);
    beneath->Draw(Quad(InPlace(uncovered), GL_STREAM_DRAW), storage);
    Pass(storage, programs[program])
        .Sampled("tex1", sheet)
        .Uniform("cx", cx)
        .Uniform("R", roll.radius)
        .DrawInto(*dst, Quad(InPlace(strip), GL_STREAM_DRAW));
}

}  // namespace Kelpin::Ogl
