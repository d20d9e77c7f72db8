/*
 * Lays the pieces of the incoming picture over the outgoing one, which stays visible wherever no
 * piece has come in yet.
 */
#include "transitions/pieces/PieceGeometry.h"
#include "transitions/pieces/PieceTransitions.h"

namespace Kelpin::Ogl {

void TransitionPuzzle::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                  double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    DrawPiecesOver(*dst, first, second, PuzzleMesh(CopySettings().GetType(), progress), storage);
}

}  // namespace Kelpin::Ogl
