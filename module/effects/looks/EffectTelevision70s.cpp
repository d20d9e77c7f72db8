#include "effects/looks/LookClock.h"
#include "effects/looks/LookEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Every term is a factor that reaches 1 at intensity 0, so that 0 gives the input.
const ShaderSourceKeeper program{"Television70s", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float time;
uniform float stripesWidth;
uniform float intensity;

const float kStripeCount = 100.0;
const float kStripeSpeed = 7.0;
const float kStripeSmoothness = 0.5;
const vec3 kTint = vec3(-0.05, 0.05, -0.05);

float stripes(float count, float speed, float smoothness, float thickness) {
    float phase = abs(fract(TexCoord0.y * count + time * speed) - 0.5);
    return smoothstep(-smoothness, smoothness, 1.0 - thickness - phase);
}

float vignette(vec2 uv, float strength) {
    return pow(16.0 * uv.x * (1.0 - uv.x) * uv.y * (1.0 - uv.y), strength);
}

void main() {
    vec4 source = texture2D(tex, TexCoord0);
    vec3 color;
    color.r = texture2D(tex, TexCoord0 + vec2(0.002 * intensity * sin(3.0 * time), 0.0)).r;
    color.g = source.g;
    color.b = texture2D(tex, TexCoord0 + vec2(-0.003 * intensity * sin(5.0 * time), 0.0)).b;
    color = clamp(0.6 * intensity * color * color + (1.0 - 0.5 * intensity) * color, 0.0, 1.0);
    color *= 1.0 + kTint * intensity;
    float scan = stripes(kStripeCount, kStripeSpeed, kStripeSmoothness, stripesWidth * 1.5 - 0.5);
    color *= 0.90 + 0.10 * (scan * intensity + (1.0 - intensity));
    color *= 0.95 + 0.05 * (abs(sin(110.0 * time)) * intensity + (1.0 - intensity));
    color *= vignette(TexCoord0, 0.55 * intensity);
    gl_FragColor = vec4(color, source.a);
}
)glsl",
                                 "EffectTelevision70s"};

}  // namespace

OglCache* EffectTelevision70s::CreateCache() {
    return new LookClockCache();
}

void EffectTelevision70s::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                     const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    auto& clock = GetCache<LookClockCache>(cache);
    Pass(storage, program)
        .Sampled("tex", src)
        .Uniform("time", clock.SingleSeconds())
        .Uniform("stripesWidth", settings.stripesWidth)
        .Uniform("intensity", settings.intensity)
        .DrawInto(*dst);
    clock.Advance(*src);
}

}  // namespace Kelpin::Ogl
