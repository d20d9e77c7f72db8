#include "effects/compositing/AlphaEffects.h"
#include "framework/Pass.h"
#include "ogl/EnableState.h"

namespace Kelpin::Ogl {

DataVideoPtr EffectOpacity::CreateDst(const Conf::ColorSpace& colorSpace, PixFmt /*format*/,
                                      const Conf::FrameInfo& info, double /*progress*/) {
    return DataVideoOGL::Create(colorSpace, PixFmt::RGBA, info);
}

void EffectOpacity::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                               const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    storage.FBO().Attach(dst->GetFirstTexture());
    const EnableState blend(GL_BLEND);
    glBlendColor(1, 1, 1, static_cast<float>(settings.opacity));
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_CONSTANT_COLOR, GL_ZERO);
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    SampleWholeTexels(rgba->GetFirstTexture(), dst->GetFirstTexture());
    rgba->Draw(storage.Quad(), storage);
}

}  // namespace Kelpin::Ogl
