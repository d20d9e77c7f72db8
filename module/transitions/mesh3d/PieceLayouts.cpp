/*
 * Computes on the CPU the vertices of two effects that break a picture into cells, for one moment
 * of the transition. The mosaic part draws a start delay per tile, then places each tile turned
 * about its own vertical axis, once as a front and once as a mirrored back, for the fixed camera.
 * The shatter part sizes a grid first; the caller then supplies one random piece per cell before
 * the quads are built. No layout is kept between calls, so the caller must hold on to the delays
 * and pieces for the motion to stay continuous.
 */
#include "transitions/mesh3d/PieceLayouts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

#include "framework/Random.h"
#include "transitions/mesh3d/Camera3d.h"

namespace Kelpin::Ogl {
namespace {

constexpr float kMosaicEye = 4;
// Half of the 45-degree view in radians. At distance 4 it reaches 4 x tan(0.3927) = 1.657 to each
// side, so the scale of 1.66 overshoots the frame by a hair.
constexpr float kMosaicHalfView = 0.3926991F;
// The grid's half size at which it just fills the 45-degree view from the eye.
constexpr float kMosaicScale = 1.66F;
constexpr float kGap = 0.004F;
constexpr double kHalfTurn = std::numbers::pi;
// Cell centres in a frame from -1 to 1: column 0 lies at -0.8333 and column 5 at 5 x 0.3333 -
// 0.8333 = 0.8333. These steps, and the sixths and quarters in BuildMosaicTiles, belong to a 6 x 4
// grid and must change with it.
constexpr float kColumnStep = 0.33333334F;
constexpr float kFirstColumn = 0.8333333F;
constexpr float kRowStep = 0.5F;
constexpr float kFirstRow = 0.75F;

struct Visit {
    int column;
    int row;
};

// The drawing order: the outer rows, then the middle rows from the sides inwards.
constexpr std::array<Visit, kMosaicColumns * kMosaicRows> kVisits{{
    {0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3},  //
    {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0},  //
    {0, 1}, {5, 1}, {0, 2}, {5, 2},                  //
    {1, 1}, {4, 1}, {1, 2}, {4, 2},                  //
    {2, 1}, {3, 1}, {2, 2}, {3, 2},
}};

// Corners come as bottom left, bottom right, top left, top right. Both triangles then wind the
// same way, which face culling relies on.
void AddTile(PackedMesh3d& mesh, const std::array<glm::vec3, 4>& corners, const std::array<glm::vec2, 4>& uvs) {
    std::array<uint32_t, 4> index{};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        index[i] = mesh.AddPoint(corners[i], glm::vec3(0, 0, 1), uvs[i]);
    }
    mesh.AddTriangle(index[0], index[1], index[2]);
    mesh.AddTriangle(index[2], index[1], index[3]);
}

}  // namespace

MosaicDelays DrawMosaicDelays() {
    MosaicDelays delays{};
    for (float& delay : delays) {
        // The remainder folds a draw of 0.8 to 0.3. The latest start of 0.5 plus the flip's 0.5
        // gives 1, so every tile has finished at progress 1.
        delay = std::min(1 - kMosaicFlipDuration, std::fmod(static_cast<float>(RandomUnit()), kMosaicFlipDuration));
    }
    return delays;
}

glm::mat4 MosaicCamera() {
    const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, kMosaicEye), glm::vec3(0), glm::vec3(0, 1, 0));
    return FlatDepthPerspective(1 / std::tan(kMosaicHalfView)) * view *
           glm::scale(glm::mat4(1.0F), glm::vec3(kMosaicScale));
}

