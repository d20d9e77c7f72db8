/*
 * Rolls a page, the unit square of texture coordinates, along a moving cubic Bezier curve and
 * turns it into triangles. The constructor fits splines to the paths of the four control points;
 * Update evaluates them for a progress, measures the curve, sets the projection and calls
 * BuildSheet. That walks the curve piece by piece, cutting a matching strip off the remaining page
 * with SplitPolygon and laying it along the piece. Results go into the PageFrame, so Update leaves
 * the fitted splines untouched.
 */
#include "transitions/mesh3d/PageCurl.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Kelpin::Ogl {
namespace {

// The control points' paths, from a drawing: only ratios matter, since the curve is divided by
// its length. Rows are the points, columns the knots.
constexpr std::array<double, 5> kKnots{0, 0.25, 0.5, 0.75, 1};
constexpr std::array<std::array<glm::dvec2, 5>, 4> kTrajectoryPoints{{
    {{{0, 240}, {48, 149}, {107, 54}, {191, 18}, {251, 14}}},
    {{{56, 240}, {37, 182}, {60, 108}, {130, 28}, {215, 0}}},
    {{{113, 240}, {72, 187}, {123, 140}, {133, 89}, {183, 6}}},
    {{{170, 240}, {170, 190}, {170, 140}, {170, 90}, {170, 40}}},
}};

constexpr int kLengthDepth = 8;
// kPieces * kPieceStep has to stay 1, or the last piece would not end at t = 1.
constexpr int kPieces = 32;
constexpr double kPieceStep = 0.03125;
// pi / 8.
constexpr double kSixteenthTurn = 0.39269908169872414;
constexpr float kDepthScale = 0.4F;

// Halves the curve by de Casteljau's construction and adds up the end-to-end distances of the
// parts. Depth 8 gives 256 chords, which together approach the true length from below.
double SubdividedLength(const std::array<glm::dvec2, 4>& p, int depth) {
    if (depth == 0) {
        return glm::distance(p[0], p[3]);
    }
    const glm::dvec2 p01 = (p[0] + p[1]) * 0.5;
    const glm::dvec2 p12 = (p[1] + p[2]) * 0.5;
    const glm::dvec2 p23 = (p[2] + p[3]) * 0.5;
    const glm::dvec2 p012 = (p01 + p12) * 0.5;
    const glm::dvec2 p123 = (p12 + p23) * 0.5;
    const glm::dvec2 middle = (p012 + p123) * 0.5;
    return SubdividedLength({p[0], p01, p012, middle}, depth - 1) +
           SubdividedLength({middle, p123, p23, p[3]}, depth - 1);
}

glm::vec2 Bezier(const CurlControls& p, float t) {
    const float s = 1 - t;
    return s * s * s * p[0] + 3 * t * s * s * p[1] + 3 * t * t * s * p[2] + t * t * t * p[3];
}

glm::vec2 BezierTangent(const CurlControls& p, float t) {
    const float s = 1 - t;
    return -3 * s * s * p[0] + (3 * s * s - 6 * t * s) * p[1] + (6 * t * s - 3 * t * t) * p[2] + 3 * t * t * p[3];
}

struct TurnDirection {
    glm::vec2 along;
    glm::vec2 corner;
};

// along is a unit vector that points from the corner into the page, 22.5 degrees off the u axis.
TurnDirection DirectionOf(CurlCorner corner) {
    const auto c0 = static_cast<float>(std::cos(kSixteenthTurn));
    const auto s0 = static_cast<float>(std::sin(kSixteenthTurn));
    switch (corner) {
        case CurlCorner::U1V1:
            return {{-c0, -s0}, {1, 1}};
        case CurlCorner::U0V1:
            return {{c0, -s0}, {0, 1}};
        case CurlCorner::U1V0:
            return {{-c0, s0}, {1, 0}};
        case CurlCorner::U0V0:
            break;
    }
    return {{c0, s0}, {0, 0}};
}

}  // namespace

