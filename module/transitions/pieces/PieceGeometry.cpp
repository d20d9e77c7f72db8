/*
 * Turns a progress value into textured rectangles that a transition only has to draw. Each
 * rectangle pairs a texture range with a clip-space range. The layouts for the incoming picture
 * slide pieces in without stretching them, by cutting both ranges together at the frame edge or by
 * leaving the cut to clipping. Disintegration takes two steps: the grid is sized from the frame,
 * then the mesh is built from that grid.
 */
#include "transitions/pieces/PieceGeometry.h"

#include <algorithm>
#include <cmath>

#include "framework/Quads.h"

namespace Kelpin::Ogl {
namespace {

constexpr float kThird = 1.0F / 3;
constexpr float kTwoThirds = 2.0F / 3;

/// Appends "texture [s0, s1] x [t0, t1] at [x0, x1] x [y0, y1]".
void AddPiece(PackedMesh& mesh, float s0, float s1, float t0, float t1, float x0, float x1, float y0, float y1) {
    auto next = static_cast<uint32_t>(mesh.vertices.size() / 4);
    AppendQuad(s0, t0, x0, y0, s1, t1, x1, y1, mesh.vertices, mesh.indices, next);
}

/// How far a piece that enters in stage k of `stages` still is from its place: 0 in place, 1
/// just outside the frame, more before its stage.
float StageFactor(double p, int k, int stages) {
    // Past its stage a piece stays at 0; a negative factor would carry it beyond its place. With
    // three stages, piece 2 gives 1.4 at p = 0.2, 0.5 at p = 0.5 and 0 from p = 2/3 on.
    if (p > static_cast<double>(k) / stages) {
        return 0;
    }
    return static_cast<float>(k - stages * p);
}

}  // namespace

PackedMesh PiecesMesh(float pf) {
    const float q = 1 - pf;
    // At pf = 0, a is 1/3 and b is 1, so the outer pieces have no area. At pf = 0.5 they are 1/6
    // and 2/3: the left column shows texture 1/6 to 1/3 at -1 to -2/3, which is 1/3 left of its
    // place.
    const float a = q / 3;
    const float b = kThird + 2 * q / 3;
    PackedMesh mesh;
    mesh.ReserveQuad(9);
    // Rows from texture v = 0, columns from u = 0: the texture ranges and positions per row and
    // column of the grid.
    const float s[3][2] = {{a, kThird}, {kThird, kTwoThirds}, {kTwoThirds, 1 - a}};
    const float x[3][2] = {{-1, -b}, {-kThird, kThird}, {b, 1}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            AddPiece(mesh, s[column][0], s[column][1], s[row][0], s[row][1], x[column][0], x[column][1], x[row][0],
                     x[row][1]);
        }
    }
    return mesh;
}

PackedMesh PuzzleMesh(Proc::SettingsTransitionPuzzle::Type type, double p) {
    using Type = Proc::SettingsTransitionPuzzle::Type;
    PackedMesh mesh;
    switch (type) {
        case Type::ColumnsRightFirst: {
            const float a1 = StageFactor(p, 1, 3);
            const float a2 = StageFactor(p, 2, 3);
            const float a3 = StageFactor(p, 3, 3);
            mesh.ReserveQuad(3);
            // The right column enters from the right edge, the middle one from y = -1 and the left
            // one from the left edge. A factor above 1 puts a piece wholly beyond its edge, where
            // clipping drops it.
            AddPiece(mesh, kTwoThirds, 1 - a1 / 3, 0, 1, kThird + 2 * a1 / 3, 1, -1, 1);
            AddPiece(mesh, kThird, kTwoThirds, a2, 1, -kThird, kThird, -1, 1 - 2 * a2);
            AddPiece(mesh, a3 / 3, kThird, 0, 1, -1, -kThird - 2 * a3 / 3, -1, 1);
            break;
        }
        case Type::ColumnsLeftFirst: {
            const float a1 = StageFactor(p, 1, 3);
            const float a2 = StageFactor(p, 2, 3);
            const float a3 = StageFactor(p, 3, 3);
            mesh.ReserveQuad(3);
            AddPiece(mesh, a1 / 3, kThird, 0, 1, -1, -kThird - 2 * a1 / 3, -1, 1);
            AddPiece(mesh, kThird, kTwoThirds, 0, 1 - a2, -kThird, kThird, 2 * a2 - 1, 1);
            AddPiece(mesh, kTwoThirds, 1 - a3 / 3, 0, 1, kThird + 2 * a3 / 3, 1, -1, 1);
            break;
        }
        case Type::Rows: {
            const float a1 = StageFactor(p, 1, 3);
            const float a2 = StageFactor(p, 2, 3);
            const float a3 = StageFactor(p, 3, 3);
            mesh.ReserveQuad(4);
            AddPiece(mesh, a1, 1, kTwoThirds, 1, -1, 1 - 2 * a1, kThird, 1);
            AddPiece(mesh, 0, 1 - a2, 0, kThird, 2 * a2 - 1, 1, -1, -kThird);
            // The last stage brings the middle row in as two halves from opposite sides. Both use
            // a3, so they keep in step and meet at x = 0.
            AddPiece(mesh, 0.5F, 1 - a3 / 2, kThird, kTwoThirds, a3, 1, -kThird, kThird);
            AddPiece(mesh, a3 / 2, 0.5F, kThird, kTwoThirds, -1, -a3, -kThird, kThird);
            break;
        }
        case Type::Blocks: {
            const float b1 = StageFactor(p, 1, 5);
            const float b2 = StageFactor(p, 2, 5);
            const float b3 = StageFactor(p, 3, 5);
            const float b4 = StageFactor(p, 4, 5);
            const float b5 = StageFactor(p, 5, 5);
            // The distance the centre block has travelled: 0 puts it at y = -5/3 to -1, just
            // outside the frame, and 4/3 at -1/3 to 1/3, its place.
            const float c = 4 * (1 - b4) / 3;
            mesh.ReserveQuad(5);
            AddPiece(mesh, kTwoThirds, 1, 2 * b1 / 3, kTwoThirds, kThird, 1, -1, kThird - 4 * b1 / 3);
            AddPiece(mesh, kThird, kThird + 2 * (1 - b2) / 3, kTwoThirds, 1, 1 - 4 * (1 - b2) / 3, 1, kThird, 1);
            AddPiece(mesh, 0, kThird, kThird, 1 - 2 * b3 / 3, -1, -kThird, 1 - 4 * (1 - b3) / 3, 1);
            // This block moves whole and passes through the area of the fifth piece: at p = 0.7 it
            // lies at y = -1 to -1/3. That piece therefore has to come after it.
            AddPiece(mesh, kThird, kTwoThirds, kThird, kTwoThirds, -kThird, kThird, c - 5.0F / 3, c - 1);
            AddPiece(mesh, 2 * b5 / 3, kTwoThirds, 0, kThird, -1, kThird - 4 * b5 / 3, -1, -kThird);
            break;
        }
    }
    return mesh;
}

