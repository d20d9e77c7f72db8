/*
 * Draws a sweep transition in one pass over the two pictures, both turned to RGBA and mirrored
 * outside their edges.
 */
#include "framework/Pass.h"
#include "transitions/sweep/SweepTransitions.h"

namespace Kelpin::Ogl {

void DrawSweep(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, const ShaderStorage& storage,
               ShaderProgram& program) {
    // WhipeShader reads up to two frames beyond 0 to 1, where mirroring still finds picture: 0.3
    // shifted by 2 reads 2.3, which folds back to 0.3.
    const Texture::Params mirrored{GL_LINEAR, GL_LINEAR, GL_MIRRORED_REPEAT, GL_MIRRORED_REPEAT};
    const FramePtr outgoing = first->FrameData()->ConvertToRGBA(storage);
    const FramePtr incoming = second->FrameData()->ConvertToRGBA(storage);
    outgoing->GetFirstTexture().Tweak(mirrored);
    incoming->GetFirstTexture().Tweak(mirrored);
    Pass(storage, program).Sampled("tex0", outgoing).Sampled("tex1", incoming).DrawInto(*dst);
}

void TransitionWhipe::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                 double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    DrawSweep(RegisteredShader<WhipeShader>(), CopySettings(), dst, first, second, progress, storage);
}

}  // namespace Kelpin::Ogl