// Fits a cubic spline whose segment i covers the stretch from knot i - 1 to knot i and is expanded
// around knot i, where b, c and d are the first three derivatives. Needs at least three strictly
// increasing knots and a value for each.
std::vector<SplineSegment> FitSpline(const std::vector<double>& knots, const std::vector<double>& values) {
    const std::size_t n = knots.size();
    std::vector<SplineSegment> spline(n);
    for (std::size_t i = 0; i < n; ++i) {
        spline[i].x = knots[i];
        spline[i].y = values[i];
    }
    std::vector<double> h(n - 1);
    std::vector<double> slope(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        h[i] = knots[i + 1] - knots[i];
        slope[i] = (values[i + 1] - values[i]) / h[i];
    }
    std::vector<double> u(n, 0);
    std::vector<double> z(n, 0);
    // Forward sweep of the tridiagonal system, which expresses c[i] as u[i] * c[i + 1] + z[i]. The
    // zeros in u[0] and z[0] stand for a first curvature of 0.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double q = h[i - 1] * u[i - 1] + 2 * (h[i - 1] + h[i]);
        u[i] = -h[i] / q;
        z[i] = (6 * (slope[i] - slope[i - 1]) - h[i - 1] * z[i - 1]) / q;
    }
    // Not the natural end: the last curvature repeats the last row of the sweep, which the
    // hand-drawn trajectories were made with.
    spline[n - 1].c =
        (6 * (slope[n - 2] - slope[n - 3]) - h[n - 3] * z[n - 2]) / (h[n - 3] * u[n - 2] + 2 * (h[n - 3] + h[n - 2]));
    for (std::size_t i = n - 2; i >= 1; --i) {
        spline[i].c = u[i] * spline[i + 1].c + z[i];
    }
    for (std::size_t i = n - 1; i >= 1; --i) {
        const double width = knots[i] - knots[i - 1];
        spline[i].d = (spline[i].c - spline[i - 1].c) / width;
        spline[i].b = (2 * spline[i].c + spline[i - 1].c) * width / 6 + (values[i] - values[i - 1]) / width;
    }
    const double e = knots[0] - knots[1];
    // Slope at the first knot, carried back from knot 1, since no segment ends there to supply it.
    spline[0].b = spline[1].b + spline[1].c * e + 0.5 * spline[1].d * e * e;
    return spline;
}

double EvaluateSpline(const std::vector<SplineSegment>& spline, double t) {
    const SplineSegment* segment = &spline.front();
    if (t >= spline.back().x) {
        return spline.back().y + spline.back().b * (t - spline.back().x);
    }
    if (t > spline.front().x) {
        // Finds the first knot at or after t, whose segment ends there: among the page's knots, t
        // = 0.3 picks 0.5 and e is -0.2.
        segment = &*std::lower_bound(spline.begin(), spline.end(), t,
                                     [](const SplineSegment& s, double value) { return s.x < value; });
    }
    const double e = t - segment->x;
    return segment->y + segment->b * e + segment->c * e * e / 2 + segment->d * e * e * e / 6;
}

double BezierLength(const CurlControls& controls) {
    return SubdividedLength({controls[0], controls[1], controls[2], controls[3]}, kLengthDepth);
}

PolygonSides SplitPolygon(const std::vector<glm::vec2>& polygon, const glm::vec3& line) {
    PolygonSides sides;
    if (polygon.size() < 2) {
        return sides;
    }
    const auto f = [&](const glm::vec2& q) { return line.x * q.x + line.y * q.y + line.z; };
    glm::vec2 previous = polygon.back();
    for (const glm::vec2& point : polygon) {
        const float fPrevious = f(previous);
        const float fPoint = f(point);
        // Points on the line count as below. The sides differ here, so the divisor cannot be 0;
        // values 1 and -3 give a share of 0.25. Both sides receive the crossing, so their cut
        // edges meet.
        if ((fPrevious > 0) != (fPoint > 0)) {
            const double share = static_cast<double>(fPrevious) / (static_cast<double>(fPrevious) - fPoint);
            const glm::vec2 crossing = previous + (point - previous) * static_cast<float>(share);
            sides.above.push_back(crossing);
            sides.below.push_back(crossing);
        }
        (fPoint > 0 ? sides.above : sides.below).push_back(point);
        previous = point;
    }
    return sides;
}

