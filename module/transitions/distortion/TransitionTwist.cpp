#include <string>
#include <utility>
#include <vector>

#include "framework/Pass.h"
#include "ogl/Mesh.h"
#include "transitions/distortion/DistortionTransitions.h"

namespace Kelpin::Ogl {
namespace {

// What every twist program declares. The twist front lies where x = 0; there the picture is
// squeezed to nothing and leaves transparent black, which is also what shows beside the squeezed
// picture elsewhere. m darkens a thin chamfer along the edges of the deformed picture. Each side of
// the front is drawn on its own with its own picture as `tex`, so that a pixel reads one picture.
const char* const kTwistCommon = R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float transition;
uniform float rAspect;

const float M_PI_2 = 3.1416 / 2.0;
const float MIN_SQUEEZE = 1e-4;

vec4 Chamfered(vec2 coord, float m) {
    return texture2D(tex, coord) * vec4(m, m, m, 1.0);
}
)glsl";

// Along an axis the picture is squeezed across it, towards the middle line. ALONG and ACROSS name
// the components, ACROSS_SCALE makes the chamfer as wide on screen for either axis.
std::string StraightSource(const char* along, const char* across, const char* acrossScale) {
    return std::string("#define ALONG ") + along + "\n#define ACROSS " + across + "\n#define ACROSS_SCALE " +
           acrossScale + "\n" + kTwistCommon + R"glsl(
const float R_CHAMFER = 800.0;

void main() {
    float x = clamp(TexCoord0.ALONG + transition, -1.0, 1.0);
    float squeeze = abs(sin(M_PI_2 * x));
    float offset = TexCoord0.ACROSS - 0.5;
    if (squeeze < MIN_SQUEEZE || abs(offset) > 0.5 * squeeze) {
        gl_FragColor = vec4(0.0);
        return;
    }
    vec2 coord = TexCoord0;
    coord.ACROSS = offset / squeeze + 0.5;
    float f = min(1.0, length((TexCoord0 - coord) * vec2(rAspect, 1.0)) * R_CHAMFER);
    float e = min(coord.ACROSS, 1.0 - coord.ACROSS) * ACROSS_SCALE;
    float m = 1.0 - (1.0 - min(1.0, e * R_CHAMFER * abs(x))) * f;
    gl_FragColor = Chamfered(coord, m);
}
)glsl";
}

const ShaderSourceKeeper horizontalProgram{"TransitionTwistHoriz", VShader::Id::FullFrame,
                                           [] { return StraightSource("x", "y", "1.0"); }, "TransitionTwist"};
const ShaderSourceKeeper verticalProgram{"TransitionTwistVert", VShader::Id::FullFrame,
                                         [] { return StraightSource("y", "x", "rAspect"); }, "TransitionTwist"};

// Along a diagonal the picture is squeezed across it: st is the point in the undeformed picture,
// relative to the centre, where MEAN runs along the squeezed direction and SPREAD across it.
// The test works on st x squeeze, so that nothing is divided by a squeeze of nearly 0.
std::string DiagonalSource(const char* along, const char* mean, const char* spread, const char* second) {
    return std::string("#define ALONG ") + along + "\n#define MEAN " + mean + "\n#define SPREAD " + spread +
           "\n#define SECOND " + second + "\n" + kTwistCommon + R"glsl(
const float R_CHAMFER = 500.0;

void main() {
    vec2 d = TexCoord0 - 0.5;
    float x = clamp(ALONG + transition, -1.0, 1.0);
    float squeeze = abs(sin(M_PI_2 * x));
    float mean = MEAN;
    float spread = SPREAD;
    vec2 scaled = vec2(mean * squeeze + spread, SECOND);
    if (squeeze < MIN_SQUEEZE || max(abs(scaled.s), abs(scaled.t)) > 0.5 * squeeze) {
        gl_FragColor = vec4(0.0);
        return;
    }
    vec2 coord = scaled / squeeze + 0.5;
    float f = min(1.0, distance(TexCoord0, coord) * R_CHAMFER);
    float e = min(min(coord.x, 1.0 - coord.x) * rAspect, min(coord.y, 1.0 - coord.y));
    float m = 1.0 - (1.0 - min(1.0, e * R_CHAMFER * abs(x) * (1.0 + f))) * f;
    gl_FragColor = Chamfered(coord, m);
}
)glsl";
}

const ShaderSourceKeeper diagonalProgram{"TransitionTwistDiag1", VShader::Id::FullFrame,
                                         [] {
                                             return DiagonalSource("TexCoord0.x + TexCoord0.y", "0.5 * (d.x + d.y)",
                                                                   "0.5 * (d.x - d.y)", "mean * squeeze - spread");
                                         },
                                         "TransitionTwist"};
