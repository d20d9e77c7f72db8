#include "ISF/ISFEffects.h"

#include <string>

namespace Kelpin::Ogl {
namespace {

const std::string kPublishedProgressInput = "progress";

}  // namespace

void TransitionISF::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double time, double progress,
                               const ShaderStorage& storage, OglCache* cache) {
    std::vector<FramePtr> inputs{first->FrameData()->ConvertToRGBA(storage),
                                 second->FrameData()->ConvertToRGBA(storage)};
    // Published transitions of the format read their progress from a float input of this name.
    Render(dst, inputs, time, progress, storage, cache, kPublishedProgressInput);
}

}  // namespace Kelpin::Ogl
