/*
 * Converts the current picture of each input to RGBA and renders them in the order given, which
 * must be that of the description's image inputs.
 */
#include "ISF/ISFEffects.h"

namespace Kelpin::Ogl {

void EffectMultiInputISF::Processing(FramePtr& dst, std::vector<DataVideoPtr>& inputs, double time, double progress,
                                     const ShaderStorage& storage, OglCache* cache) {
    std::vector<FramePtr> frames;
    frames.reserve(inputs.size());
    for (const DataVideoPtr& input : inputs) {
        frames.push_back(input->FrameData()->ConvertToRGBA(storage));
    }
    Render(dst, frames, time, progress, storage, cache);
}

}  // namespace Kelpin::Ogl
