#include "effects/filters/EffectGaussianBlur.h"

#include <algorithm>
#include <cmath>

#include "framework/GaussianBlur.h"

namespace Kelpin::Ogl {
namespace {

class EffectBlurOGLCache final : public OglCache {
public:
    FramePtr horizontal = Frame::Create();
};

}  // namespace

GaussianKernel MakeBlurKernel(float longerSide, double radius, bool fast) {
    // Radii beyond the range would only cost time; a NaN blurs least.
    const float clamped = std::isnan(radius) ? 0.0F : static_cast<float>(std::clamp(radius, 0.0, 1.0));
    const float s = std::max(longerSide * clamped / 3.0F, kMinimumGaussianDeviation);
    const int size = static_cast<int>(fast ? 1.5F * s : 3.0F * s);
    return MakeGaussianKernel(size, fast ? 3.0F * s : s);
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
        MakeBlurKernel(static_cast<float>(std::max(info.width, info.height)), settings.radius, settings.fastImpl);
    blurCache.horizontal->Allocate(rgba->GetColorSpace(), rgba->GetPixelFormat(), info);

    // Taps two texels apart, every one on a texel centre; colour is blurred, alpha is the centre's.
    GaussianPass(storage, kernel, BlurAxis::Across, 2.0F / static_cast<float>(info.width), BlurredChannels::Colour)
        .PerPixel("tex", rgba)
        .DrawInto(*blurCache.horizontal);
    GaussianPass(storage, kernel, BlurAxis::Down, 2.0F / static_cast<float>(info.height), BlurredChannels::Colour)
        .PerPixel("tex", blurCache.horizontal)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
