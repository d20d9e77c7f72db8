/*
 * Draws one picture over the full frame and the other, scaled about the centre, on top, with one
 * quad whose corners are replaced between the draws.
 */
#include "transitions/quads/MovingQuads.h"
#include "transitions/quads/QuadGeometry.h"

namespace Kelpin::Ogl {

void TransitionScale::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                 double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const bool grows = CopySettings().GetType() == Proc::SettingsTransitionScale::Type::GrowIncoming;
    const auto p = static_cast<float>(progress);
    const DataVideoPtr& back = grows ? first : second;
    const DataVideoPtr& front = grows ? second : first;
    const std::array<float, 16> whole = PlacedPicture(0, 0, 1);
    // At p = 0.25 a growing incoming picture has scale 0.25 and a shrinking outgoing one 0.75; at
    // scale 0 the corners coincide and nothing of it shows.
    const std::array<float, 16> scaled = PlacedPicture(0, 0, grows ? p : 1 - p);
    const Quad quad(PackedMesh::OneQuad({whole.begin(), whole.end()}), GL_DYNAMIC_DRAW);
    storage.FBO().Attach(dst->GetFirstTexture());
    back->FrameData()->Draw(quad, storage);
    quad.UpdateVertices(scaled.data(), sizeof(scaled));
    front->FrameData()->Draw(quad, storage);
}

}  // namespace Kelpin::Ogl
