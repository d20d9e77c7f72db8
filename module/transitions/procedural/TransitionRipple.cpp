/*
 * Sends a circular wave from a chosen centre across the frame: ahead of it lies the outgoing
 * picture, behind it the incoming one, and inside it both are turned and mixed. Processing works
 * out how far the front has travelled, and the shader places each pixel relative to that front.
 * The two modes differ in how the turn and the shading follow the wave.
 */
#include <algorithm>
#include <cmath>

#include "framework/Pass.h"
#include "transitions/procedural/ProceduralTransitions.h"

namespace Kelpin::Ogl {
namespace {

// s runs from 0 at the wave front to 1 one period behind it. Inside the wave both pictures are
// turned about the centre by an angle that follows the rings (ripple) or one smooth swell (warp).
const ShaderSourceKeeper program{"TransitionRipple", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex_top;
uniform sampler2D tex_bot;
uniform float aspect;
uniform float rWidth;
uniform float progress;
uniform float waves;
uniform float ampl;
uniform float isRipple;
uniform float M_2PI;
uniform vec2 center;

const float RING_SHADE = 0.25;

void main() {
    vec2 stretch = vec2(aspect, 1.0);
    vec2 n = (TexCoord0 - center) * stretch;
    float s = (progress - length(n)) * rWidth;
    if (s <= 0.0) {
        gl_FragColor = texture2D(tex_top, TexCoord0);
        return;
    }
    if (s >= 1.0) {
        gl_FragColor = texture2D(tex_bot, TexCoord0);
        return;
    }
    float w;
    float fade;
    if (isRipple > 0.5) {
        float g = fract(s * waves + 0.5) - 0.5;
        w = 4.0 * g * g;
        fade = 1.0 - w * RING_SHADE;
        w = w * (1.0 - s);
    } else {
        w = 1.0 - cos(waves * s * M_2PI);
        fade = 1.0;
    }
    float f = w * ampl;
    // mat2 takes its columns first: the columns (cos f, sin f) and (-sin f, cos f) turn by +f.
    mat2 turn = mat2(cos(f), sin(f), -sin(f), cos(f));
    vec2 place = turn * n / stretch + center;
    vec4 color = kelpin_mixRGBA_(texture2D(tex_top, place), texture2D(tex_bot, place), s);
    gl_FragColor = color * vec4(fade, fade, fade, 1.0);
}
)glsl",
                                 "TransitionRipple"};

constexpr double kTurn = 6.283185307179586;
// An amplitude of 2250 stands for one full turn, so 90 makes 0.04 turns, about 0.25 radians.
// Ripple mode turns by no more than this; warp mode reaches twice as much, because its w runs up
// to 2.
constexpr double kAmplitudeScale = 2250;
constexpr double kPeriodScale = 100;
// A period of 0 is the hard-edged limit: a front far narrower than a pixel.
constexpr double kHardFront = 1e-6;

}  // namespace

void TransitionRipple::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                  double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const auto [cx, cy] = settings.GetPoint().GetCenter();
    const double aspect = first->GetFrameInfo().DisplayAspect();
    const double period = std::max(settings.GetPeriod() / kPeriodScale, kHardFront);
    // The distance from the centre to the farthest corner, in frame heights. The front travels one
    // period beyond it, so that at progress 1 s has reached 1 even there and the incoming picture
    // fills the frame. Centred at 16:9 with a period of 0.5, the way is 1.02 + 0.5 = 1.52.
    const double farthest = std::hypot(std::max(cx, 1 - cx) * aspect, std::max(cy, 1 - cy));
    const bool ripple = settings.GetMode() == Proc::SettingsTransitionRipple::Modes::Ripple;
    // The shader reads both pictures at turned places and not at the pixel's own, hence Sampled
    // for both.
    Pass(storage, program)
        .Sampled("tex_top", first)
        .Sampled("tex_bot", second)
        .Uniform("center", glm::vec2(cx, cy))
        .Uniform("aspect", aspect)
        .Uniform("progress", (farthest + period) * progress)
        .Uniform("rWidth", 1 / period)
        .Uniform("waves", static_cast<double>(settings.GetWaveCount()))
        .Uniform("ampl", settings.GetAmplitude() / kAmplitudeScale * kTurn)
        .Uniform("isRipple", ripple ? 1.0 : 0.0)
        .Uniform("M_2PI", kTurn)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
