/*
 * Draws the spin with the one registered shader object, passing a copy of the settings so that the
 * frame uses a single consistent set.
 */
#include "transitions/sweep/SweepTransitions.h"

namespace Kelpin::Ogl {

void TransitionModifiedMotionSpin::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                              double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    DrawSweep(RegisteredShader<ModifiedMotionSpinShader>(), CopySettings(), dst, first, second, progress, storage);
}

}  // namespace Kelpin::Ogl
