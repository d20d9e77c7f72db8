#include "ISF/ISFEffects.h"

namespace Kelpin::Ogl {

void TransitionISF::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double time, double progress,
                               const ShaderStorage& storage, OglCache* cache) {
    std::vector<FramePtr> inputs{first->FrameData()->ConvertToRGBA(storage),
                                 second->FrameData()->ConvertToRGBA(storage)};
    Render(dst, inputs, time, progress, storage, cache);
}

}  // namespace Kelpin::Ogl