const ShaderSourceKeeper antiDiagonalProgram{"TransitionTwistDiag2", VShader::Id::FullFrame,
                                             [] {
                                                 return DiagonalSource("TexCoord0.x + 1.0 - TexCoord0.y",
                                                                       "0.5 * (d.x - d.y)", "0.5 * (d.x + d.y)",
                                                                       "spread - mean * squeeze");
                                             },
                                             "TransitionTwist"};

/// Which program, which picture lies ahead of the front and how `transition` sweeps, for each
/// type; `along` and `alongOffset` give the program's ALONG as along . (u, v) + alongOffset.
struct TwistSweep {
    const ShaderSourceKeeper* program;
    bool incomingFirst;
    float span;
    glm::vec2 along;
    float alongOffset;
};

TwistSweep SweepOf(Proc::SettingsTransitionTwist::Type type) {
    using Type = Proc::SettingsTransitionTwist::Type;
    constexpr float kStraight = 3;
    constexpr float kDiagonal = 4;
    const glm::vec2 alongX(1, 0);
    const glm::vec2 alongY(0, 1);
    const glm::vec2 alongDiagonal(1, 1);
    const glm::vec2 alongAntiDiagonal(1, -1);
    switch (type) {
        case Type::Down:
            return {&verticalProgram, false, kStraight, alongY, 0};
        case Type::Left:
            return {&horizontalProgram, true, kStraight, alongX, 0};
        case Type::DownLeft:
            return {&antiDiagonalProgram, true, kDiagonal, alongAntiDiagonal, 1};
        case Type::UpLeft:
            return {&diagonalProgram, true, kDiagonal, alongDiagonal, 0};
        case Type::Right:
            return {&horizontalProgram, false, kStraight, alongX, 0};
        case Type::DownRight:
            return {&diagonalProgram, false, kDiagonal, alongDiagonal, 0};
        case Type::UpRight:
            return {&antiDiagonalProgram, false, kDiagonal, alongAntiDiagonal, 1};
        case Type::Up:
            return {&verticalProgram, true, kStraight, alongY, 0};
    }
    // Any other value squeezes the outgoing picture towards its left edge as the progress grows.
    return {&horizontalProgram, false, 0, alongX, 0};
}

// How far beyond the frame, in texture units, the half-planes reach; the rasterizer clips them.
constexpr float kHalfPlaneReach = 8;

/// A quad covering the frame's part of the half-plane where along . (u, v) < bound (behind) or
/// >= bound (ahead). The two sides share their edge on the line, so that every pixel is drawn once.
PackedMesh HalfPlane(const glm::vec2& along, float bound, bool behind) {
    const glm::vec2 onLine = along * (bound / glm::dot(along, along));
    const glm::vec2 lineward(-along.y, along.x);
    const glm::vec2 outward = along * (behind ? -1.0F : 1.0F);
    const glm::vec2 corners[4] = {onLine - kHalfPlaneReach * lineward, onLine + kHalfPlaneReach * lineward,
                                  onLine + kHalfPlaneReach * (lineward + outward),
                                  onLine + kHalfPlaneReach * (outward - lineward)};
    std::vector<float> vertices;
    for (const glm::vec2& uv : corners) {
        vertices.insert(vertices.end(), {uv.x, uv.y, 2 * uv.x - 1, 2 * uv.y - 1});
    }
    return PackedMesh::OneQuad(std::move(vertices));
}

}  // namespace

void TransitionTwist::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                 double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const TwistSweep sweep = SweepOf(CopySettings().GetType());
    const auto pf = static_cast<float>(progress);
    // The front runs from beyond one edge to beyond the other, with the incoming picture behind.
    float transition = pf;
    if (sweep.span > 0) {
        transition = sweep.incomingFirst ? 1 - sweep.span * (1 - pf) : 1 - sweep.span * pf;
    }
    // The program's x is negative behind the front, where ALONG < -transition. Where the rasterizer
    // and the program disagree about a pixel's side, x is far too small for anything but black.
    const float bound = -transition - sweep.alongOffset;
    const float rAspect = 1 / dst->GetFrameInfo().DisplayAspect();
    const DataVideoPtr& ahead = sweep.incomingFirst ? second : first;
    const DataVideoPtr& behind = sweep.incomingFirst ? first : second;
    for (const bool isBehind : {false, true}) {
        Pass(storage, *sweep.program)
            .Sampled("tex", isBehind ? behind : ahead)
            .Uniform("transition", transition)
            .Uniform("rAspect", rAspect)
            .DrawInto(*dst, Quad(HalfPlane(sweep.along, bound, isBehind), GL_STREAM_DRAW));
    }
}

}  // namespace Kelpin::Ogl