PageCurl::PageCurl() {
    const std::vector<double> knots(kKnots.begin(), kKnots.end());
    for (std::size_t j = 0; j < kTrajectoryPoints.size(); ++j) {
        std::vector<double> xs;
        std::vector<double> ys;
        for (const glm::dvec2& point : kTrajectoryPoints[j]) {
            xs.push_back(point.x);
            ys.push_back(point.y);
        }
        xTrajectories_[j] = FitSpline(knots, xs);
        yTrajectories_[j] = FitSpline(knots, ys);
    }
}

CurlControls PageCurl::ControlsAt(double progress) const {
    CurlControls controls{};
    for (std::size_t j = 0; j < controls.size(); ++j) {
        controls[j] = {static_cast<float>(EvaluateSpline(xTrajectories_[j], progress)),
                       static_cast<float>(EvaluateSpline(yTrajectories_[j], progress))};
    }
    return controls;
}

void PageCurl::Update(PageFrame& frame, double progress, float aspect, CurlCorner corner, bool framed) const {
    frame.sheet.Clear();
    if (frame.background.positions.empty()) {
        frame.background.AddQuad({-1, -1}, {1, 1}, {0, 0}, {1, 1});
    }
    frame.controls = ControlsAt(progress);
    frame.curlLength = BezierLength(frame.controls);
    frame.mvp = PageProjection(progress, aspect, framed);
    frame.normalMatrix = glm::transpose(glm::inverse(glm::mat3(frame.mvp)));
    BuildSheet(frame.sheet, frame.controls, frame.curlLength, corner);
}

glm::mat4 PageProjection(double progress, float aspect, bool framed) {
    glm::mat4 mvp(1.0F);
    mvp[2][2] = kDepthScale;
    if (!framed) {
        return mvp;
    }
    constexpr double kFirstThird = 0.3333333333333333;
    constexpr double kSecondThird = 0.6666666666666666;
    constexpr double kShrink = 0.6666666666666667;
    constexpr double kTiltPerUnit = 0.08726646259971647;
    // The phase rises to 1 in the first third, holds, and falls back to 0 in the last, so the page
    // starts and ends at full size. At progress 1/6 it is 0.5, which gives a scale of 0.75 and a
    // tilt of 2.5 degrees.
    const double phase = progress < kFirstThird ? 3 * progress : progress < kSecondThird ? 1 : 3 * (1 - progress);
    const auto scale = static_cast<float>(1 / (1 + phase * kShrink));
    const double angle = -phase * kTiltPerUnit;
    const auto cs = static_cast<float>(std::cos(angle) * scale);
    const auto sn = static_cast<float>(std::sin(angle) * scale);
    // The aspect factors make this a rotation in pixels; without them a frame that is not square
    // would be skewed.
    mvp[0] = glm::vec4(cs, -sn * aspect, 0, 0);
    mvp[1] = glm::vec4(sn / aspect, cs, 0, 0);
    return mvp;
}

