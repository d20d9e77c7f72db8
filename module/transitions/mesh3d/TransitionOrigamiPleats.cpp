/*
 * Poses the pleats for the current progress in the cached meshes, draws the incoming picture on
 * the pleats and then the outgoing one on the slide into a scratch frame, and finally draws that
 * scratch into the destination.
 */
#include <algorithm>

#include "transitions/mesh3d/MeshTransitions.h"
#include "transitions/mesh3d/OrigamiShading.h"
#include "transitions/mesh3d/Scene3d.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSourceKeeper program = OrigamiProgram("TransitionOrigamiPleats", "TransitionOrigamiPleats");

constexpr uint32_t kMaxPleats = 256;

}  // namespace

void TransitionOrigamiPleats::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                         double progress, const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    // A count of 0 becomes 1, and 1000 becomes 256.
    const uint32_t pleats = std::clamp(settings.GetNum(), 1U, kMaxPleats);
    // Only the sign counts; zero is taken as 1.
    const int32_t direction = settings.GetDir() < 0 ? -1 : 1;
    auto& fold = GetCache<CacheImpl>(cache);
    PosePleats(fold.meshes, pleats, direction, static_cast<float>(progress));

    const FramePtr scratch = DoubleSizeScratch(*dst, storage);
    DrawMesh(OrigamiPass(storage, program, fold.camera).Sampled("tex", NearestInput(second, storage)), *scratch,
             fold.meshes.pleats);
    DrawMesh(OrigamiPass(storage, program, fold.camera).Sampled("tex", NearestInput(first, storage)), *scratch,
             fold.meshes.slide);
    // Attached only now, since the mesh draws above go to the scratch.
    storage.FBO().Attach(dst->GetFirstTexture());
    scratch->Draw(storage.Quad(), storage);
}

}  // namespace Kelpin::Ogl
