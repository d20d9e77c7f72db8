/*
 * Cross-fades the two pictures while rings of magnification run outward from the centre.
 * Processing derives the wave from the progress and the settings, and one shader pass applies it.
 * Both pictures are read at the same displaced place, so they stay aligned with each other during
 * the fade.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/Pass.h"
#include "transitions/procedural/ProceduralTransitions.h"

namespace Kelpin::Ogl {
namespace {

// Both pictures are scaled about the centre by a factor that a ring wave moves outward.
const ShaderSourceKeeper program{"TransitionRippleSmooth", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform vec2 aspect;
uniform float extAlpha;
uniform float freq;
uniform float amplitude;
uniform float phase;

void main() {
    float scale = 1.0 - amplitude * (1.0 + sin(length(aspect * (TexCoord0 - 0.5)) * freq - phase));
    vec2 place = (TexCoord0 - 0.5) * scale + 0.5;
    gl_FragColor = kelpin_mixRGBA_(texture2D(tex1, place), texture2D(tex2, place), extAlpha);
}
)glsl",
                                 "TransitionRippleSmooth"};

constexpr float kPi = std::numbers::pi_v<float>;
// Counted in half turns, since it is multiplied by pi: 6 takes the wave through three full cycles
// over the transition.
constexpr float kPeriods = 6;
constexpr float kFrequencyScale = 0.4F;
// At full strength a setting of 20 gives 0.1, so the scale swings between 0.8 and 1. From 0 to 100
// the scale stays within 0 to 1 and no read leaves the picture.
constexpr float kAmplitudeScale = 200;

}  // namespace

void TransitionRippleSmooth::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                        double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const Conf::FrameInfo info = first->GetFrameInfo();
    const auto w = static_cast<float>(info.width);
    const auto h = static_cast<float>(info.height);
    const auto pf = static_cast<float>(progress);
    // Full strength in the middle of the transition, none at the ends.
    const float strength = 1 - std::abs(1 - 2 * pf);
    // The longer side counts as 1 in aspect, which keeps the rings round: 1920 x 1080 gives (1,
    // 0.5625).
    Pass(storage, program)
        .Sampled("tex1", first)
        .Sampled("tex2", second)
        .Uniform("aspect", glm::vec2(std::min(1.0F, w / h), std::min(1.0F, h / w)))
        .Uniform("extAlpha", pf)
        .Uniform("phase", pf * kPeriods * kPi)
        .Uniform("freq", static_cast<float>(settings.GetFreq()) * kFrequencyScale * kPi)
        .Uniform("amplitude", strength * (static_cast<float>(settings.GetAmpl()) / kAmplitudeScale))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
