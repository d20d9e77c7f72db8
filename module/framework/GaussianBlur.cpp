#include "framework/GaussianBlur.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

namespace Kelpin::Ogl {
namespace {

// The weight of tap i is exp(sigma i^2); it is carried from tap to tap by the ratio
// exp(sigma (2i + 1)), so that the loop holds two products instead of an exponential. Each axis has
// a program of its own, which steps along one coordinate only. The vertex shader hands the kernel
// on to the fragments as flat values, its first ratio worked out: the software renderer reads a
// flat value once a triangle, where it reads a uniform again for every few pixels and every tap.
const char* const kBlurVertex = R"glsl(
attribute vec4 vbo_xy_uv;
uniform int size;
uniform float sigma;
uniform float norm;
uniform float spacing;
uniform bool blurAlpha;
varying vec2 TexCoord0;
flat out int taps;
flat out float firstRatio;
flat out float scale;
flat out float step;
flat out int withAlpha;

void main() {
    TexCoord0 = vbo_xy_uv.xy;
    taps = size;
    firstRatio = exp(sigma);
    scale = norm;
    step = spacing;
    withAlpha = blurAlpha ? 1 : 0;
    gl_Position = vec4(vbo_xy_uv.zw, 0.0, 1.0);
}
)glsl";

std::string BlurText(char axis) {
    return fmt::format(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
flat in int taps;
flat in float firstRatio;
flat in float scale;
flat in float step;
flat in int withAlpha;

void main() {{
    vec4 centre = texture2D(tex, TexCoord0);
    vec4 sum = centre;
    float weight = 1.0;
    float ratio = firstRatio;
    float growth = ratio * ratio;
    vec2 forward = TexCoord0;
    vec2 backward = TexCoord0;
    for (int i = 1; i <= taps; ++i) {{
        weight *= ratio;
        ratio *= growth;
        forward.{0} += step;
        backward.{0} -= step;
        sum += (texture2D(tex, forward) + texture2D(tex, backward)) * weight;
    }}
    float alpha = withAlpha != 0 ? sum.a * scale : centre.a;
    gl_FragColor = vec4(sum.rgb * scale, alpha);
}}
)glsl",
                       axis);
}

const ShaderSourceKeeper across{"EffectBlur_across", std::string(kBlurVertex), [] { return BlurText('x'); },
                                "GaussianBlur"};
const ShaderSourceKeeper down{"EffectBlur_down", std::string(kBlurVertex), [] { return BlurText('y'); },
                              "GaussianBlur"};

}  // namespace

GaussianKernel MakeGaussianKernel(int size, float deviation) {
    const float sigma = -0.5F / (deviation * deviation);
    float sum = 1;
    for (int i = 1; i <= size; ++i) {
        sum += 2 * std::exp(sigma * static_cast<float>(i * i));
    }
    return {size, sigma, 1.0F / sum};
}

Pass GaussianPass(const ShaderStorage& storage, const GaussianKernel& kernel, BlurAxis axis, float spacing,
                  BlurredChannels channels) {
    Pass pass(storage, axis == BlurAxis::Across ? across : down);
    pass.Uniform("size", kernel.size)
        .Uniform("sigma", kernel.sigma)
        .Uniform("norm", kernel.norm)
        .Uniform("spacing", spacing)
        .Uniform("blurAlpha", channels == BlurredChannels::ColourAndAlpha);
    return pass;
}

}  // namespace Kelpin::Ogl
