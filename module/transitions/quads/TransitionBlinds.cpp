/*
 * Lays the incoming picture over the whole frame and then the shrinking strips of the outgoing one
 * on top, so the order of the draws matters.
 */
#include "framework/Pass.h"
#include "transitions/quads/MovingQuads.h"
#include "transitions/quads/QuadGeometry.h"

namespace Kelpin::Ogl {

void TransitionBlinds::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                  double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    DrawCopy(*dst, *second->FrameData(), storage);
    DrawThrough(*dst, first, BlindsMesh(static_cast<float>(progress)), storage);
}

}  // namespace Kelpin::Ogl
