#include <algorithm>
#include <numbers>

#include "framework/Pass.h"
#include "transitions/procedural/ProceduralTransitions.h"

namespace Kelpin::Ogl {
namespace {

// a is the angle within the fragment's sector, bent by the wave amplitude x sin(freq x l) / l,
// whose limit at the centre is amplitude x freq; the centre itself, where no angle is defined,
// takes angle 0 and joins the first sector.
const ShaderSourceKeeper program{"TransitionPinwheel", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform vec2 aspect;
uniform float angle;
uniform float freq;
uniform float amplitude;
uniform float local_smooth;
uniform float t;

const float MIN_RADIUS = 1e-6;

void main() {
    vec2 d = (TexCoord0 - 0.5) * aspect;
    float l = length(d);
    float direction = 0.0;
    float bend = amplitude * freq;
    if (l > MIN_RADIUS) {
        direction = atan(d.t, d.s);
        bend = amplitude * sin(freq * l) / l;
    }
    float a = mod(direction + bend, angle);
    float w = clamp((angle * t - a) / local_smooth, 0.0, 1.0);
    gl_FragColor = kelpin_mixRGBA_(texture2D(tex1, TexCoord0), texture2D(tex2, TexCoord0), w);
}
)glsl",
                                 "TransitionPinwheel"};

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kAspectScale = 4;
constexpr float kSmoothnessScale = 100;
constexpr float kFrequencyScale = 25;
constexpr float kAmplitudeScale = 400;
// A smoothness of 0 is the hard-edged limit; the front then spans far less than a pixel.
constexpr float kHardFront = 1e-6F;

}  // namespace

void TransitionPinwheel::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                    double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const Conf::FrameInfo info = first->GetFrameInfo();
    const auto w = static_cast<float>(info.width);
    const auto h = static_cast<float>(info.height);
    const glm::vec2 aspect(std::min(1.0F, w / h) * kAspectScale, std::min(1.0F, h / w) * kAspectScale);
    // No sectors at all would be one sector.
    const auto sectors = static_cast<float>(std::max(settings.GetNum(), 1));
    const float angle = kPi / sectors + kPi / sectors;
    const float localSmooth =
        std::max(static_cast<float>(std::max(settings.GetSmoothness(), 0)) * angle / kSmoothnessScale, kHardFront);
    const auto pf = static_cast<float>(progress);
    Pass(storage, program)
        .PerPixel("tex1", first)
        .PerPixel("tex2", second)
        .Uniform("aspect", aspect)
        .Uniform("angle", angle)
        .Uniform("local_smooth", localSmooth)
        .Uniform("freq", static_cast<float>(settings.GetFreq()) * kPi / kFrequencyScale)
        .Uniform("amplitude", static_cast<float>(settings.GetAmpl()) / kAmplitudeScale)
        .Uniform("t", (localSmooth / angle + 1) * pf)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
