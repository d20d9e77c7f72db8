#pragma once
// Camera maths of the mesh transitions, free of GL. Any thread.

#include <glm/glm.hpp>

namespace Kelpin::Ogl {

/// A perspective of aspect 1 with focal factor `focal` (1 / tan of half the vertical field of
/// view) whose depth row is degenerate: every point ends at depth 1, since no depth test is used.
inline glm::mat4 FlatDepthPerspective(float focal) {
    glm::mat4 projection(0.0F);
    projection[0][0] = focal;
    projection[1][1] = focal;
    projection[2][2] = -1;
    projection[2][3] = -1;
    return projection;
}

/// The transpose of the inverse of the upper-left 3 x 3 of `mvp`.
inline glm::mat3 NormalMatrixOf(const glm::mat4& mvp) {
    return glm::transpose(glm::inverse(glm::mat3(mvp)));
}

}  // namespace Kelpin::Ogl
