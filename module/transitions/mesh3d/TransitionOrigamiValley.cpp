/*
 * Folds two sets of halves: the cached meshes are posed for the current progress, drawn into a
 * scratch frame, and the scratch is then drawn into the destination.
 */
#include "transitions/mesh3d/MeshTransitions.h"
#include "transitions/mesh3d/OrigamiShading.h"
#include "transitions/mesh3d/Scene3d.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSourceKeeper program = OrigamiProgram("TransitionOrigamiValley", "TransitionOrigamiValley");

}  // namespace

void TransitionOrigamiValley::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                         double progress, const ShaderStorage& storage, OglCache* cache) {
    auto& fold = GetCache<CacheImpl>(cache);
    // Must precede the draws, which read the meshes it poses.
    PoseValley(fold.meshes, static_cast<float>(progress));

    const FramePtr scratch = DoubleSizeScratch(*dst, storage);
    // The incoming halves go first and the outgoing ones second; swapping them would change what
    // covers what.
    DrawMesh(OrigamiPass(storage, program, fold.camera).Sampled("tex", NearestInput(second, storage)), *scratch,
             fold.meshes.halvesB);
    DrawMesh(OrigamiPass(storage, program, fold.camera).Sampled("tex", NearestInput(first, storage)), *scratch,
             fold.meshes.halvesA);
    storage.FBO().Attach(dst->GetFirstTexture());
    scratch->Draw(storage.Quad(), storage);
}

}  // namespace Kelpin::Ogl
