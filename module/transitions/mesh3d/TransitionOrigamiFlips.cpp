#include <algorithm>

#include "transitions/mesh3d/MeshTransitions.h"
#include "transitions/mesh3d/OrigamiShading.h"
#include "transitions/mesh3d/Scene3d.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSourceKeeper program = OrigamiProgram("TransitionOrigamiFlips", "TransitionOrigamiFlips");

// Strips thinner than a few rows of a large frame show nothing more.
constexpr uint32_t kMaxStrips = 256;

}  // namespace

void TransitionOrigamiFlips::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                        double progress, const ShaderStorage& storage, OglCache* cache) {
    // No strips at all would leave nothing to fold: one strip is the limit.
    const uint32_t strips = std::clamp(CopySettings().GetNum(), 1U, kMaxStrips);
    auto& flips = GetCache<CacheImpl>(cache);
    const FlipsPose pose = PoseFlips(flips.meshes, strips, static_cast<float>(progress));

    storage.FBO().Attach(dst->GetFirstTexture());
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const Pass outgoing = OrigamiPass(storage, program, flips.camera).Sampled("tex", first);
    const Pass incoming = OrigamiPass(storage, program, flips.camera).Sampled("tex", second);
    DrawMesh(incoming, *dst, flips.meshes.rest);
    if (pose.lastStage) {
        DrawMesh(incoming, *dst, flips.meshes.top);
        return;
    }
    DrawMesh(outgoing, *dst, flips.meshes.top);
    DrawMesh(pose.stripsShowIncoming ? incoming : outgoing, *dst, flips.meshes.strips);
}

}  // namespace Kelpin::Ogl
