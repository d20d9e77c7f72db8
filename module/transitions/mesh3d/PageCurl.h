#pragma once
// The geometry of the page turn, as plain functions free of GL: the sheet's cross-section is a
// cubic Bezier curve whose control points follow fitted trajectories, and the sheet is cut into
// strips across the turn and laid onto the pieces of that curve. Any thread.

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "ogl/Mesh.h"

namespace Kelpin::Ogl {

/// One cubic piece of an interpolating spline, written around its knot x (the right end of the
/// interval it covers): f(t) = y + b e + c e^2 / 2 + d e^3 / 6 with e = t - x.
struct SplineSegment {
    double y = 0;
    double b = 0;
    double c = 0;
    double d = 0;
    double x = 0;
};

/// Fits the interpolating spline through (knots[i], values[i]). At least three knots.
std::vector<SplineSegment> FitSpline(const std::vector<double>& knots, const std::vector<double>& values);
/// The spline at t; beyond the last knot it continues along its last slope.
double EvaluateSpline(const std::vector<SplineSegment>& spline, double t);

using CurlControls = std::array<glm::vec2, 4>;

/// Length of the Bezier curve of the four control points, as 256 straight pieces.
double BezierLength(const CurlControls& controls);

/// Points of a convex polygon with f(q) = k.x q.x + k.y q.y + k.z above zero (`above`) and not
/// above zero (`below`), the crossings shared by both.
struct PolygonSides {
    std::vector<glm::vec2> above;
    std::vector<glm::vec2> below;
};
PolygonSides SplitPolygon(const std::vector<glm::vec2>& polygon, const glm::vec3& line);

/// The turning sheet's corner: 0 lifts texture (1, 1), 1 texture (0, 1), 2 texture (1, 0) and 3
/// texture (0, 0).
enum class CurlCorner { U1V1 = 0, U0V1 = 1, U1V0 = 2, U0V0 = 3 };

/// This frame of the page turn.
struct PageFrame {
    CurlControls controls{};
    double curlLength = 0;
    glm::mat4 mvp{1.0F};
    glm::mat3 normalMatrix{1.0F};
    PackedMesh3d background;
    PackedMesh3d sheet;
};

/// The eight trajectories of the control points, fitted once.
class PageCurl {
public:
    PageCurl();

    /// The control points at `progress`.
    CurlControls ControlsAt(double progress) const;
    /// Rebuilds `frame` for `progress` on a frame of display aspect `aspect`; `framed` shrinks and
    /// tilts the whole picture in the middle of the turn.
    void Update(PageFrame& frame, double progress, float aspect, CurlCorner corner, bool framed) const;

private:
    std::array<std::vector<SplineSegment>, 4> xTrajectories_;
    std::array<std::vector<SplineSegment>, 4> yTrajectories_;
};

/// The projection of the page turn: the identity in x and y when not framed.
glm::mat4 PageProjection(double progress, float aspect, bool framed);

/// Appends the sheet for these control points to `sheet`: one strip per piece of the curve,
/// every triangle with its own three points.
void BuildSheet(PackedMesh3d& sheet, const CurlControls& controls, double curlLength, CurlCorner corner);

}  // namespace Kelpin::Ogl
