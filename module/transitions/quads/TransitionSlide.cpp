/*
 * Copies the outgoing picture over the frame, where it stays still, and then draws the part of the
 * incoming one that has slid in on top.
 */
#include "framework/Pass.h"
#include "transitions/quads/MovingQuads.h"
#include "transitions/quads/QuadGeometry.h"

namespace Kelpin::Ogl {

void TransitionSlide::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                 double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto direction = CopySettings().GetDirection();
    DrawCopy(*dst, *first->FrameData(), storage);
    DrawThrough(*dst, second, SlideMesh(direction, static_cast<float>(progress)), storage);
}

}  // namespace Kelpin::Ogl