// Appends to both meshes without clearing them, so they should arrive empty.
void BuildMosaicTiles(PackedMesh3d& front, PackedMesh3d& back, const MosaicDelays& delays, float progress,
                      float aspect) {
    for (const Visit visit : kVisits) {
        const int c = visit.column;
        const int r = visit.row;
        // Gaps between tiles, none along the frame's edges; the texture moves half as far.
        const float left = c == 0 ? 0 : kGap * aspect;
        const float right = c == kMosaicColumns - 1 ? 0 : -kGap * aspect;
        const float bottom = r == 0 ? 0 : kGap;
        const float top = r == kMosaicRows - 1 ? 0 : -kGap;
        const float x0 = -1.0F / 6 + left;
        const float x1 = 1.0F / 6 + right;
        const float y0 = -0.25F + bottom;
        const float y1 = 0.25F + top;
        const float uLeft = static_cast<float>(c) / 6 + left / 2;
        const float uRight = static_cast<float>(c) / 6 + 1.0F / 6 + right / 2;
        const float vBottom = static_cast<float>(r) / 4 + bottom / 2;
        const float vTop = static_cast<float>(r) / 4 + 0.25F + top / 2;

        const int tile = c + kMosaicColumns * r;
        const float delay = delays[static_cast<std::size_t>(tile)];
        float turned = 0;
        if (progress >= delay + kMosaicFlipDuration) {
            turned = 1;
        } else if (progress >= delay) {
            // With a delay of 0.2, progress 0.45 gives 0.25 x 2 = 0.5: a quarter turn, with the
            // tile edge-on.
            turned = (progress - delay) * (1 / kMosaicFlipDuration);
        }
        // The turn is applied around the origin and the centre added afterwards; the other order
        // would swing the tile around the middle of the frame.
        const glm::mat4 turn = glm::rotate(glm::mat4(1.0F), static_cast<float>(turned * kHalfTurn), glm::vec3(0, 1, 0));
        const glm::vec2 centre(static_cast<float>(c) * kColumnStep - kFirstColumn,
                               static_cast<float>(r) * kRowStep - kFirstRow);
        std::array<glm::vec3, 4> corners{};
        const glm::vec2 flat[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
        for (std::size_t i = 0; i < 4; ++i) {
            const glm::vec4 moved = turn * glm::vec4(flat[i], 0, 1);
            corners[i] = glm::vec3(moved.x + centre.x, moved.y + centre.y, moved.z);
        }
        const std::array<glm::vec2, 4> uvs{{{uLeft, vBottom}, {uRight, vBottom}, {uLeft, vTop}, {uRight, vTop}}};
        AddTile(front, corners, uvs);
        // Swapping left and right corners reverses the winding, so culling shows either the front
        // or the back of a tile, and mirrors the texture, which the half turn undoes.
        AddTile(back, {corners[1], corners[0], corners[3], corners[2]}, uvs);
    }
}

ShatterPiece DrawShatterPiece() {
    const auto r1 = static_cast<float>(RandomUnit());
    const auto r2 = static_cast<float>(RandomUnit());
    const auto r3 = static_cast<float>(RandomUnit());
    // For draws from 0 to 1 the spin runs from 5 to 15, the growth from 0 to 4 and the drift from
    // 0.5 to 1.5.
    return {(2 * r3 + 1) * 5, 4 * r2, r1 + 0.5F};
}

ShatterGrid ShatterGridFor(uint32_t num, int width, int height) {
    const uint32_t n = std::min(num, kMaxShatterNum);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const auto side = [&](float scaled) {
        // Rounds before doubling, so the count stays even, and applies the bound as a double,
        // before the cast could overflow. Ten pieces at 1920 x 1080 give 17.78, rounded to 18,
        // hence 36 columns by 20 rows.
        return static_cast<uint32_t>(std::min(2 * std::trunc(scaled + 0.5), static_cast<double>(kMaxShatterSide)));
    };
    ShatterGrid grid;
    grid.cols = aspect > 1 ? side(static_cast<float>(n) * aspect) : 2 * n;
    grid.rows = aspect < 1 ? side(static_cast<float>(n) / aspect) : 2 * n;
    grid.stretch = aspect > 1 ? glm::vec2(aspect, 1) : glm::vec2(1, 1 / aspect);
    return grid;
}

void BuildShatterPieces(PackedMesh& mesh, const ShatterGrid& grid, const std::vector<ShatterPiece>& pieces, int motion,
                        float progress) {
    mesh.Clear();
    mesh.ReserveQuad(static_cast<std::size_t>(grid.cols) * grid.rows);
    const auto cols = static_cast<float>(grid.cols);
    const auto rows = static_cast<float>(grid.rows);
    uint32_t next = 0;
    for (uint32_t j = 0; j < grid.rows; ++j) {
        for (uint32_t i = 0; i < grid.cols; ++i) {
            // The list needs at least cols x rows pieces, stored row by row; at() throws when it
            // is shorter.
            const ShatterPiece& piece = pieces.at(static_cast<std::size_t>(j) * grid.cols + i);
            const float angle = progress * piece.spin;
            const float c = std::cos(angle);
            const float s = std::sin(angle);
            float cx = static_cast<float>(2 * i + 1) / cols - 1;
            float cy = static_cast<float>(2 * j + 1) / rows - 1;
            float size = 1;
            // A cast from any int is valid here, and an unlisted value simply matches no case.
            // Burst scales the centre away from the middle: 0.5 with drift 1 at progress 0.5 moves
            // to 0.75.
            switch (static_cast<ShatterMotion>(motion)) {
                case ShatterMotion::Burst:
                    cx *= progress * piece.drift + 1;
                    cy *= progress * piece.drift + 1;
                    size = progress * piece.growth + 1;
                    break;
                case ShatterMotion::Rise:
                    cy -= 2 * piece.drift * progress;
                    break;
                case ShatterMotion::Fall:
                    cy += 2 * piece.drift * progress;
                    break;
            }
            const float hx = size / cols;
            const float hy = size / rows;
            const glm::vec2 extents[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
            std::array<glm::vec2, 4> corners{};
            for (std::size_t k = 0; k < 4; ++k) {
                const float x = extents[k].x * grid.stretch.x;
                const float y = extents[k].y * grid.stretch.y;
                // Rotating in stretched units and dividing afterwards keeps the pieces from
                // shearing on a frame that is not square.
                corners[k] = {cx + (x * c - y * s) / grid.stretch.x, cy + (x * s + y * c) / grid.stretch.y};
            }
            const float u0 = static_cast<float>(i) / cols;
            const float u1 = static_cast<float>(i + 1) / cols;
            const float v0 = static_cast<float>(j) / rows;
            const float v1 = static_cast<float>(j + 1) / rows;
            const auto first = static_cast<uint32_t>(next);
            // These corners run around the quad, unlike the mosaic's, so the shared diagonal joins
            // corners 1 and 3.
            mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 3, first + 3, first + 1, first + 2});
            mesh.vertices.insert(mesh.vertices.end(),
                                 {u0, v0, corners[0].x, corners[0].y, u1, v0, corners[1].x, corners[1].y, u1, v1,
                                  corners[2].x, corners[2].y, u0, v1, corners[3].x, corners[3].y});
            next += 4;
        }
    }
}

}  // namespace Kelpin::Ogl
