/*
 * Stretches red, green and blue of a frame onto the full range through one lookup table kept in
 * the effect's cache, with the settings' dark and bright percentages deciding how much of each end
 * may saturate.
 */
#include "effects/color/AutoEffects.h"
#include "effects/color/HistogramRescale.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {

OglCache* EffectMagicEnhance::CreateCache() {
    return new HistogramRescaleOglCache;
}

void EffectMagicEnhance::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                    const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    auto& rescale = GetCache<HistogramRescaleOglCache>(cache);
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    // Every frame stretches onto the full range, whatever earlier frames held.
    Proc::LevelRange range = Proc::JPEG_RANGE;
    if (!RescaleHistogram(dst->GetFirstTexture(), rgba->GetFirstTexture(), RescaleMode::RGB,
                          {settings.GetBlackSaturatedPixels(), settings.GetWhiteSaturatedPixels()}, range, storage,
                          rescale)) {
        // Nothing has reached dst when the stretch returns false, so the source is drawn at full
        // opacity.
        DrawOver(*dst, *rgba, 1.0F, storage);
    }
}

}  // namespace Kelpin::Ogl
