/*
 * Draws pieces of one picture over a full copy of another. DrawPiecesOver does so without any
 * fading, while TransitionPieces also fades its pieces in as they close up: through a scratch
 * frame and a mixing pass for an RGBA target, and by constant blending straight into the target
 * for other formats.
 */
#include "framework/Pass.h"
#include "ogl/EnableState.h"
#include "transitions/pieces/PieceGeometry.h"
#include "transitions/pieces/PieceTransitions.h"

namespace Kelpin::Ogl {

void DrawPiecesOver(const Frame& target, const DataVideoPtr& background, const DataVideoPtr& pieces,
                    const PackedMesh& mesh, const ShaderStorage& storage) {
    DrawCopy(target, *background->FrameData(), storage);
    // An unknown puzzle type or a half-count of 0 yields no pieces; the background copy is then
    // the whole result.
    if (!mesh.indices.empty()) {
        pieces->FrameData()->Draw(Quad(mesh, GL_STREAM_DRAW), storage);
    }
}

void TransitionPieces::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                  double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto pf = static_cast<float>(progress);
    const PackedMesh pieces = PiecesMesh(pf);
    if (dst->GetPixelFormat() == PixFmt::RGBA) {
        // The pieces over the outgoing picture, then that mixed with the outgoing picture by the
        // progress: the pieces fade in while the rest stays as it was.
        const FramePtr outgoing = first->FrameData()->ConvertToRGBA(storage);
        const FramePtr scratch = dst->AllocateIntermediate();
        storage.FBO().Attach(scratch->GetFirstTexture());
        outgoing->Draw(storage.Quad(), storage);
        second->FrameData()->Draw(Quad(pieces, GL_STREAM_DRAW), storage);
        Pass(storage, BuiltinProgram::Mix)
            .PerPixel("tex0", outgoing)
            .PerPixel("tex1", scratch)
            .Uniform("extAlpha", progress)
            .DrawInto(*dst);
        return;
    }
    DrawCopy(*dst, *first->FrameData(), storage);
    const EnableState blend(GL_BLEND);
    glBlendColor(0, 0, 0, 1 - pf);
    // The constant alpha is 1 - pf, so the pieces are weighted by pf and the copy beneath them by
    // 1 - pf: 0.25 and 0.75 at pf = 0.25.
    glBlendFunc(GL_ONE_MINUS_CONSTANT_ALPHA, GL_CONSTANT_ALPHA);
    second->FrameData()->Draw(Quad(pieces, GL_STREAM_DRAW), storage);
}

}  // namespace Kelpin::Ogl
