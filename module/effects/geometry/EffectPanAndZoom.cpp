/*
 * Draws a texture rectangle, blended linearly by progress from a start to an end rectangle, over
 * the whole target.
 */
#include "effects/geometry/GeometryEffects.h"
#include "effects/geometry/GeometryQuads.h"

namespace Kelpin::Ogl {

void EffectPanAndZoom::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double progress,
                                  const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    Proc::Rectangle shown{};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        shown[i] = settings.startRect[i] * (1 - progress) + settings.endRect[i] * progress;
    }
    // Nothing is cleared, since the quad's default clip corners span the whole target.
    storage.FBO().Attach(dst->GetFirstTexture());
    DynamicQuad quad;
    quad.Draw(src, RectangleQuad(shown[0], shown[1], shown[2], shown[3]), storage);
}

}  // namespace Kelpin::Ogl
