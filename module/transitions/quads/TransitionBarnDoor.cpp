/*
 * Draws the still picture over the whole frame and then the doors on top, choosing by direction
 * which of the two pictures plays which part. DrawThrough, which draws one picture through a mesh,
 * is shared with other transitions.
 */
#include "framework/Pass.h"
#include "transitions/quads/MovingQuads.h"
#include "transitions/quads/QuadGeometry.h"

namespace Kelpin::Ogl {

void DrawThrough(const Frame& target, const DataVideoPtr& picture, const PackedMesh& mesh,
                 const ShaderStorage& storage) {
    // An unknown barn-door direction ends here, which leaves just the incoming picture.
    if (mesh.indices.empty()) {
        return;
    }
    storage.FBO().Attach(target.GetFirstTexture());
    picture->FrameData()->Draw(Quad(mesh, GL_STREAM_DRAW), storage);
}

void TransitionBarnDoor::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                    double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto direction = CopySettings().GetDirection();
    const auto p = static_cast<float>(progress);
    // Closing doors are the incoming picture, which meet at the end.
    const bool closes = BarnDoorCloses(direction);
    const DataVideoPtr& background = closes ? first : second;
    const DataVideoPtr& doors = closes ? second : first;
    DrawCopy(*dst, *background->FrameData(), storage);
    // For closing doors q counts down: at p = 0.25 they still stand 0.75 open.
    DrawThrough(*dst, doors, BarnDoorMesh(direction, closes ? 1 - p : p), storage);
}

}  // namespace Kelpin::Ogl
