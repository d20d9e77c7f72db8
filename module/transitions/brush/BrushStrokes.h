#pragma once
// The stroke layout of the waterbrush, worked out on the CPU: parallel strokes across a frame at an
// angle, the path the brush takes along them, and the table that tells the brush program, column by
// column of the rotated frame, where a stroke lies and when the brush reaches each pixel of it.
// Plain functions, free of GL; any thread.

#include <cstdint>
#include <vector>

#include <glm/mat2x2.hpp>

namespace Kelpin::Ogl {

/// Smooth one-dimensional value noise summed over `octaves` octaves, each of twice the frequency
/// and `persistence` times the weight of the one before; 0 for no octave. Each octave lies within
/// (-1, 1], so the sum stays below 2 in magnitude for a persistence of 0.5.
double FractalValueNoise(double x, int octaves, double persistence);

/// The rows of the brush table: the stroke's two ends along the stroke, in rotated pixels with
/// their ragged shift, the path length from which a pixel's reach is counted, the way it counts
/// (1 up the stroke, -1 down it) and the paint density.
enum BrushRow : int { kStrokeLower = 0, kStrokeUpper, kPathStart, kPathSign, kPaintDensity, kBrushRows };

struct BrushLayout {
    /// Columns of the table: one per rotated pixel across the frame's diagonal.
    uint32_t columns = 0;
    /// Added to the rotated x so that the frame's leftmost rotated point lies at column 0.
    float offset = 0;
    /// The brush's path over all strokes, in pixels.
    double totalLength = 0;
    /// Maps a texture coordinate (u, v) to the rotated pixel position.
    glm::mat2 rotation{0.0F};
    /// kBrushRows rows of `columns` values, row by row; columns outside every stroke hold -1 as
    /// both ends.
    std::vector<float> table;
};

/// The layout for a frame of width x height, strokes at `angle` radians from upright over the frame
/// inset by `margin` (in texture units; negative reaches beyond the frame) and paint density
/// varying by `roughness` (0 to 1). Any angle works; a stroke count of 0 counts as 1, and counts
/// beyond kMostStrokes as that many.
BrushLayout LayOutBrush(uint32_t width, uint32_t height, double angle, uint32_t strokes, double margin,
                        double roughness);

inline constexpr uint32_t kMostStrokes = 65535;

}  // namespace Kelpin::Ogl
