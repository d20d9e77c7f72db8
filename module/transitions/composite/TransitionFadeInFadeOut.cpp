#include "transitions/composite/CompositeTransitions.h"

namespace Kelpin::Ogl {

void TransitionFadeInFadeOut::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double time,
                                         double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    // The envelope takes its fade factor in place of the progress.
    const bool outgoing = progress < 0.5;
    const auto factor = static_cast<float>(outgoing ? 1.0 - 2.0 * progress : 2.0 * progress - 1.0);
    envelope_.Processing(dst, outgoing ? first : second, time, factor, storage, nullptr);
}

}  // namespace Kelpin::Ogl
