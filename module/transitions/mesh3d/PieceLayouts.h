#pragma once
// The layouts of the tile mosaic and of the shatter pieces, as plain functions free of GL. Any
// thread; the random draws use the module's one generator.

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "ogl/Mesh.h"

namespace Kelpin::Ogl {

inline constexpr int kMosaicColumns = 6;
inline constexpr int kMosaicRows = 4;
inline constexpr float kMosaicFlipDuration = 0.5F;

/// The moment each tile starts to turn, indexed by column + 6 x row, each in [0, 0.5).
using MosaicDelays = std::array<float, kMosaicColumns * kMosaicRows>;
MosaicDelays DrawMosaicDelays();

/// The mosaic's camera: the untilted grid just fills the frame.
glm::mat4 MosaicCamera();

/// The 24 tiles at `progress` on a frame of display aspect `aspect`: their fronts, textured from
/// the outgoing picture, and their backs, mirrored so that the incoming picture reads the right
/// way round once a tile has turned.
void BuildMosaicTiles(PackedMesh3d& front, PackedMesh3d& back, const MosaicDelays& delays, float progress,
                      float aspect);

/// One shatter piece's motion: turns in radians per unit of progress, growth and drift.
struct ShatterPiece {
    float spin = 5;
    float growth = 0;
    float drift = 1;
};
ShatterPiece DrawShatterPiece();

/// The shatter grid for `num` pieces along the shorter side (before doubling), and the stretch
/// that turns pieces in the frame's own proportions. Bounded, whatever the number and the shape.
struct ShatterGrid {
    uint32_t cols = 0;
    uint32_t rows = 0;
    glm::vec2 stretch{1, 1};
};
inline constexpr uint32_t kMaxShatterNum = 64;
inline constexpr uint32_t kMaxShatterSide = 2048;
ShatterGrid ShatterGridFor(uint32_t num, int width, int height);

enum class ShatterMotion { Burst = 0, Rise = 1, Fall = 2 };

/// The pieces at `progress`, one quad each, row by row from texture v = 0; `motion` is a
/// ShatterMotion, any other value turns them where they are.
void BuildShatterPieces(PackedMesh& mesh, const ShatterGrid& grid, const std::vector<ShatterPiece>& pieces, int motion,
                        float progress);

}  // namespace Kelpin::Ogl
