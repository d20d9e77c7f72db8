#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "framework/Errors.h"
#include "framework/Pass.h"
#include "ogl/Mesh.h"
#include "transitions/distortion/DistortionTransitions.h"

namespace Kelpin::Ogl {
namespace {

constexpr float kSwirlReach = 0.2F;
constexpr float kRimOffset = 0.05F;

// Outside the circle the outgoing picture is turned about the point by an angle that is largest
// at the rim and has faded out 0.2 t / (1 - t) + 0.05 beyond it.
const ShaderSourceKeeper program{"TransitionSpiral", VShader::Id::FullFrame,
                                 [] {
                                     return std::string(kCircleDeclarations) + R"glsl(
const float SWIRL_REACH = )glsl" + std::to_string(kSwirlReach) +
                                            R"glsl(;
const float RIM_OFFSET = )glsl" + std::to_string(kRimOffset) +
                                            R"glsl(;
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

// The program's work is known away from the rim: inside the circle it gives the incoming picture,
// and where the swirl has faded out the outgoing one. The zones are polygons in texture units that
// keep this many pixels clear of those bounds, and only the ring between them runs the program.
constexpr float kZoneMargin = 2;
constexpr int kZoneSides = 48;
// Beyond the frame from any point within it, in the aspect-corrected units of the program.
constexpr float kFarRadius = 8;

struct SpiralZones {
    PackedMesh inside;
    PackedMesh ring;
    PackedMesh outside;
};

void AddZoneQuad(PackedMesh& mesh, uint32_t first, uint32_t second, uint32_t third, uint32_t fourth) {
    mesh.indices.insert(mesh.indices.end(), {first, second, fourth, fourth, second, third});
}

/// The three zones for the circle of `radius` and the swirl that has faded out at `reach`, both
/// in the program's aspect-corrected units; `pixel` is one pixel in those units.
SpiralZones ZonesOf(const CircleOrigin& origin, float radius, float reach, float pixel) {
    const float halfStep = std::numbers::pi_v<float> / kZoneSides;
    // The inner polygon's corners lie within the circle, the outer polygon's sides beyond the reach.
    const std::array radii{std::max(radius - kZoneMargin * pixel, 0.0F),
                           (reach + kZoneMargin * pixel) / std::cos(halfStep), kFarRadius};
    const glm::vec2 centre = origin.point * origin.aspect;
    std::vector<float> rings;
    for (const float r : radii) {
        for (int side = 0; side < kZoneSides; ++side) {
            const float angle = static_cast<float>(2 * side) * halfStep;
            const glm::vec2 uv = (centre + r * glm::vec2(std::cos(angle), std::sin(angle))) / origin.aspect;
            rings.insert(rings.end(), {uv.x, uv.y, 2 * uv.x - 1, 2 * uv.y - 1});
        }
    }
    SpiralZones zones;
    zones.inside.vertices = {origin.point.x, origin.point.y, 2 * origin.point.x - 1, 2 * origin.point.y - 1};
    zones.inside.vertices.insert(zones.inside.vertices.end(), rings.begin(),
                                 rings.begin() + std::ptrdiff_t{4} * kZoneSides);
    zones.ring.vertices = zones.outside.vertices = rings;
    const auto sides = static_cast<uint32_t>(kZoneSides);
    for (uint32_t side = 0; side < sides; ++side) {
        const uint32_t next = (side + 1) % sides;
        zones.inside.indices.insert(zones.inside.indices.end(), {0, side + 1, next + 1});
        AddZoneQuad(zones.ring, side, next, sides + next, sides + side);
        AddZoneQuad(zones.outside, sides + side, sides + next, 2 * sides + next, 2 * sides + side);
    }
    return zones;
}

}  // namespace

void TransitionSpiral::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                  double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const glm::vec2 point = SpiralPoint(CopySettings().GetType());
    const Conf::FrameInfo info = first->GetFrameInfo();
    const CircleOrigin origin = MakeCircleOrigin(point, info.width, info.height);
    const auto t = static_cast<float>(progress);
    // Where the swirl angle of the program reaches 0.
    const float radius = t * origin.biggestSide;
    const float reach = t < 1 ? radius + kRimOffset + kSwirlReach * t / (1 - t) : kFarRadius;
    if (!(t > 0) || reach > kFarRadius / 2) {
        DrawCircleTransition(program, origin, dst, first, second, progress, storage);
        return;
    }
    const float pixel = 1 / static_cast<float>(std::max(info.width, info.height));
    const SpiralZones zones = ZonesOf(origin, radius, reach, pixel);
    // The ring first: the copies then read their pictures with nearest filtering.
    DrawCircleTransition(program, origin, dst, first, second, progress, storage, Quad(zones.ring, GL_STREAM_DRAW));
    Pass(storage, BuiltinProgram::Copy).PerPixel("tex", second).DrawInto(*dst, Quad(zones.inside, GL_STREAM_DRAW));
    Pass(storage, BuiltinProgram::Copy).PerPixel("tex", first).DrawInto(*dst, Quad(zones.outside, GL_STREAM_DRAW));
}

}  // namespace Kelpin::Ogl
