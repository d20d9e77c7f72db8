/*
 * Shifts the rows of the picture sideways by simplex noise, adds grain and pulls green and blue
 * towards red, like a disturbed camera signal. The noise moves with a clock kept in the cache and
 * not with the time passed to Processing. Each frame reads that clock for its uniforms, draws one
 * full-frame pass and only then advances the clock.
 */
#include "effects/looks/LookClock.h"
#include "effects/looks/LookEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// The window position, not TexCoord0: interpolated coordinates show a seam between the quad's two
// triangles in this shader.
const ShaderSourceKeeper program{"GlitchSecurityCam", VShader::Id::FullFrame, R"glsl(
precision highp float;
uniform sampler2D tex;
uniform float inputTime;
uniform float intensity;
uniform float largeWavesStr;
uniform float smallWavesStr;
uniform vec2 resolution;

const vec4 kSkew = vec4(0.211324865405187, 0.366025403784439, -0.577350269189626, 0.024390243902439);
const float kCells = 289.0;

vec3 permute(vec3 value) {
    return mod((value * 34.0 + 1.0) * value, kCells);
}

// Two-dimensional simplex noise, about -1 to 1.
float snoise(vec2 point) {
    vec2 cell = floor(point + dot(point, kSkew.yy));
    vec2 corner0 = point - cell + dot(cell, kSkew.xx);
    vec2 step1 = corner0.x > corner0.y ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
    vec4 corners12 = corner0.xyxy + kSkew.xxzz;
    corners12.xy -= step1;
    cell = mod(cell, kCells);
    vec3 hash = permute(permute(cell.y + vec3(0.0, step1.y, 1.0)) + cell.x + vec3(0.0, step1.x, 1.0));
    vec3 falloff = max(0.5 - vec3(dot(corner0, corner0), dot(corners12.xy, corners12.xy),
                                  dot(corners12.zw, corners12.zw)), 0.0);
    falloff = falloff * falloff;
    falloff = falloff * falloff;
    vec3 gradientX = 2.0 * fract(hash * kSkew.www) - 1.0;
    vec3 gradientH = abs(gradientX) - 0.5;
    vec3 gradientA = gradientX - floor(gradientX + 0.5);
    falloff *= 1.79284291400159 - 0.85373472095314 * (gradientA * gradientA + gradientH * gradientH);
    vec3 gradient;
    gradient.x = gradientA.x * corner0.x + gradientH.x * corner0.y;
    gradient.yz = gradientA.yz * corners12.xz + gradientH.yz * corners12.yw;
    return 130.0 * dot(falloff, gradient);
}

void main() {
    vec2 uv = gl_FragCoord.xy / resolution;
    float clock = inputTime * 2.0;
    float noise = max(0.0, snoise(vec2(clock, uv.y * 0.3)) - 0.3) * largeWavesStr;
    noise += (snoise(vec2(clock * 10.0, uv.y * 2.4)) - 0.5) * smallWavesStr;
    noise *= intensity;
    float xpos = uv.x - noise * noise * 0.25;
    vec4 color = texture2D(tex, vec2(xpos, uv.y));
    float grain = kelpin_rand_(vec2(uv.y * clock, uv.y * clock));
    color.rgb = mix(color.rgb, vec3(grain) * intensity, noise * 0.3);
    float fringe = 1.0 - 0.75 * intensity;
    color.g = mix(color.r, texture2D(tex, vec2(xpos + noise * 0.05, uv.y)).g, fringe);
    color.b = mix(color.r, texture2D(tex, vec2(xpos - noise * 0.05, uv.y)).b, fringe);
    gl_FragColor = color;
}
)glsl",
                                 "EffectGlitchSecurityCam"};

}  // namespace

// Processing fetches this object back as a LookClockCache, so both places have to name the same
// type. The clock's progress lives here and would be lost if a new cache were made for each frame.
OglCache* EffectGlitchSecurityCam::CreateCache() {
    return new LookClockCache();
}

// The shader scales its noise by the intensity, then shifts a row by a quarter of the noise
// squared, so a noise of 0.4 reads 0.04 of the width further left whatever its sign. At intensity
// 0 the noise is 0 and the fringe weight is 1, which gives the source back unchanged; at intensity
// 1 green and blue keep only a quarter of their own value.
void EffectGlitchSecurityCam::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                         const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    auto& clock = GetCache<LookClockCache>(cache);
    // This size divides the window position in the shader, so the coordinates run from 0 to 1 only
    // when the destination has the source's pixel size.
    const Conf::FrameInfo& info = src->GetFrameInfo();
    Pass(storage, program)
        .Sampled("tex", src)
        .Uniform("inputTime", clock.SingleSeconds())
        .Uniform("intensity", settings.intensity)
        .Uniform("largeWavesStr", settings.largeWavesStrength)
        .Uniform("smallWavesStr", settings.smallWavesStrength)
        .Uniform("resolution", glm::vec2(info.width, info.height))
        .DrawInto(*dst);
    // The clock moves on after the draw, so this frame shows the seconds reached before it;
    // advancing first would make the first frame skip the starting time.
    clock.Advance(*src);
}

}  // namespace Kelpin::Ogl
