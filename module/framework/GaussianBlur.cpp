#include "framework/GaussianBlur.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

namespace Kelpin::Ogl {
namespace {

// The weight of tap i is exp(sigma i^2), worked out for each tap: a weight carried from tap to tap
// by a running product gathers the float error of every step, and over thousands of taps the
// weights no longer sum to one over norm, which brightens or darkens a flat frame by several
// levels. Likewise each tap's position is worked out from its index rather than stepped. Each axis has a program of its
// own, which steps along one coordinate only. The vertex shader hands the kernel on to the fragments as flat values:
// the software renderer reads a flat value once a triangle, where it reads a uniform again for every few pixels and
// every tap.
const std::string kBlurVertex = VShader::FullFrameWithFlats({{"int", "size", "taps"},
                                                             {"float", "sigma", "exponent"},
                                                             {"float", "norm", "scale"},
                                                             {"float", "spacing", "step"},
                                                             {"bool", "blurAlpha", "withAlpha"}});

std::string BlurText(char axis) {
    return fmt::format(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
flat in int taps;
flat in float exponent;
flat in float scale;
flat in float step;
flat in int withAlpha;

void main() {{
    vec4 centre = texture2D(tex, TexCoord0);
    vec4 sum = centre;
    for (int i = 1; i <= taps; ++i) {{
        float weight = exp(exponent * float(i * i));
        vec2 forward = TexCoord0;
        vec2 backward = TexCoord0;
        forward.{0} += step * float(i);
        backward.{0} -= step * float(i);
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
    // Summed in double: in float the sum of thousands of taps drifts from the weights' own.
    double sum = 1;
    for (int i = 1; i <= size; ++i) {
        sum += 2 * std::exp(static_cast<double>(sigma) * static_cast<double>(i) * static_cast<double>(i));
    }
    return {size, sigma, static_cast<float>(1 / sum)};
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
