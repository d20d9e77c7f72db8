#include <string>

#include "framework/Pass.h"
#include "transitions/distortion/DistortionTransitions.h"

namespace Kelpin::Ogl {
namespace {

// What every twist program declares. The twist front lies where x = 0; there the picture is
// squeezed to nothing and leaves transparent black, which is also what shows beside the squeezed
// picture elsewhere. m darkens a thin chamfer along the edges of the deformed picture.
const char* const kTwistCommon = R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform float transition;
uniform float rAspect;

const float M_PI_2 = 3.1416 / 2.0;
const float MIN_SQUEEZE = 1e-4;

vec4 Chamfered(vec2 coord, float x, float m) {
    vec4 color = x < 0.0 ? texture2D(tex2, coord) : texture2D(tex1, coord);
    return color * vec4(m, m, m, 1.0);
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
    gl_FragColor = Chamfered(coord, x, m);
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
    gl_FragColor = Chamfered(coord, x, m);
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

/// Which program, which picture on unit 0 and how `transition` sweeps, for each type.
struct TwistSweep {
    const ShaderSourceKeeper* program;
    bool incomingFirst;
    float span;
};

TwistSweep SweepOf(Proc::SettingsTransitionTwist::Type type) {
    using Type = Proc::SettingsTransitionTwist::Type;
    constexpr float kStraight = 3;
    constexpr float kDiagonal = 4;
    switch (type) {
        case Type::Down:
            return {&verticalProgram, false, kStraight};
        case Type::Left:
            return {&horizontalProgram, true, kStraight};
        case Type::DownLeft:
            return {&antiDiagonalProgram, true, kDiagonal};
        case Type::UpLeft:
            return {&diagonalProgram, true, kDiagonal};
        case Type::Right:
            return {&horizontalProgram, false, kStraight};
        case Type::DownRight:
            return {&diagonalProgram, false, kDiagonal};
        case Type::UpRight:
            return {&antiDiagonalProgram, false, kDiagonal};
        case Type::Up:
            return {&verticalProgram, true, kStraight};
    }
    // Any other value squeezes the outgoing picture towards its left edge as the progress grows.
    return {&horizontalProgram, false, 0};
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
    Pass pass(storage, *sweep.program);
    pass.Sampled("tex1", sweep.incomingFirst ? second : first).Sampled("tex2", sweep.incomingFirst ? first : second);
    pass.Uniform("transition", transition).Uniform("rAspect", 1 / dst->GetFrameInfo().DisplayAspect()).DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
