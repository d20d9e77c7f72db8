/*
 * Fades the picture through fixed-function blending instead of a shader uniform: the progress
 * becomes the constant blend alpha, and the factors choose whether it scales alpha or colour.
 */
#include "effects/compositing/AlphaEffects.h"
#include "ogl/EnableState.h"

namespace Kelpin::Ogl {

void EffectAlphaEnvelope::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double progress,
                                     const ShaderStorage& storage, OglCache* /*cache*/) {
    storage.FBO().Attach(dst->GetFirstTexture());
    const EnableState blend(GL_BLEND);
    glBlendColor(0, 0, 0, static_cast<float>(progress));
    glBlendEquation(GL_FUNC_ADD);
    if (HasAlpha(dst->GetPixelFormat())) {
        // Colour passes unchanged and alpha is scaled; the zero factors discard the destination's
        // old content.
        glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_CONSTANT_ALPHA, GL_ZERO);
    } else {
        // Without alpha to fade, the picture fades to black.
        glBlendFuncSeparate(GL_CONSTANT_ALPHA, GL_ZERO, GL_ONE, GL_ZERO);
    }
    src->FrameData()->ConvertToRGBA(storage)->Draw(storage.Quad(), storage);
}

}  // namespace Kelpin::Ogl
