#pragma once
// AppendQuad: one textured rectangle more in a packed mesh of `vbo_xy_uv` vertices.

#include <cstdint>
#include <vector>

namespace Kelpin::Ogl {

/// Appends the quad from corner (s0, t0; x0, y0) to the opposite corner (s1, t1; x1, y1): indices
/// n, n+1, n+3, n+3, n+1, n+2 and four vertices (u, v, x, y) running round it; adds 4 to n.
void AppendQuad(float s0, float t0, float x0, float y0, float s1, float t1, float x1, float y1,
                std::vector<float>& vertices, std::vector<uint32_t>& indices, uint32_t& next);

}  // namespace Kelpin::Ogl