void BuildSheet(PackedMesh3d& sheet, const CurlControls& controls, double curlLength, CurlCorner corner) {
    const auto [dv, q0] = DirectionOf(corner);
    // Length of the unit square measured along dv, about 0.92 + 0.38 = 1.31. It lets a curve of
    // length 1 span the page from corner to opposite corner.
    const float extent = std::abs(dv.x) + std::abs(dv.y);
    const auto length = static_cast<float>(curlLength);
    const auto curlPoint = [&](float t) { return (Bezier(controls, t) - controls[0]) / length; };
    const auto curlNormal = [&](float t) {
        const glm::vec2 g = BezierTangent(controls, t);
        return glm::vec3(-g.y * dv.x, -g.y * dv.y, g.x) / glm::length(g);
    };
    const glm::vec2 end = curlPoint(1);
    std::vector<glm::vec2> remaining{{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    glm::vec2 previous = curlPoint(0);
    glm::vec3 previousNormal = curlNormal(0);
    float rolled = 0;
    for (int i = 1; i <= kPieces; ++i) {
        const auto t = static_cast<float>(i * kPieceStep);
        const glm::vec2 b = curlPoint(t);
        const float seg = glm::distance(b, previous);
        rolled += seg;
        // The point of the square that has reached the end of this piece, and where it lies.
        const glm::vec2 reached = q0 + extent * rolled * dv;
        // The shift by 1 - end.x pins the curve's far end, seen from above, to the far corner of
        // the flat page. For a straight level curve b.x equals rolled, and this becomes 2 *
        // reached - 1, the page at rest.
        const glm::vec2 placedXY = (2.0F * q0 - 1.0F) + 2 * extent * (b.x + 1 - end.x) * dv;
        const glm::vec3 placed(placedXY, 2 * extent * b.y);
        std::vector<glm::vec2> strip;
        if (i < kPieces) {
            PolygonSides sides = SplitPolygon(remaining, {dv.x, dv.y, -glm::dot(dv, reached)});
            strip = std::move(sides.below);
            remaining = std::move(sides.above);
        } else {
            // On a bent curve the 32 chords add up to less than the measured length, so the last
            // piece takes all that is left; a cut would lose a sliver at the far corner.
            strip = std::exchange(remaining, {});
        }
        if (seg <= 0) {
            continue;
        }
        const glm::vec2 tangent = (b - previous) / seg;
        // These rows map an offset in the page: its part along dv follows the tangent, its part
        // across dv stays, and both double from texture to clip units. A tangent of (0, 1) turns
        // the whole part along dv into depth.
        const float across = 2 * (tangent.x - 1) * dv.x * dv.y;
        const glm::vec3 row0(2 * (dv.x * dv.x * tangent.x + dv.y * dv.y), across, 0);
        const glm::vec3 row1(across, 2 * (dv.y * dv.y * tangent.x + dv.x * dv.x), 0);
        const glm::vec2 row2(2 * tangent.y * dv.x, 2 * tangent.y * dv.y);
        const glm::vec3 normal = curlNormal(t);
        const auto emit = [&](const glm::vec2& q) {
            const glm::vec2 offset = q - reached;
            const glm::vec3 position(row0.x * offset.x + row0.y * offset.y, row1.x * offset.x + row1.y * offset.y,
                                     glm::dot(row2, offset));
            // w is 0 at the end of the piece and 1 at its start, so normals blend across the strip
            // and agree with the neighbouring strip at the seam.
            const float w = glm::dot(dv, offset) / (-seg * extent);
            sheet.indices.push_back(static_cast<uint32_t>(sheet.indices.size()));
            sheet.positions.push_back(position + placed);
            sheet.normals.push_back(normal - w * (normal - previousNormal));
            sheet.uvs.push_back(q);
        };
        // A strip is convex, being a square cut by lines, so a fan from its first point covers it;
        // fewer than three points add nothing. Taking k before k - 1 turns the clockwise outline
        // into counter-clockwise triangles while the page lies flat.
        for (std::size_t k = 2; k < strip.size(); ++k) {
            emit(strip[0]);
            emit(strip[k]);
            emit(strip[k - 1]);
        }
        previous = b;
        previousNormal = normal;
    }
}

}  // namespace Kelpin::Ogl
