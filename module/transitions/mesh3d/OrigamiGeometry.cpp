/*
 * Poses the flat quads of three paper folds for a given progress and works out the camera and
 * light they are drawn under. AddSpanQuad appends quads, and the SetQuad functions later find them
 * by number, so the order of quads in a mesh matters to each pose. PosePleats and PoseValley move
 * quads that persist between calls, while PoseFlips refills its strips each time because it also
 * drops some.
 */
#include "transitions/mesh3d/OrigamiGeometry.h"

#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

#include "transitions/mesh3d/Camera3d.h"

namespace Kelpin::Ogl {
namespace {

constexpr float kQuarterTurnF = 0.7853982F;
constexpr double kHalfTurn = std::numbers::pi;
constexpr float kHalfTurnF = std::numbers::pi_v<float>;
// Depth of a crease at progress 0. The camera divides by 1 - z, so a point at z = -0.2 is drawn at
// 1 / 1.2, about 0.83 of its size.
constexpr float kPushBack = 0.2F;
constexpr float kBounce = 0.1F;
constexpr float kBounceTilt = 4;

// Flat parts that face the viewer. Under the folds' camera (0, 0, -1) turns to face the flips'
// light, and (0, 0, 1) the light of the pleats and the valley, so either lights them fully.
const glm::vec3 kFacingFlipsLight(0, 0, -1);
const glm::vec3 kFacingViewer(0, 0, 1);

// Lays the strips flat, each with its own part of the picture. With n = 4, strip 1 becomes quad 0
// with y from 0.5 to 0 and v from 0.75 to 0.5.
void BuildFlips(FlipsMeshes& meshes, uint32_t n) {
    const float a = 2.0F / static_cast<float>(n);
    const float b = 1.0F / static_cast<float>(n);
    meshes.strips.Clear();
    meshes.top.Clear();
    AddSpanQuad(meshes.top, {-1, 1, 0}, {0, 1}, {1, 1 - a, 0}, {1, 1 - b}, kFacingFlipsLight);
    for (uint32_t i = 1; i < n; ++i) {
        const auto fi = static_cast<float>(i);
        AddSpanQuad(meshes.strips, {-1, 1 - a * fi, 0}, {0, 1 - b * fi}, {1, 1 - a * (fi + 1), 0},
                    {1, 1 - b * (fi + 1)}, kFacingFlipsLight);
    }
}

void Truncate(PackedMesh3d& mesh, std::size_t quads) {
    mesh.positions.resize(std::min(mesh.positions.size(), quads * 4));
    mesh.normals.resize(std::min(mesh.normals.size(), quads * 4));
    mesh.uvs.resize(std::min(mesh.uvs.size(), quads * 4));
    mesh.indices.resize(std::min(mesh.indices.size(), quads * 6));
}

}  // namespace

OrigamiCamera OrigamiCamera::Make(bool lightTowardsViewer) {
    const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 1), glm::vec3(0), glm::vec3(0, 1, 0));
    OrigamiCamera camera;
    camera.mvp = FlatDepthPerspective(1 / std::tan(kQuarterTurnF)) * view;
    camera.normalMatrix = NormalMatrixOf(camera.mvp);
    const glm::vec4 nearer = camera.mvp * glm::vec4(0, 0, 1, 1);
    const glm::vec4 centre = camera.mvp * glm::vec4(0, 0, 0, 1);
    // Taken before any division by w, since (0, 0, 1) is the eye itself, where w is 0. nearer
    // comes out as zero and centre as (0, 0, 1), so the flips' light is (0, 0, 1) and the others'
    // (0, 0, -1).
    const glm::vec3 difference =
        lightTowardsViewer ? glm::vec3(centre) - glm::vec3(nearer) : glm::vec3(nearer) - glm::vec3(centre);
    camera.lightDir = glm::normalize(difference);
    return camera;
}

