// The piece layouts at the progresses where their places are known.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "transitions/pieces/PieceGeometry.h"

namespace Kelpin::Ogl {
namespace {

using Type = Proc::SettingsTransitionPuzzle::Type;

/// Vertex k of a mesh: u, v, x, y.
struct Vertex {
    float u, v, x, y;
};
// Each vertex takes four consecutive floats, so k must stay below vertices.size() / 4; the index
// is not checked here.
Vertex At(const PackedMesh& mesh, std::size_t k) {
    return {mesh.vertices[4 * k], mesh.vertices[4 * k + 1], mesh.vertices[4 * k + 2], mesh.vertices[4 * k + 3]};
}

/// Every vertex lies where its texture coordinate lies in a picture that fills the frame.
void ExpectTilesTheFrame(const PackedMesh& mesh) {
    // A mesh without vertices passes this loop unchecked, so a test that needs pieces to exist has
    // to check the counts itself.
    for (std::size_t k = 0; k < mesh.vertices.size() / 4; ++k) {
        const Vertex vertex = At(mesh, k);
        // Texture range 0 to 1 maps onto frame range -1 to 1, so u = 0.25 belongs at x = -0.5. v
        // and y grow in the same direction, without a flip.
        EXPECT_NEAR(vertex.x, 2 * vertex.u - 1, 1e-6) << "vertex " << k;
        EXPECT_NEAR(vertex.y, 2 * vertex.v - 1, 1e-6) << "vertex " << k;
    }
}

TEST(PiecesMesh, OuterPiecesStartEmptyAndEndInPlace) {
    const PackedMesh start = PiecesMesh(0);
    // Nine pieces of four vertices with four floats each, 144 in all.
    ASSERT_EQ(start.vertices.size(), 9U * 16);
    for (std::size_t piece = 0; piece < 9; ++piece) {
        const Vertex first = At(start, 4 * piece);
        // Vertices 0 and 2 of a piece are diagonal corners, so their differences give its signed
        // width and height.
        const Vertex opposite = At(start, 4 * piece + 2);
        const float area = (opposite.u - first.u) * (opposite.v - first.v);
        // Comparing the two truth values checks both directions: piece 4 must have an area, and
        // the other eight must have none.
        EXPECT_EQ(std::abs(area) < 1e-6, piece != 4) << "piece " << piece;
    }
    ExpectTilesTheFrame(PiecesMesh(1));
}

TEST(PuzzleMesh, PiecesEnterInTurnAndEndInPlace) {
    struct Case {
        Type type;
        std::size_t pieces;
    };
    for (const Case c : {Case{Type::ColumnsRightFirst, 3}, Case{Type::ColumnsLeftFirst, 3}, Case{Type::Rows, 4},
                         Case{Type::Blocks, 5}}) {
        const PackedMesh end = PuzzleMesh(c.type, 1);
        EXPECT_EQ(end.indices.size(), c.pieces * 6);
        ExpectTilesTheFrame(end);
        // At the start every piece lies at or beyond the frame edge.
        const PackedMesh start = PuzzleMesh(c.type, 0);
        for (std::size_t piece = 0; piece < c.pieces; ++piece) {
            const Vertex first = At(start, 4 * piece);
            const Vertex opposite = At(start, 4 * piece + 2);
            // Being past one edge on one axis is enough. Min and max make the test independent of
            // which diagonal corner comes first, and touching the edge counts as outside.
            const bool outside = std::min(first.x, opposite.x) >= 1 || std::max(first.x, opposite.x) <= -1 ||
                                 std::min(first.y, opposite.y) >= 1 || std::max(first.y, opposite.y) <= -1;
            EXPECT_TRUE(outside) << static_cast<int>(c.type) << " piece " << piece;
        }
    }
    EXPECT_TRUE(PuzzleMesh(static_cast<Type>(4), 0.5).indices.empty());
}

TEST(DisintegrateGrid, CountsFollowTheShorterSideAndAreBounded) {
    struct Case {
        uint32_t half;
        int width;
        int height;
        uint32_t columns;
        uint32_t rows;
        uint32_t spread;
    };
    // Here the shorter side gets twice `half` tiles; in the second case 7.1 half-columns become 7
    // and so 14 columns.
    const Case cases[] = {
        {4, 100, 100, 8, 8, 4},  // square
        {4, 160, 90, 14, 8, 4},  // 4 x 16/9 = 7.1 half-columns
        {4, 90, 160, 8, 14, 4},  // portrait
        {0, 100, 100, 0, 0, 0},  // no tiles
    };
    for (const auto& c : cases) {
        const TileGrid grid = DisintegrateGrid(c.half, c.width, c.height);
        EXPECT_EQ(grid.columns, c.columns) << c.width << "x" << c.height;
        EXPECT_EQ(grid.rows, c.rows) << c.width << "x" << c.height;
        EXPECT_EQ(grid.spread, c.spread) << c.width << "x" << c.height;
    }
    for (const auto& [width, height] : {std::pair{1, 100000}, std::pair{100000, 1}, std::pair{4000, 3000}}) {
        const TileGrid huge = DisintegrateGrid(std::numeric_limits<uint32_t>::max(), width, height);
        // Widened before multiplying, because a product wrapped to 32 bits could slip under the
        // limit. Bounding the count must not reduce either axis to zero, even for a frame one
        // pixel wide.
        EXPECT_GT(uint64_t{huge.columns} * huge.rows, 0U);
        EXPECT_LE(uint64_t{huge.columns} * huge.rows, kMaxTiles) << width << "x" << height;
    }
}

TEST(DisintegrateMesh, TilesTheFrameAtTheStartAndHasLeftItAtTheEnd) {
    const TileGrid grid = DisintegrateGrid(4, 100, 100);
    ExpectTilesTheFrame(DisintegrateMesh(grid, 0));
    // At the end the tiles are half size and their centres nine times as far out: none reaches
    // into the frame.
    const PackedMesh end = DisintegrateMesh(grid, 1);
    ASSERT_EQ(end.indices.size(), 64U * 6);
    for (std::size_t tile = 0; tile < 64; ++tile) {
        const Vertex first = At(end, 4 * tile);
        const Vertex opposite = At(end, 4 * tile + 2);
        // Eight tiles across a frame 2 wide are 0.25 each, so half size is 0.125.
        EXPECT_NEAR(opposite.x - first.x, 0.125, 1e-6);
        // The innermost centres move from 0.125 to 1.125, so those tiles span 1.0625 to 1.1875 and
        // just clear the edge at 1.
        const bool outside = std::min(std::abs(first.x), std::abs(opposite.x)) >= 1 ||
                             std::min(std::abs(first.y), std::abs(opposite.y)) >= 1;
        EXPECT_TRUE(outside) << "tile " << tile;
    }
}

}  // namespace
}  // namespace Kelpin::Ogl
