#include "effects/filters/FilterEffects.h"
#include "framework/OglCache.h"
#include "framework/Pass.h"
#include "ogl/EnableState.h"

namespace Kelpin::Ogl {

/// The accumulator: the blend of every input so far, null until the first frame.
class EffectMotionBlur::CacheImpl final : public OglCache {
public:
    FramePtr accumulator;
};

OglCache* EffectMotionBlur::CreateCache() {
    return new CacheImpl();
}

void EffectMotionBlur::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                  const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    const auto past = static_cast<float>(settings.scale);
    auto& blurCache = GetCache<CacheImpl>(cache);
    const FramePtr input = src->FrameData();
    const Quad& quad = storage.Quad();

    // A new size starts the accumulation afresh from the current input.
    if (!blurCache.accumulator || blurCache.accumulator->GetFrameInfo() != dst->GetFrameInfo()) {
        blurCache.accumulator = Frame::Create();
        blurCache.accumulator->Allocate(dst->GetColorSpace(), dst->GetPixelFormat(), dst->GetFrameInfo());
        storage.FBO().Attach(blurCache.accumulator->GetFirstTexture());
        input->Draw(quad, storage);
    }
    // Input, accumulator and output have one size, and each draw reads whole texels.
    Texture& accumulated = blurCache.accumulator->GetFirstTexture();
    SampleWholeTexels(input->GetFirstTexture(), accumulated);
    SampleWholeTexels(accumulated, dst->GetFirstTexture());
    {
        const EnableState blend(GL_BLEND);
        storage.FBO().Attach(accumulated);
        glBlendColor(0, 0, 0, past);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_ONE_MINUS_CONSTANT_ALPHA, GL_CONSTANT_ALPHA);
        input->Draw(quad, storage);
    }
    storage.FBO().Attach(dst->GetFirstTexture());
    blurCache.accumulator->Draw(quad, storage);
}

}  // namespace Kelpin::Ogl
