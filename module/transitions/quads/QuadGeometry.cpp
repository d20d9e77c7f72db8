/*
 * Turns a transition's progress into textured quads in clip space, or into offsets and corners
 * from which a caller builds them. Most mesh functions work out matching texture and clip ranges
 * and append them through Append under one running index. Except where PlacedPicture scales, a
 * clip range is twice as long as its texture range, so a cut or moved piece keeps the picture's
 * size. The progress is not clamped here; the ranges are meant for 0 to 1.
 */
#include "transitions/quads/QuadGeometry.h"

#include "framework/Quads.h"

namespace Kelpin::Ogl {
namespace {

/// One quad whose texture rectangle [u0, u1] x [v0, v1] lies at [x0, x1] x [y0, y1].
void Append(PackedMesh& mesh, uint32_t& next, float u0, float u1, float v0, float v1, float x0, float x1, float y0,
            float y1) {
    // AppendQuad takes two opposite corners, while the callers work in ranges. They start next at
    // 0 and pass the same variable for each quad of a mesh.
    AppendQuad(u0, v0, x0, y0, u1, v1, x1, y1, mesh.vertices, mesh.indices, next);
}

}  // namespace

// An unknown direction counts as opening.
bool BarnDoorCloses(Proc::SettingsTransitionBarnDoor::Directions direction) {
    using D = Proc::SettingsTransitionBarnDoor::Directions;
    return direction == D::CloseTopBottom || direction == D::CloseLeftRight || direction == D::CloseQuarters;
}

PackedMesh BarnDoorMesh(Proc::SettingsTransitionBarnDoor::Directions direction, float q) {
    using D = Proc::SettingsTransitionBarnDoor::Directions;
    PackedMesh mesh;
    uint32_t next = 0;
    // At q = 0.4 the lower half shows v 0.2 to 0.5 at y -1 to -0.4, and y -0.4 to 0.4 stays open.
    // At q = 1 near and far are both 0.5 and the doors have no area.
    const float near = q / 2;
    const float far = 1 - q / 2;
    switch (direction) {
        case D::CloseTopBottom:
        case D::OpenTopBottom:
            mesh.ReserveQuad(2);
            Append(mesh, next, 0, 1, near, 0.5F, -1, 1, -1, -q);
            Append(mesh, next, 0, 1, 0.5F, far, -1, 1, q, 1);
            break;
        case D::CloseLeftRight:
        case D::OpenLeftRight:
            mesh.ReserveQuad(2);
            Append(mesh, next, near, 0.5F, 0, 1, -1, -q, -1, 1);
            Append(mesh, next, 0.5F, far, 0, 1, q, 1, -1, 1);
            break;
        case D::CloseQuarters:
        case D::OpenQuarters:
            mesh.ReserveQuad(4);
            Append(mesh, next, near, 0.5F, near, 0.5F, -1, -q, -1, -q);
            Append(mesh, next, 0.5F, far, near, 0.5F, q, 1, -1, -q);
            Append(mesh, next, near, 0.5F, 0.5F, far, -1, -q, q, 1);
            Append(mesh, next, 0.5F, far, 0.5F, far, q, 1, q, 1);
            break;
    }
    return mesh;
}

PackedMesh BlindsMesh(float p) {
    constexpr int kStrips = 4;
    PackedMesh mesh;
    mesh.ReserveQuad(kStrips);
    uint32_t next = 0;
    for (int i = 0; i < kStrips; ++i) {
        const auto strip = static_cast<float>(i);
        // Both ranges name the same place, so a strip shrinks without moving: at p = 0.5 strip 1
        // keeps v 0.375 to 0.5 at y -0.25 to 0. The divisor 2 is kStrips / 2 and has to change
        // with it.
        Append(mesh, next, 0, 1, (strip + p) / kStrips, (strip + 1) / kStrips, -1, 1, (strip + p) / 2 - 1,
               (strip + 1) / 2 - 1);
    }
    return mesh;
}

PackedMesh SlideMesh(Proc::SettingsTransitionSlide::Directions direction, float p) {
    using D = Proc::SettingsTransitionSlide::Directions;
    float left = 0;
    float right = 1;
    float bottom = 0;
    float top = 1;
    float xLeft = -1;
    float xRight = 1;
    float yBottom = -1;
    float yTop = 1;
    // Entering from clip x = -1 shows the picture's far side first, and so on for each edge.
    const bool fromLowX = direction == D::FromLeft || direction == D::FromTopLeft || direction == D::FromBottomLeft;
    const bool fromHighX = direction == D::FromRight || direction == D::FromTopRight || direction == D::FromBottomRight;
    const bool fromLowY = direction == D::FromTop || direction == D::FromTopLeft || direction == D::FromTopRight;
    const bool fromHighY =
        direction == D::FromBottom || direction == D::FromBottomLeft || direction == D::FromBottomRight;
    // FromLeft at p = 0.25 shows u 0.75 to 1 at x -1 to -0.5. A corner direction sets one flag per
    // axis, so both cuts apply.
    if (fromLowX) {
        left = 1 - p;
        xRight = 2 * p - 1;
    }
    if (fromHighX) {
        xLeft = 1 - 2 * p;
        right = p;
    }
    if (fromLowY) {
        bottom = 1 - p;
        yTop = 2 * p - 1;
    }
    if (fromHighY) {
        yBottom = 1 - 2 * p;
        top = p;
    }
    PackedMesh mesh;
    mesh.ReserveQuad(1);
    uint32_t next = 0;
    Append(mesh, next, left, right, bottom, top, xLeft, xRight, yBottom, yTop);
    return mesh;
}

PushOffsets PushOffsetsAt(Proc::SettingsTransitionPush::Direction direction, float p) {
    using D = Proc::SettingsTransitionPush::Direction;
    // For a known direction the two offsets lie 2 apart, one frame in clip space, so the pictures
    // touch: FromRight at p = 0.25 gives -0.5 and 1.5.
    const float gone = 2 * p;
    const float toCome = 2 * (1 - p);
    switch (direction) {
        case D::FromRight:
            return {-gone, 0, toCome, 0};
        case D::FromLeft:
            return {gone, 0, -toCome, 0};
        case D::FromTop:
            return {0, gone, 0, -toCome};
        case D::FromBottom:
            return {0, -gone, 0, toCome};
    }
    return {};
}

std::array<float, 16> PlacedPicture(float offsetX, float offsetY, float scale) {
    return {0, 0, offsetX - scale, offsetY - scale, 1, 0, offsetX + scale, offsetY - scale,
            1, 1, offsetX + scale, offsetY + scale, 0, 1, offsetX - scale, offsetY + scale};
}

PackedMesh CrossTriangles(float p) {
    const float near = p / 2;
    const float far = 1 - p / 2;
    // Each triangle is a quad whose fourth vertex sits on its base, so that the index pattern
    // of AppendQuad draws it.
    PackedMesh mesh;
    // clang-format off
    mesh.vertices = {
        near, near, -1, p - 1, 0.5F, 0.5F, -p, 0,  near, far,  -1,    1 - p, near, 0.5F, -1,    0,   // left
        near, near, p - 1, -1, 0.5F, 0.5F, 0,  -p, far,  near, 1 - p, -1,    0.5F, near, 0,     -1,  // bottom
        near, far,  p - 1, 1,  0.5F, 0.5F, 0,  p,  far,  far,  1 - p, 1,     0.5F, far,  0,     1,   // top
        far,  far,  1, 1 - p,  0.5F, 0.5F, p,  0,  far,  near, 1,     p - 1, far,  0.5F, 1,     0,   // right
    };
    // clang-format on
    for (uint32_t base = 0; base < 16; base += 4) {
        // The apex is base + 1 and the middle of the outer edge is base + 3, so the two index
        // triples are the halves of one triangle.
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 3, base + 3, base + 1, base + 2});
    }
    return mesh;
}

PackedMesh ScrolledPair(float p) {
    PackedMesh mesh;
    mesh.ReserveQuad(2);
    uint32_t next = 0;
    // The copies meet at y = 2p - 1 and together cover the frame for p from 0 to 1: at p = 0.25
    // they span -0.5 to 1.5 and -2.5 to -0.5.
    Append(mesh, next, 0, 1, 0, 1, -1, 1, 2 * p - 1, 2 * p + 1);
    Append(mesh, next, 0, 1, 0, 1, -1, 1, 2 * p - 3, 2 * p - 1);
    return mesh;
}

}  // namespace Kelpin::Ogl
