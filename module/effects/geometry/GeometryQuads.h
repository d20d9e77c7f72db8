#pragma once
// What the quad-drawing geometry effects share: one quad of four (u, v, x, y) vertices, running
// clip (-1, -1), (1, -1), (1, 1), (-1, 1) for a full frame, drawn from the unconverted input.
// OpenGL thread.

#include <array>

#include "ogl/DataVideoOGL.h"
#include "ogl/ShaderStorage.h"

namespace Kelpin::Ogl {

using QuadVertices = std::array<float, 16>;

/// The rectangle of texture from (u0, v0) to (u1, v1) over the clip rectangle from (x0, y0) to (x1, y1).
QuadVertices RectangleQuad(double u0, double v0, double u1, double v1, double x0 = -1, double y0 = -1, double x1 = 1,
                           double y1 = 1);

/// The texture corners, in quad order, of the frame turned by `angle` (radians) about its centre
/// in aspect-correct space (`ratio` = height / width) and shifted by (dx, dy), shrunk about its
/// centre until all four lie inside the texture.
std::array<std::array<double, 2>, 4> ShakenCorners(double dx, double dy, double angle, double ratio);

/// A quad whose vertex buffer is rewritten for every draw.
class DynamicQuad {
public:
    DynamicQuad();
    /// Draws `input` into the target attached to the storage's frame buffer through `vertices`.
    void Draw(const DataVideoPtr& input, const QuadVertices& vertices, const ShaderStorage& storage);

private:
    Quad quad_;
};

/// Attaches the target and clears it to transparent black.
void AttachCleared(const Frame& target, const ShaderStorage& storage);

}  // namespace Kelpin::Ogl
