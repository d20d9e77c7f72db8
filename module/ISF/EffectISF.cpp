/*
 * Converts the source frame to RGBA and hands it to Render as the only input of its list.
 */
#include "ISF/ISFEffects.h"

namespace Kelpin::Ogl {

void EffectISF::Processing(FramePtr& dst, DataVideoPtr& src, double time, double progress, const ShaderStorage& storage,
                           OglCache* cache) {
    std::vector<FramePtr> inputs{src->FrameData()->ConvertToRGBA(storage)};
    Render(dst, inputs, time, progress, storage, cache);
}

}  // namespace Kelpin::Ogl