TileGrid DisintegrateGrid(uint32_t halfCount, int width, int height) {
    if (halfCount == 0 || width <= 0 || height <= 0) {
        return {};
    }
    const double ratio = static_cast<double>(width) / height;
    double across = halfCount;
    double down = halfCount;
    if (ratio > 1) {
        across = std::trunc(halfCount * ratio + 0.5);
    }
    if (ratio < 1) {
        down = std::trunc(halfCount / ratio + 0.5);
    }
    // Thin both counts alike, so that the tiles keep their shape.
    const double tiles = 4 * across * down;
    if (tiles > static_cast<double>(kMaxTiles)) {
        // The square root shares the reduction equally between both counts. A halfCount of 400 in
        // a 2:1 frame gives 800 by 400, which becomes 362 by 181, or 262088 tiles in all.
        const double thinning = std::sqrt(static_cast<double>(kMaxTiles) / tiles);
        across = std::max(1.0, std::floor(across * thinning));
        down = std::max(1.0, std::floor(down * thinning));
        // A frame a pixel wide or high keeps one half-count of 1; the other takes what is left.
        const double limit = static_cast<double>(kMaxTiles) / 4;
        if (across >= down) {
            across = std::min(across, std::floor(limit / down));
        } else {
            down = std::min(down, std::floor(limit / across));
        }
    }
    // Doubling makes both counts even, so no tile is centred on the frame centre, where it would
    // never move away.
    const auto columns = static_cast<uint32_t>(2 * across);
    const auto rows = static_cast<uint32_t>(2 * down);
    return {columns, rows, rows < columns ? rows / 2 : columns / 2};
}

PackedMesh DisintegrateMesh(const TileGrid& grid, double p) {
    PackedMesh mesh;
    if (grid.columns == 0 || grid.rows == 0) {
        return mesh;
    }
    mesh.ReserveQuad(static_cast<std::size_t>(grid.columns) * grid.rows);
    const double columns = grid.columns;
    const double rows = grid.rows;
    // At p = 0 this is 1 and the tiles join into the whole picture. At p = 1 a grid with 20 rows
    // on its shorter side has a factor of 21, so even the innermost row has its centre at 21/20
    // and lies outside the frame: nothing of the outgoing picture is left.
    const double spread = 2.0 * grid.spread * p + 1;
    const double halfWidth = 1 / (columns * (p + 1));
    const double halfHeight = 1 / (rows * (p + 1));
    for (uint32_t j = 0; j < grid.rows; ++j) {
        for (uint32_t i = 0; i < grid.columns; ++i) {
            const double cx = ((2.0 * i + 1) / columns - 1) * spread;
            const double cy = ((2.0 * j + 1) / rows - 1) * spread;
            AddPiece(mesh, static_cast<float>(i / columns), static_cast<float>((i + 1) / columns),
                     static_cast<float>(j / rows), static_cast<float>((j + 1) / rows),
                     static_cast<float>(cx - halfWidth), static_cast<float>(cx + halfWidth),
                     static_cast<float>(cy - halfHeight), static_cast<float>(cy + halfHeight));
        }
    }
    return mesh;
}

}  // namespace Kelpin::Ogl
