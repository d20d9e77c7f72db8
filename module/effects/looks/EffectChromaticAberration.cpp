#include <cmath>

#include "effects/looks/LookClock.h"
#include "effects/looks/LookEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// The parted channels dim a little, so that the fringes do not brighten the picture.
const ShaderSourceKeeper program{"ChromaticAberration", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float shift;

void main() {
    vec4 source = texture2D(tex, TexCoord0);
    float red = texture2D(tex, vec2(TexCoord0.x + shift, TexCoord0.y)).r;
    float blue = texture2D(tex, vec2(TexCoord0.x - shift, TexCoord0.y)).b;
    gl_FragColor = vec4(vec3(red, source.g, blue) * (1.0 - 0.5 * shift), source.a);
}
)glsl",
                                 "EffectChromaticAberration"};

constexpr double kMaxShift = 0.05;

/// Sines of unrelated rates, so that the pulse never quite repeats; 0.5^3 x kMaxShift at t = 0.
double Pulse(double seconds) {
    const double pulse = (0.5 * std::sin(6 * seconds) + 0.5) * (0.5 * std::sin(16 * seconds) + 1) *
                         (0.5 * std::sin(19 * seconds) + 1) * (0.5 * std::sin(27 * seconds) + 1);
    return pulse * pulse * pulse * kMaxShift;
}

}  // namespace

OglCache* EffectChromaticAberration::CreateCache() {
    return new LookClockCache();
}

void EffectChromaticAberration::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                           const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    auto& clock = GetCache<LookClockCache>(cache);
    Pass(storage, program)
        .Sampled("tex", src)
        .Uniform("shift", Pulse(clock.Seconds()) * settings.intensity)
        .DrawInto(*dst);
    clock.Advance(*src);
}

}  // namespace Kelpin::Ogl
