/*
 * Breaks the outgoing picture into tiles that fly apart and uncover the incoming one, which serves
 * as the background. The grid is sized anew from dst on each call.
 */
#include "transitions/pieces/PieceGeometry.h"
#include "transitions/pieces/PieceTransitions.h"

namespace Kelpin::Ogl {

void TransitionDisintegrate::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                        double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const Conf::FrameInfo info = dst->GetFrameInfo();
    const TileGrid grid = DisintegrateGrid(CopySettings().GetNum(), info.width, info.height);
    DrawPiecesOver(*dst, second, first, DisintegrateMesh(grid, progress), storage);
}

}  // namespace Kelpin::Ogl
