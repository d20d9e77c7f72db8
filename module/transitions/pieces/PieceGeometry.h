#pragma once
// The layouts of the piece transitions: plain functions from the progress to packed meshes in
// clip space (texture (0, 0) at clip (-1, -1)), free of GL; any thread.

#include <cstdint>

#include "ogl/Mesh.h"
#include "settings/transitions/PieceTransitionSettings.h"

namespace Kelpin::Ogl {

/// The nine pieces of the incoming picture at pf: the centre in place, the outer eight moved out
/// by 2q/3 of clip space (q = 1 - pf) and cut at the frame edge.
PackedMesh PiecesMesh(float pf);

/// The pieces of the incoming picture that have come in at p, by type; none for an unknown type.
PackedMesh PuzzleMesh(Proc::SettingsTransitionPuzzle::Type type, double p);

/// Columns and rows of the disintegration grid of a frame.
struct TileGrid {
    uint32_t columns = 0;
    uint32_t rows = 0;
    /// The smaller of the two half-counts: how far the tiles spread.
    uint32_t spread = 0;
};

/// At most this many tiles: far more than a frame shows as separate pieces.
inline constexpr uint64_t kMaxTiles = 1U << 18U;

/// The grid for `halfCount` tiles (times two) across the shorter side of a width x height frame,
/// thinned where it would exceed kMaxTiles.
TileGrid DisintegrateGrid(uint32_t halfCount, int width, int height);

/// The outgoing picture's tiles at p: each shrunk to 1 / (1 + p) about its centre, the centres
/// moved away from the frame centre by 2 spread p + 1.
PackedMesh DisintegrateMesh(const TileGrid& grid, double p);

}  // namespace Kelpin::Ogl