void AddSpanQuad(PackedMesh3d& mesh, const glm::vec3& c0, const glm::vec2& uv0, const glm::vec3& c1,
                 const glm::vec2& uv1, const glm::vec3& normal) {
    const auto first = static_cast<uint32_t>(mesh.positions.size());
    const glm::vec2 uvs[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
    for (const glm::vec2& uv : uvs) {
        mesh.AddPoint(glm::vec3(0), normal, uv);
    }
    // Dividing by 4 gives the quad's number only while the mesh holds nothing but four-point
    // quads.
    SetQuadPositions(mesh, first / 4, c0, c1);
    mesh.AddTriangle(first, first + 1, first + 3);
    mesh.AddTriangle(first + 3, first + 1, first + 2);
}

void SetQuadPositions(PackedMesh3d& mesh, std::size_t quad, const glm::vec3& c0, const glm::vec3& c1) {
    // Asking at() for the last corner checks the whole quad at once.
    glm::vec3* corners = &mesh.positions.at(quad * 4 + 3) - 3;
    corners[0] = {c0.x, c0.y, c0.z};
    corners[1] = {c1.x, c0.y, c1.z};
    corners[2] = {c1.x, c1.y, c1.z};
    corners[3] = {c0.x, c1.y, c0.z};
}

void SetQuadNormals(PackedMesh3d& mesh, std::size_t quad, const glm::vec3& normal) {
    for (std::size_t i = 0; i < 4; ++i) {
        mesh.normals.at(quad * 4 + i) = normal;
    }
}

void SetQuadUVs(PackedMesh3d& mesh, std::size_t quad, const glm::vec2& uv0, const glm::vec2& uv1) {
    mesh.ReplaceQuadUV(quad, {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}});
}

FlipsStage FlipsStageAt(uint32_t strips, float progress) {
    const auto x = static_cast<double>(progress * static_cast<float>(strips));
    FlipsStage stage;
    stage.turning = static_cast<int64_t>(strips) - static_cast<int64_t>(std::ceil(x));
    stage.share = x - std::floor(x);
    // A whole x starts the next strip at share 0 instead of ending the previous one. With 4
    // strips, progress 0.3 gives x = 1.2, so strip 2 turns with share 0.2; progress 0.25 gives x =
    // 1 and also strip 2, at share 0; progress 1 gives -1, the last stage.
    if (stage.share == 0) {
        stage.turning -= 1;
    }
    return stage;
}

FlipsPose PoseFlips(FlipsMeshes& meshes, uint32_t n, float progress) {
    const float a = 2.0F / static_cast<float>(n);
    const float b = 1.0F / static_cast<float>(n);
    if (meshes.builtNum != n) {
        meshes.builtNum = n;
        meshes.rest.Clear();
        AddSpanQuad(meshes.rest, {-1, 1 - a, 0}, {0, 1 - b}, {1, -1, 0}, {1, 0}, kFacingFlipsLight);
    }
    // Needed on each call: the previous pose moved a strip, may have changed its texture and cut
    // off those after it.
    BuildFlips(meshes, n);
    const FlipsStage stage = FlipsStageAt(n, progress);
    const double theta = stage.share * kHalfTurn;
    FlipsPose pose;
    if (stage.turning <= 0) {
        // The top strip of the incoming picture settles with a small bounce.
        const float s = static_cast<float>(std::sin(theta)) * kBounce;
        SetQuadPositions(meshes.top, 0, {-1, 1 - a * s, 0}, {1, 1 - a, 0});
        meshes.top.positions[0].z = -s;
        meshes.top.positions[1].z = -s;
        // Halfway through the stage s is 0.1 and the normal (0, 0.4, -0.6) dims the strip; at
        // share 0 it lies flat and fully lit.
        SetQuadNormals(meshes.top, 0, {0, kBounceTilt * s, kBounceTilt * s - 1});
        pose.lastStage = true;
        return pose;
    }
    const auto k = static_cast<std::size_t>(stage.turning);
    const auto fk = static_cast<float>(k);
    if (k == 1 && stage.share > 0.5) {
        // Past the upright, the last turning strip shows the incoming picture's top strip.
        SetQuadUVs(meshes.strips, 0, {0, 1 - b}, {1, 1});
        pose.stripsShowIncoming = true;
    } else if (k + 1 < n) {
        // The strips turned so far lie folded on this one; it shows the last of them.
        SetQuadUVs(meshes.strips, k - 1, {0, 1 - b * (fk + 2)}, {1, 1 - b * (fk + 1)});
    }
    const double cosTheta = std::cos(theta);
    // The edge at 1 - a * k is the hinge, and the other edge swings from one strip below it to one
    // above. With n = 4 and k = 2 it goes from y = -0.5 to 0.5. Depth stays 0, so only height and
    // shading show the turn.
    SetQuadPositions(meshes.strips, k - 1, {-1, 1 - a * fk, 0}, {1, static_cast<float>(1 - a * (fk + cosTheta)), 0});
    const double sign = cosTheta > 0 ? 1 : cosTheta < 0 ? -1 : 0;
    const double sinTheta = std::sin(theta);
    SetQuadNormals(meshes.strips, k - 1,
                   glm::vec3(0, static_cast<float>(sign * sinTheta), static_cast<float>(sinTheta - 1)));
    // The strips that have turned are folded onto the turning one: their places show the rest, and
    // drawn as well they would cover it with pictures that the turning strip already shows.
    Truncate(meshes.strips, k);
    return pose;
}

