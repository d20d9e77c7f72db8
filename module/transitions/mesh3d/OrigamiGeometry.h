#pragma once
// The geometry of the origami folds as plain functions free of GL: their camera and light, and
// the quads of each fold posed for a progress. Any thread.

#include <cstdint>

#include <glm/glm.hpp>

#include "ogl/Mesh.h"

namespace Kelpin::Ogl {

/// The folds' camera: the square (-1, -1) to (1, 1) at depth 0 fills the frame, and points at
/// negative depth appear smaller.
struct OrigamiCamera {
    glm::mat4 mvp{1.0F};
    glm::mat3 normalMatrix{1.0F};
    glm::vec3 lightDir{0.0F};

    /// `lightTowardsViewer` gives the flips' light, which points the other way from the others'.
    static OrigamiCamera Make(bool lightTowardsViewer);
};

/// Appends a quad spanning corner c0 (texture uv0) to corner c1 (texture uv1) whose depth
/// follows x: its corners are (x0, y0, z0), (x1, y0, z1), (x1, y1, z1), (x0, y1, z0).
void AddSpanQuad(PackedMesh3d& mesh, const glm::vec3& c0, const glm::vec2& uv0, const glm::vec3& c1,
                 const glm::vec2& uv1, const glm::vec3& normal);
/// Moves quad `quad` to span c0 to c1 in the same pattern.
void SetQuadPositions(PackedMesh3d& mesh, std::size_t quad, const glm::vec3& c0, const glm::vec3& c1);
void SetQuadNormals(PackedMesh3d& mesh, std::size_t quad, const glm::vec3& normal);
void SetQuadUVs(PackedMesh3d& mesh, std::size_t quad, const glm::vec2& uv0, const glm::vec2& uv1);

/// Strips of the flips: `rest` is everything below the top strip, `top` the top strip, and
/// `strips` the others, quad i - 1 being strip i (strips counted from clip y = 1).
struct FlipsMeshes {
    uint32_t builtNum = 0;
    PackedMesh3d strips;
    PackedMesh3d rest;
    PackedMesh3d top;
};

/// Where the flips stand: the strip that turns (0 or less in the last stage) and its share of
/// the turn.
struct FlipsStage {
    int64_t turning = 0;
    double share = 0;
};
FlipsStage FlipsStageAt(uint32_t strips, float progress);

/// What Processing draws after the rest: the top strip from the outgoing picture, then the strips
/// mesh from the outgoing (or in the end the incoming) picture; in the last stage only the top
/// strip, from the incoming picture.
struct FlipsPose {
    bool lastStage = false;
    bool stripsShowIncoming = false;
};
/// Poses the meshes of `n` strips for `progress`, building them first when `n` changed.
FlipsPose PoseFlips(FlipsMeshes& meshes, uint32_t n, float progress);

/// The pleats of the incoming picture and the outgoing picture that slides out.
struct PleatsMeshes {
    uint32_t builtNum = 0;
    int32_t builtDir = 0;
    PackedMesh3d slide;
    PackedMesh3d pleats;
};
/// `direction` 1: the incoming picture enters from x = -1; -1: from x = 1.
void PosePleats(PleatsMeshes& meshes, uint32_t n, int32_t direction, float progress);

/// The halves of the outgoing picture and of the incoming one.
struct ValleyMeshes {
    PackedMesh3d halvesA;
    PackedMesh3d halvesB;

    static ValleyMeshes Make();
};
void PoseValley(ValleyMeshes& meshes, float progress);

}  // namespace Kelpin::Ogl
