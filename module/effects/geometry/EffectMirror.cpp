#include "effects/geometry/GeometryEffects.h"
#include "effects/geometry/GeometryQuads.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {

void EffectMirror::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                              const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const auto horizontal = static_cast<int32_t>(settings.horizontalMode);
    const auto vertical = static_cast<int32_t>(settings.verticalMode);
    // a, b: the left half shows the right half reversed, or the right half the left; c, d the same
    // for the top and bottom halves.
    const double a = horizontal == 1 ? 1 : 0;
    const double b = horizontal == 2 ? 1 : 0;
    const double c = vertical == 1 ? 1 : 0;
    const double d = vertical == 2 ? 1 : 0;
    storage.FBO().Attach(dst->GetFirstTexture());
    // Every output pixel centre maps onto an input texel centre, mirrored or not.
    SampleWholeTexels(src->FrameData()->GetFirstTexture(), dst->GetFirstTexture());
    DynamicQuad quad;
    // Each quarter's texture runs from its edge on the frame's border toward the middle, so that a
    // mirrored quarter is drawn with its clip corners swapped.
    quad.Draw(src, RectangleQuad(0.5 * a, 0.5 * c, 0.5 + 0.5 * a, 0.5 + 0.5 * c, a - 1, c - 1, -a, -c), storage);
    quad.Draw(src, RectangleQuad(0.5 - 0.5 * b, 0.5 * c, 1 - 0.5 * b, 0.5 + 0.5 * c, b, c - 1, 1 - b, -c), storage);
    quad.Draw(src, RectangleQuad(0.5 * a, 0.5 - 0.5 * d, 0.5 + 0.5 * a, 1 - 0.5 * d, a - 1, d, -a, 1 - d), storage);
    quad.Draw(src, RectangleQuad(0.5 - 0.5 * b, 0.5 - 0.5 * d, 1 - 0.5 * b, 1 - 0.5 * d, b, d, 1 - b, 1 - d), storage);
}

}  // namespace Kelpin::Ogl
