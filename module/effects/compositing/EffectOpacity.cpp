#include <algorithm>

#include "effects/compositing/AlphaEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Scales the alpha in the shader: the same picture as a blend with a constant colour over a
// cleared target, without the read of the target that blending costs.
const ShaderSourceKeeper program{"EffectOpacity", AlphaScaleFullFrameVertex(), kAlphaScaleFragment, "EffectOpacity"};

}  // namespace

DataVideoPtr EffectOpacity::CreateDst(const Conf::ColorSpace& colorSpace, PixFmt /*format*/,
                                      const Conf::FrameInfo& info, double /*progress*/) {
    return DataVideoOGL::Create(colorSpace, PixFmt::RGBA, info);
}

void EffectOpacity::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                               const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    // Held to 0..1 as a blend colour is for an 8-bit target; NaN scales to nothing.
    const float opacity = settings.opacity >= 0 ? static_cast<float>(std::min(settings.opacity, 1.0)) : 0.0F;
    Pass(storage, program).PerPixel("tex", src).Uniform("alphaScale", opacity).DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
