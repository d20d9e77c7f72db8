#include <string>

#include "framework/Pass.h"
#include "transitions/distortion/DistortionTransitions.h"

namespace Kelpin::Ogl {
namespace {

// The twist front lies where x = 0; there the picture is squeezed to nothing and leaves
// transparent black, which is also what shows beside the squeezed picture elsewhere. m darkens a
// thin chamfer along the edges of the deformed picture.
const ShaderSourceKeeper horizontalProgram{"TransitionTwistHoriz", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform float transition;
uniform float rAspect;

const float M_PI_2 = 3.1416 / 2.0;
const float R_CHAMFER = 800.0;
const float MIN_SQUEEZE = 1e-4;

void main() {
    float x = clamp(TexCoord0.x + transition, -1.0, 1.0);
    float squeeze = abs(sin(M_PI_2 * x));
    float offset = TexCoord0.y - 0.5;
    if (squeeze < MIN_SQUEEZE || abs(offset) > 0.5 * squeeze) {
        gl_FragColor = vec4(0.0);
        return;
    }
    vec2 coord = vec2(TexCoord0.x, offset / squeeze + 0.5);
    float f = min(1.0, length((TexCoord0 - coord) * vec2(rAspect, 1.0)) * R_CHAMFER);
    float e = min(coord.y, 1.0 - coord.y);
    float m = 1.0 - (1.0 - min(1.0, e * R_CHAMFER * abs(x))) * f;
    vec4 color = x < 0.0 ? texture2D(tex2, coord) : texture2D(tex1, coord);
    gl_FragColor = color * vec4(m, m, m, 1.0);
}
)glsl",
                                           "TransitionTwist"};

const ShaderSourceKeeper verticalProgram{"TransitionTwistVert", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform float transition;
uniform float rAspect;

const float M_PI_2 = 3.1416 / 2.0;
const float R_CHAMFER = 800.0;
const float MIN_SQUEEZE = 1e-4;

void main() {
    float x = clamp(TexCoord0.y + transition, -1.0, 1.0);
    float squeeze = abs(sin(M_PI_2 * x));
    float offset = TexCoord0.x - 0.5;
    if (squeeze < MIN_SQUEEZE || abs(offset) > 0.5 * squeeze) {
        gl_FragColor = vec4(0.0);
        return;
    }
    vec2 coord = vec2(offset / squeeze + 0.5, TexCoord0.y);
    float f = min(1.0, length((TexCoord0 - coord) * vec2(rAspect, 1.0)) * R_CHAMFER);
    float e = min(coord.x, 1.0 - coord.x) * rAspect;
    float m = 1.0 - (1.0 - min(1.0, e * R_CHAMFER * abs(x))) * f;
    vec4 color = x < 0.0 ? texture2D(tex2, coord) : texture2D(tex1, coord);
    gl_FragColor = color * vec4(m, m, m, 1.0);
}
)glsl",
                                         "TransitionTwist"};

// Along a diagonal the picture is squeezed across it: st is the point in the undeformed picture,
// relative to the centre, where `mean` runs along the squeezed direction and `spread` across it.
// The test works on st x squeeze, so that nothing is divided by a squeeze of nearly 0.
std::string DiagonalSource(const char* along, const char* mean, const char* spread, const char* second) {
    return std::string(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform float transition;
uniform float rAspect;

const float M_PI_2 = 3.1416 / 2.0;
const float R_CHAMFER = 500.0;
const float MIN_SQUEEZE = 1e-4;

void main() {
    vec2 d = TexCoord0 - 0.5;
    float x = clamp()glsl") +
           along + R"glsl( + transition, -1.0, 1.0);
    float squeeze = abs(sin(M_PI_2 * x));
    float mean = )glsl" +
           mean + R"glsl(;
    float spread = )glsl" +
           spread + R"glsl(;
    vec2 scaled = vec2(mean * squeeze + spread, )glsl" +
           second + R"glsl();
    if (squeeze < MIN_SQUEEZE || max(abs(scaled.s), abs(scaled.t)) > 0.5 * squeeze) {
        gl_FragColor = vec4(0.0);
        return;
    }
    vec2 coord = scaled / squeeze + 0.5;
    float f = min(1.0, distance(TexCoord0, coord) * R_CHAMFER);
    float e = min(min(coord.x, 1.0 - coord.x) * rAspect, min(coord.y, 1.0 - coord.y));
    float m = 1.0 - (1.0 - min(1.0, e * R_CHAMFER * abs(x) * (1.0 + f))) * f;
    vec4 color = x < 0.0 ? texture2D(tex2, coord) : texture2D(tex1, coord);
    gl_FragColor = color * vec4(m, m, m, 1.0);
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