void PosePleats(PleatsMeshes& meshes, uint32_t n, int32_t direction, float progress) {
    const auto d = static_cast<float>(direction);
    if (meshes.builtNum != n || meshes.builtDir != direction) {
        meshes.builtNum = n;
        meshes.builtDir = direction;
        meshes.slide.Clear();
        meshes.pleats.Clear();
        AddSpanQuad(meshes.slide, {-1, -1, 0}, {0, 0}, {1, 1, 0}, {1, 1}, kFacingViewer);
        // h is 0 for direction 1 and 1 for -1, where pleats are counted leftwards from x = 1: with
        // n = 4, pleat 0 then runs from u = 1 to 0.75.
        const float h = std::abs((d - 1) * 0.5F);
        for (uint32_t i = 0; i < n; ++i) {
            const float u0 = std::abs(static_cast<float>(i) / static_cast<float>(n) - h);
            const float u1 = std::abs(static_cast<float>(i + 1) / static_cast<float>(n) - h);
            AddSpanQuad(meshes.pleats, {-1, -1, 0}, {u0, 0}, {1, 1, 0}, {u1, 1}, kFacingViewer);
        }
    }
    const float p = progress;
    SetQuadPositions(meshes.slide, 0, {2 * p * d - 1, -1, 0}, {2 * p * d + 1, 1, 0});
    const float w = 2 * p / static_cast<float>(n);
    const float z0 = (p - 1) * kPushBack;
    const float s = std::sin(p * 0.5F * kHalfTurnF);
    for (uint32_t i = 0; i < n; ++i) {
        const float e = i % 2 == 0 ? 1.0F : 0.0F;
        const auto fi = static_cast<float>(i);
        // Even pleats run from depth 0 to z0 and odd ones back again, so neighbours share their
        // edges. At p = 1, z0 is 0 and the picture lies flat across the frame.
        SetQuadPositions(meshes.pleats, i, {(fi * w - 1) * d, -1, (1 - e) * z0}, {((fi + 1) * w - 1) * d, 1, e * z0});
        // Odd pleats get twice the sideways part and so look darker. At p = 1/3, s is 0.5 and
        // direction 1 gives (0.5, 0, 0.5) and (-1, 0, 0.5).
        SetQuadNormals(meshes.pleats, i, {(3 * e - 2) * (1 - s) * d, 0, s});
    }
}

ValleyMeshes ValleyMeshes::Make() {
    ValleyMeshes meshes;
    AddSpanQuad(meshes.halvesA, {-1, -1, 0}, {0, 0}, {0, 1, 0}, {0.5F, 1}, kFacingViewer);
    AddSpanQuad(meshes.halvesA, {0, -1, 0}, {0.5F, 0}, {1, 1, 0}, {1, 1}, kFacingViewer);
    AddSpanQuad(meshes.halvesB, {0, -1, 0}, {0, 0}, {0, 1, -1}, {0.5F, 1}, kFacingViewer);
    AddSpanQuad(meshes.halvesB, {0, -1, -1}, {0.5F, 0}, {0, 1, 0}, {1, 1}, kFacingViewer);
    return meshes;
}

void PoseValley(ValleyMeshes& meshes, float p) {
    SetQuadPositions(meshes.halvesA, 0, {-1 - p, -1, 0}, {-p, 1, 0});
    SetQuadPositions(meshes.halvesA, 1, {p, -1, 0}, {p + 1, 1, 0});
    const float fold = (p - 1) * kPushBack;
    // The crease at x = 0 comes forward from -0.2 to 0 while the outer edges follow the outgoing
    // halves. At p = 0.5 the left half covers x from -0.5 to 0 with its crease at -0.1.
    SetQuadPositions(meshes.halvesB, 0, {-p, -1, 0}, {0, 1, fold});
    SetQuadPositions(meshes.halvesB, 1, {0, -1, fold}, {p, 1, 0});
    const float angle = p * 0.5F * kHalfTurnF;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    SetQuadNormals(meshes.halvesB, 0, {c, 0, s});
    SetQuadNormals(meshes.halvesB, 1, {-c, 0, s});
}

}  // namespace Kelpin::Ogl
