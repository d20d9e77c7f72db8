/*
 * Stretches the luma of each frame between its dark and bright ends. The frame goes to RGBA, then
 * to video Y'UV, where RescaleHistogram writes the stretched picture into an intermediate that is
 * converted back into the destination. The cache carries the output range from frame to frame, so
 * a result can depend on the frames drawn before it.
 */
#include <memory>

#include "effects/color/AutoEffects.h"
#include "effects/color/HistogramRescale.h"
#include "effects/color/VideoYuv.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSourceKeeper copyPlanes{"CopyPlaneShader", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform bool keepAlpha;

void main() {
    vec4 color = texture2D(tex0, TexCoord0);
    gl_FragColor = vec4(color.rgb, keepAlpha ? color.a : 1.0);
}
)glsl",
                                    "EffectAutoContrast"};

/// The output range, widened by every frame that used more, and the stretch table.
struct AutoContrastOglCache final : OglCache {
    Proc::LevelRange range = Proc::MPEG_I_RANGE;
    HistogramRescaleOglCache rescale;
};

}  // namespace

OglCache* EffectAutoContrast::CreateCache() {
    return new AutoContrastOglCache;
}

void EffectAutoContrast::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                    const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    auto& state = GetCache<AutoContrastOglCache>(cache);
    // Alpha survives only if the destination format stores it and the settings have not switched
    // it off; otherwise the copy program writes 1.0.
    const bool keepAlpha = HasAlpha(dst->GetPixelFormat()) && !settings.GetAlphaIsDisabled();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    const FramePtr yuva = ToVideoYuva(rgba, storage);
    const FramePtr stretched = yuva->AllocateIntermediate();
    // On false the intermediate is not read: the copy draws from the RGBA frame and so skips the
    // round trip through Y'UV.
    if (RescaleHistogram(stretched->GetFirstTexture(), yuva->GetFirstTexture(), RescaleMode::Y,
                         {settings.GetBlackSaturatedPixels(), settings.GetWhiteSaturatedPixels()}, state.range, storage,
                         state.rescale)) {
        FromVideoYuva(*dst, stretched, keepAlpha, storage);
    } else {
        Pass(storage, copyPlanes).PerPixel("tex0", rgba).Uniform("keepAlpha", keepAlpha).DrawInto(*dst);
    }
}

}  // namespace Kelpin::Ogl
