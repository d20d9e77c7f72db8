#include "framework/Pass.h"
#include "transitions/mixing/MixingTransitions.h"

namespace Kelpin::Ogl {

void TransitionCrossfade::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                     double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    // Both pictures are RGB or RGBA already, so A is mixed as it is rather than copied first.
    Pass(storage, BuiltinProgram::Mix)
        .PerPixel("tex0", first)
        .PerPixel("tex1", second)
        .Uniform("extAlpha", progress)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
