/*
 * Gives the picture the look of an old television: colour fringes that sway sideways, raised
 * contrast, moving scan stripes, a tint, a flicker and dark corners. Processing reads the time
 * from a clock kept in the cache, turns it and the settings into uniforms, draws once, and then
 * advances the clock for the next frame.
 */
#include <cmath>

#include <glm/glm.hpp>

#include "effects/looks/LookClock.h"
#include "effects/looks/LookEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Every term is a factor that reaches 1 at intensity 0, so that 0 gives the input. What depends on
// the clock and the settings alone is worked out once a frame.
const ShaderSourceKeeper program{"Television70s", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
// The red and blue fringes' sideways offsets.
uniform float redShift;
uniform float blueShift;
// The raised contrast c (contrastSquare c + contrastLinear).
uniform float contrastSquare;
uniform float contrastLinear;
// The stripes' phase at this time, and 1 less their thickness.
uniform float stripePhase;
uniform float stripeReach;
// The scan stripes scale the colour by stripeBase + stripeDepth stripes.
uniform float stripeBase;
uniform float stripeDepth;
// The tint and the flicker together.
uniform vec3 gain;
uniform float vignetteStrength;

const float kStripeCount = 100.0;
const float kStripeSmoothness = 0.5;

float stripes() {
    float phase = abs(fract(TexCoord0.y * kStripeCount + stripePhase) - 0.5);
    return smoothstep(-kStripeSmoothness, kStripeSmoothness, stripeReach - phase);
}

float vignette(vec2 uv) {
    return pow(16.0 * uv.x * (1.0 - uv.x) * uv.y * (1.0 - uv.y), vignetteStrength);
}

void main() {
    // The frame is drawn at the source's size, so the unshifted read is the pixel itself.
    vec4 source = texelFetch(tex, ivec2(gl_FragCoord.xy), 0);
    vec3 color;
    color.r = texture2D(tex, TexCoord0 + vec2(redShift, 0.0)).r;
    color.g = source.g;
    color.b = texture2D(tex, TexCoord0 + vec2(blueShift, 0.0)).b;
    color = clamp(color * (contrastSquare * color + contrastLinear), 0.0, 1.0);
    color *= gain * ((stripeBase + stripeDepth * stripes()) * vignette(TexCoord0));
    gl_FragColor = vec4(color, source.a);
}
)glsl",
                                 "EffectTelevision70s"};

constexpr float kRedFringe = 0.002F;
constexpr float kRedFringeRate = 3;
constexpr float kBlueFringe = -0.003F;
constexpr float kBlueFringeRate = 5;
// At full intensity a colour c becomes c (0.6 c + 0.5): 0.5 falls to 0.4, while 1 rises to 1.1 and
// is clamped.
constexpr float kContrastSquare = 0.6F;
constexpr float kContrastLoss = 0.5F;
// In stripes per second, of which the shader draws 100 down the frame.
constexpr float kStripeSpeed = 7;
constexpr float kStripeScale = 1.5F;
constexpr float kStripeLift = 0.5F;
// Floor and shade add up to 1, so the stripes only darken, by at most a tenth. The flicker's pair
// below does the same with a twentieth.
constexpr float kStripeFloor = 0.90F;
constexpr float kStripeShade = 0.10F;
// At full intensity red and blue are scaled by 0.95 and green by 1.05.
constexpr glm::vec3 kTint{-0.05F, 0.05F, -0.05F};
constexpr float kFlickerRate = 110;
constexpr float kFlickerFloor = 0.95F;
constexpr float kFlickerShade = 0.05F;
// The vignette's exponent; at intensity 0 it is 0, and the power is then 1 away from the very
// edge.
constexpr float kVignetteScale = 0.55F;

}  // namespace

OglCache* EffectTelevision70s::CreateCache() {
    // Has to be the type that Processing asks GetCache for.
    return new LookClockCache();
}

void EffectTelevision70s::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                     const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    auto& clock = GetCache<LookClockCache>(cache);
    const float time = clock.SingleSeconds();
    const float intensity = settings.intensity;
    // Runs from 0.95 to 1 at full intensity and stays at 1 when intensity is 0.
    const float flicker =
        kFlickerFloor + kFlickerShade * (std::abs(std::sin(kFlickerRate * time)) * intensity + (1 - intensity));
    // A stripesWidth of 0 gives a reach of 1.5, beyond the smoothstep's upper end for every phase,
    // so no stripe darkens. A width of 1 gives 0, and the stripes term then stays between 0 and
    // 0.5.
    Pass(storage, program)
        .Sampled("tex", src)
        .Uniform("redShift", kRedFringe * intensity * std::sin(kRedFringeRate * time))
        .Uniform("blueShift", kBlueFringe * intensity * std::sin(kBlueFringeRate * time))
        .Uniform("contrastSquare", kContrastSquare * intensity)
        .Uniform("contrastLinear", 1 - kContrastLoss * intensity)
        .Uniform("stripePhase", time * kStripeSpeed)
        .Uniform("stripeReach", 1 - (settings.stripesWidth * kStripeScale - kStripeLift))
        .Uniform("stripeBase", kStripeFloor + kStripeShade * (1 - intensity))
        .Uniform("stripeDepth", kStripeShade * intensity)
        .Uniform("gain", (glm::vec3(1) + kTint * intensity) * flicker)
        .Uniform("vignetteStrength", kVignetteScale * intensity)
        .DrawInto(*dst);
    // Comes last, so that this frame's uniforms all use the one time read above.
    clock.Advance(*src);
}

}  // namespace Kelpin::Ogl
