/*
 * Builds vertex data for the quad effects and draws it. Callers attach a target first, with
 * AttachCleared if the quad may leave part of it bare, then pass their vertices to
 * DynamicQuad::Draw.
 */
#include "effects/geometry/GeometryQuads.h"

#include <algorithm>
#include <cmath>

namespace Kelpin::Ogl {
namespace {

PackedMesh SingleQuad(const QuadVertices& vertices) {
    return PackedMesh::OneQuad({vertices.begin(), vertices.end()});
}

}  // namespace

QuadVertices RectangleQuad(double u0, double v0, double u1, double v1, double x0, double y0, double x1, double y1) {
    const auto f = [](double value) { return static_cast<float>(value); };
    return {f(u0), f(v0), f(x0), f(y0), f(u1), f(v0), f(x1), f(y0),
            f(u1), f(v1), f(x1), f(y1), f(u0), f(v1), f(x0), f(y1)};
}

std::array<std::array<double, 2>, 4> ShakenCorners(double dx, double dy, double angle, double ratio) {
    // Half the frame's diagonal is scaled to length 1, so (cosine, sine) is a corner; dividing by
    // 2 * cosine or 2 * sine returns to texture units. `ratio` must be above 0, or sine would be
    // 0.
    const double diagonal = std::atan(ratio);
    const double cosine = std::cos(diagonal);
    const double sine = std::sin(diagonal);
    const double before = diagonal - angle;
    const double after = diagonal + angle;
    std::array<std::array<double, 2>, 4> corners{{
        {(cosine - std::cos(before)) / (2 * cosine), (sine - std::sin(before)) / (2 * sine)},
        {(cosine + std::cos(after)) / (2 * cosine), (sine - std::sin(after)) / (2 * sine)},
        {(cosine + std::cos(before)) / (2 * cosine), (sine + std::sin(before)) / (2 * sine)},
        {(cosine - std::cos(after)) / (2 * cosine), (sine + std::sin(after)) / (2 * sine)},
    }};
    const std::array<double, 2> centre{0.5 + dx, 0.5 + dy};
    // The largest shrink about the shifted centre that keeps each corner inside [0, 1].
    double fit = 1;
    for (auto& corner : corners) {
        corner[0] += dx;
        corner[1] += dy;
        for (std::size_t axis = 0; axis < 2; ++axis) {
            // Signed distance between centre and corner, without the shift. Zero is skipped, as
            // such a corner needs no shrink on this axis.
            const double reach = 0.5 - (corner[axis] - (axis == 0 ? dx : dy));
            if (reach != 0) {
                // With dx 0.1, dy 0 and no turn, centre x is 0.6: the ratios 1.2 and 0.8 make fit
                // 0.8, and x runs from 0.2 to 1.
                fit = std::min({fit, std::abs(centre[axis] / reach), std::abs((centre[axis] - 1) / reach)});
            }
        }
    }
    for (auto& corner : corners) {
        for (std::size_t axis = 0; axis < 2; ++axis) {
            corner[axis] = corner[axis] * fit + centre[axis] * (1 - fit);
        }
    }
    return corners;
}

DynamicQuad::DynamicQuad() : quad_(SingleQuad(RectangleQuad(0, 0, 1, 1)), GL_DYNAMIC_DRAW) {}

void DynamicQuad::Draw(const DataVideoPtr& input, const QuadVertices& vertices, const ShaderStorage& storage) {
    quad_.UpdateVertices(vertices.data(), sizeof(vertices));
    input->FrameData()->Draw(quad_, storage);
}

void AttachCleared(const Frame& target, const ShaderStorage& storage) {
    // Attached first because glClear acts on the bound frame buffer; the target stays attached for
    // the draw that follows.
    storage.FBO().Attach(target.GetFirstTexture());
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace Kelpin::Ogl
