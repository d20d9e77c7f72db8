/*
 * Appends a rectangle as four shared corners and two triangles.
 */
#include "framework/Quads.h"

namespace Kelpin::Ogl {

void AppendQuad(float s0, float t0, float x0, float y0, float s1, float t1, float x1, float y1,
                std::vector<float>& vertices, std::vector<uint32_t>& indices, uint32_t& next) {
    // With next at 4 the triangles are 4, 5, 7 and 7, 5, 6; next must equal the number of vertices
    // already held.
    indices.insert(indices.end(), {next, next + 1, next + 3, next + 3, next + 1, next + 2});
    next += 4;
    vertices.insert(vertices.end(), {s0, t0, x0, y0, s1, t0, x1, y0, s1, t1, x1, y1, s0, t1, x0, y1});
}

}  // namespace Kelpin::Ogl
