#include "framework/GaussianBlur.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

namespace Kelpin::Ogl {
namespace {

// The weight of tap i is exp(sigma i^2); it is carried from tap to tap by the ratio
// exp(sigma (2i + 1)), so that the loop holds two products instead of an exponential. Each axis has
// a program of its own, which steps along one coordinate only.
std::string BlurText(char axis) {
    return fmt::format(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform int size;
uniform float sigma;
uniform float norm;
uniform float spacing;
uniform bool blurAlpha;

void main() {{
    vec4 centre = texture2D(tex, TexCoord0);
    vec4 sum = centre;
    float weight = 1.0;
    float ratio = exp(sigma);
    float growth = ratio * ratio;
    vec2 forward = TexCoord0;
    vec2 backward = TexCoord0;
    for (int i = 1; i <= size; ++i) {{
        weight *= ratio;
        ratio *= growth;
        forward.{0} += spacing;
        backward.{0} -= spacing;
        sum += (texture2D(tex, forward) + texture2D(tex, backward)) * weight;
    }}
    float alpha = blurAlpha ? sum.a * norm : centre.a;
    gl_FragColor = vec4(sum.rgb * norm, alpha);
}}
)glsl",
                       axis);
}

const ShaderSourceKeeper across{"EffectBlur_across", VShader::Id::FullFrame, [] { return BlurText('x'); },
                                "GaussianBlur"};
const ShaderSourceKeeper down{"EffectBlur_down", VShader::Id::FullFrame, [] { return BlurText('y'); }, "GaussianBlur"};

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
