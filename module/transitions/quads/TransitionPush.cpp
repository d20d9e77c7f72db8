/*
 * Draws both pictures whole through one quad, first the outgoing and then the incoming, at offsets
 * that keep them edge to edge.
 */
#include "transitions/quads/MovingQuads.h"
#include "transitions/quads/QuadGeometry.h"

namespace Kelpin::Ogl {

void TransitionPush::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const PushOffsets offsets = PushOffsetsAt(CopySettings().GetDir(), static_cast<float>(progress));
    const std::array<float, 16> outgoing = PlacedPicture(offsets.outgoingX, offsets.outgoingY, 1);
    const std::array<float, 16> incoming = PlacedPicture(offsets.incomingX, offsets.incomingY, 1);
    const Quad quad(PackedMesh::OneQuad({outgoing.begin(), outgoing.end()}), GL_DYNAMIC_DRAW);
    storage.FBO().Attach(dst->GetFirstTexture());
    first->FrameData()->Draw(quad, storage);
    // The outgoing picture has to be drawn before this replaces its corners. An unknown direction
    // leaves both offsets 0, so the incoming picture lands on top of the outgoing one.
    quad.UpdateVertices(incoming.data(), sizeof(incoming));
    second->FrameData()->Draw(quad, storage);
}

}  // namespace Kelpin::Ogl
