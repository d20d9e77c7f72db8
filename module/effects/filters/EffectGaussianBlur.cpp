#include "effects/filters/EffectGaussianBlur.h"

#include <algorithm>
#include <cmath>

#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Taps two texels apart; colour is blurred, alpha is the centre's. The weight of tap i is
// exp(sigma i^2); it is carried from tap to tap by the ratio exp(sigma (2i + 1)), so that the loop
// holds two products instead of an exponential.
const ShaderSourceKeeper program{"EffectBlur", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform int size;
uniform float sigma;
uniform float norm;
uniform vec2 local_step;

void main() {
    vec4 sum = texture2D(tex, TexCoord0);
    float weight = 1.0;
    float ratio = exp(sigma);
    float growth = ratio * ratio;
    vec2 forward = TexCoord0;
    vec2 backward = TexCoord0;
    for (int i = 1; i <= size; ++i) {
        weight *= ratio;
        ratio *= growth;
        forward += local_step;
        backward -= local_step;
        sum.rgb += (texture2D(tex, forward).rgb + texture2D(tex, backward).rgb) * weight;
    }
    gl_FragColor = vec4(sum.rgb * norm, sum.a);
}
)glsl",
                                 "EffectGaussianBlur"};

class EffectBlurOGLCache final : public OglCache {
public:
    FramePtr horizontal = Frame::Create();
};

}  // namespace

GaussianKernel MakeGaussianKernel(float longerSide, double radius, bool fast) {
    // Radii beyond the range would only cost time; a NaN blurs least.
    const float clamped = std::isnan(radius) ? 0.0F : static_cast<float>(std::clamp(radius, 0.0, 1.0));
    constexpr float kMinimumDeviation = 0.34F;
    const float s = std::max(longerSide * clamped / 3.0F, kMinimumDeviation);
    const int size = static_cast<int>(fast ? 1.5F * s : 3.0F * s);
    const float d = fast ? 3.0F * s : s;
    const float sigma = -0.5F / (d * d);
    float sum = 1;
    for (int i = 1; i <= size; ++i) {
        sum += 2 * std::exp(sigma * static_cast<float>(i * i));
    }
    return {size, sigma, size < 1 ? 1.0F : 1.0F / sum};
}

OglCache* EffectGaussianBlur::CreateCache() {
    return new EffectBlurOGLCache();
}

void EffectGaussianBlur::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                    const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    auto& blurCache = GetCache<EffectBlurOGLCache>(cache);
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    const Conf::FrameInfo& info = rgba->GetFrameInfo();
    const GaussianKernel kernel =
        MakeGaussianKernel(static_cast<float>(std::max(info.width, info.height)), settings.radius, settings.fastImpl);
    blurCache.horizontal->Allocate(rgba->GetColorSpace(), rgba->GetPixelFormat(), info);

    // Every tap lies on a texel centre.
    Pass(storage, program)
        .PerPixel("tex", rgba)
        .Uniform("sigma", kernel.sigma)
        .Uniform("norm", kernel.norm)
        .Uniform("size", kernel.size)
        .Uniform("local_step", glm::vec2(2.0F / static_cast<float>(info.width), 0.0F))
        .DrawInto(*blurCache.horizontal);
    Pass(storage, program)
        .PerPixel("tex", blurCache.horizontal)
        .Uniform("local_step", glm::vec2(0.0F, 2.0F / static_cast<float>(info.height)))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
