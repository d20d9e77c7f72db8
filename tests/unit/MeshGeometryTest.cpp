// The GL-free geometry of the 3-D transitions: the page curl, the origami folds and the tile and
// shatter layouts, at the progresses where their shapes are known.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "framework/Random.h"
#include "transitions/mesh3d/OrigamiGeometry.h"
#include "transitions/mesh3d/PageCurl.h"
#include "transitions/mesh3d/PieceLayouts.h"

namespace Kelpin::Ogl {
namespace {

/// Every point lies where its texture coordinate lies on a flat picture filling the frame, across
/// within `slackX`.
void ExpectFlatOnTheFrame(const PackedMesh3d& mesh, const char* what, float slackX = 0) {
    for (std::size_t k = 0; k < mesh.positions.size(); ++k) {
        // Texture coordinates run from 0 to 1 and the frame from -1 to 1, so u = 0.25 belongs at x
        // = -0.5. Neither axis is flipped. The slack applies to x alone.
        EXPECT_NEAR(mesh.positions[k].x, 2 * mesh.uvs[k].x - 1, slackX + 1e-5) << what << " point " << k;
        EXPECT_NEAR(mesh.positions[k].y, 2 * mesh.uvs[k].y - 1, 1e-5) << what << " point " << k;
        EXPECT_NEAR(mesh.positions[k].z, 0, 1e-5) << what << " point " << k;
    }
}

/// The shader's light factor at each point: fully lit is 1.
void ExpectFullyLit(const PackedMesh3d& mesh, const OrigamiCamera& camera, const char* what) {
    for (std::size_t k = 0; k < mesh.normals.size(); ++k) {
        // Negative values are cut to 0, so a face turned away from the light fails the comparison
        // just as a dimly lit one does.
        const float light =
            std::max(0.0F, glm::dot(glm::normalize(camera.normalMatrix * mesh.normals[k]), camera.lightDir));
        EXPECT_NEAR(light, 1, 1e-5) << what << " point " << k;
    }
}

/// The control points' spline worked out by hand-written tridiagonal elimination, with the
/// second derivative at the last knot taken from the sweep's last row rather than set to 0, and
/// continued straight beyond the last knot.
double ReferenceSpline(const std::vector<double>& x, const std::vector<double>& y, double t) {
    // Needs at least three knots in rising order, because the last row reads slope[n - 3], and a t
    // not below the first knot.
    const std::size_t n = x.size();
    std::vector<double> h(n - 1);
    std::vector<double> slope(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        h[i] = x[i + 1] - x[i];
        slope[i] = (y[i + 1] - y[i]) / h[i];
    }
    std::vector<double> u(n, 0);
    std::vector<double> z(n, 0);
    std::vector<double> c(n, 0);
    // The sweep rewrites each row as c[i] = u[i] x c[i + 1] + z[i]. Since u[0] and z[0] are 0, the
    // second derivative at the first knot is 0.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double q = h[i - 1] * u[i - 1] + 2 * (h[i - 1] + h[i]);
        u[i] = -h[i] / q;
        z[i] = (6 * (slope[i] - slope[i - 1]) - h[i - 1] * z[i - 1]) / q;
    }
    // Has to follow the sweep, because it uses the finished u and z of the last interior row. It
    // gives the starting value for the substitution below.
    c[n - 1] =
        (6 * (slope[n - 2] - slope[n - 3]) - h[n - 3] * z[n - 2]) / (h[n - 3] * u[n - 2] + 2 * (h[n - 3] + h[n - 2]));
    // Runs backwards, as each value needs its right neighbour. Stopping at 1 leaves c[0] at 0 and
    // keeps the unsigned index from wrapping.
    for (std::size_t i = n - 2; i >= 1; --i) {
        c[i] = u[i] * c[i + 1] + z[i];
    }
    if (t >= x[n - 1]) {
        const double hl = x[n - 1] - x[n - 2];
        // The slope of the last cubic at its end: the chord's slope plus the share of the second
        // derivatives. At t equal to the last knot the extension adds nothing and gives that
        // knot's value.
        const double last = (2 * c[n - 1] + c[n - 2]) * hl / 6 + (y[n - 1] - y[n - 2]) / hl;
        return y[n - 1] + last * (t - x[n - 1]);
    }
    std::size_t i = 1;
    // Finds the segment whose right end is the first knot not below t. The search ends inside the
    // array, because values from the last knot on have already returned. For t at the first knot i
    // stays 1.
    while (x[i] < t) {
        ++i;
    }
    // On [x[i-1], x[i]] the cubic with second derivatives c[i-1] and c[i] at its ends.
    const double hi = x[i] - x[i - 1];
    // The weights a and b add up to 1. For t = 0.4 between the knots 0.25 and 0.5 they are 0.4 and
    // 0.6. At a knot one is 1 and the other 0, so the cubic terms vanish and the knot's value
    // remains.
    const double a = (x[i] - t) / hi;
    const double b = (t - x[i - 1]) / hi;
    return a * y[i - 1] + b * y[i] + ((a * a * a - a) * c[i - 1] + (b * b * b - b) * c[i]) * hi * hi / 6;
}

// The tables give the place of each control point at the five knots. The last one keeps x = 170
// while y falls by 50 a step, so its spline is a straight line: y is 220 at 0.1.
TEST(PageCurl, TheControlPointsFollowTheirDrawnTrajectories) {
    const std::vector<double> knots{0, 0.25, 0.5, 0.75, 1};
    const std::vector<std::vector<double>> xs{
        {0, 48, 107, 191, 251}, {56, 37, 60, 130, 215}, {113, 72, 123, 133, 183}, {170, 170, 170, 170, 170}};
    const std::vector<std::vector<double>> ys{
        {240, 149, 54, 18, 14}, {240, 182, 108, 28, 0}, {240, 187, 140, 89, 6}, {240, 190, 140, 90, 40}};
    const PageCurl curl;
    // Half of these times or more fall on knots, where the table itself is checked. The others,
    // such as 0.1 and 0.4, depend on the spline's bending between them.
    for (const double t : {0.0, 0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9, 1.0}) {
        const CurlControls controls = curl.ControlsAt(t);
        for (std::size_t j = 0; j < 4; ++j) {
            EXPECT_NEAR(controls[j].x, ReferenceSpline(knots, xs[j], t), 1e-3) << "P" << j << " at " << t;
            EXPECT_NEAR(controls[j].y, ReferenceSpline(knots, ys[j], t), 1e-3) << "P" << j << " at " << t;
        }
    }
}

TEST(PageCurl, TheFramedTurnShrinksAndTiltsThePictureInTheMiddleThird) {
    constexpr float kAspect = 16.0F / 9;
    for (const double progress : {0.0, 0.2, 0.5, 0.9}) {
        const glm::mat4 flat = PageProjection(progress, kAspect, false);
        // A glm matrix is indexed by column first. Without the frame, the turn leaves x and y
        // alone and squeezes depth to 0.4, whatever the progress.
        EXPECT_EQ(flat[0], glm::vec4(1, 0, 0, 0));
        EXPECT_EQ(flat[1], glm::vec4(0, 1, 0, 0));
        EXPECT_FLOAT_EQ(flat[2][2], 0.4F);
        // Rises from 0 to 1 in the first third, holds in the second and falls back in the last:
        // 0.2 gives 0.6, 0.5 gives 1 and 0.9 gives 0.3.
        const double phase = progress < 1.0 / 3 ? 3 * progress : progress < 2.0 / 3 ? 1 : 3 * (1 - progress);
        // In the middle third the phase is 1, so the picture shrinks to 1 / (1 + 2/3) = 0.6 and
        // tilts by 5 degrees. At progress 0.2 it is about 0.714 and 3 degrees.
        const double scale = 1 / (1 + phase * 2 / 3);
        const double angle = -phase * 5 * M_PI / 180;
        const glm::mat4 framed = PageProjection(progress, kAspect, true);
        EXPECT_NEAR(framed[0][0], std::cos(angle) * scale, 1e-6) << progress;
        // The clip axes cover different lengths on screen, so the terms that carry x into y or
        // back need the aspect ratio. Without it the tilt would skew the picture instead of
        // turning it.
        EXPECT_NEAR(framed[0][1], -std::sin(angle) * scale * kAspect, 1e-6) << progress;
        EXPECT_NEAR(framed[1][0], std::sin(angle) * scale / kAspect, 1e-6) << progress;
        EXPECT_NEAR(framed[1][1], std::cos(angle) * scale, 1e-6) << progress;
        EXPECT_FLOAT_EQ(framed[2][2], 0.4F) << progress;
        EXPECT_EQ(framed[3], glm::vec4(0, 0, 0, 1)) << progress;
    }
}

TEST(PageCurl, TheSheetStartsFlatAndBendsWithoutStretchingFromItsCorner) {
    const PageCurl curl;
    struct Lifted {
        CurlCorner corner;
        glm::vec2 uv;
    };
    // Each of the four corners is paired with its texture coordinate, so the checks below can find
    // the lifted corner and the one opposite.
    for (const Lifted& lifted : {Lifted{CurlCorner::U1V1, {1, 1}}, Lifted{CurlCorner::U0V1, {0, 1}},
                                 Lifted{CurlCorner::U1V0, {1, 0}}, Lifted{CurlCorner::U0V0, {0, 0}}}) {
        PageFrame frame;
        curl.Update(frame, 0, 16.0F / 9, lifted.corner, false);
        ExpectFlatOnTheFrame(frame.sheet, "at rest");
        for (const double progress : {0.2, 0.5, 0.8}) {
            curl.Update(frame, progress, 16.0F / 9, lifted.corner, false);
            const auto& sheet = frame.sheet;
            // An empty sheet would let the triangle loop pass without checking anything, so the
            // test stops here.
            ASSERT_FALSE(sheet.indices.empty());
            // Every triangle keeps its shape: the frame spans 2 where the texture spans 1.
            for (std::size_t t = 0; t + 2 < sheet.indices.size(); t += 3) {
                for (int e = 0; e < 3; ++e) {
                    const uint32_t i = sheet.indices[t + e];
                    const uint32_t j = sheet.indices[t + (e + 1) % 3];
                    // Lengths are measured in three dimensions. If the three edges of a triangle
                    // keep their length the triangle keeps its shape, so the sheet is bent but not
                    // stretched. The modulo leads the third edge back to the first point.
                    const float onSheet = glm::length(sheet.positions[i] - sheet.positions[j]);
                    const float inTexture = glm::length(sheet.uvs[i] - sheet.uvs[j]);
                    ASSERT_NEAR(onSheet, 2 * inTexture, 1e-3) << progress << " triangle " << t / 3;
                }
            }
            // The lifted corner has left its place on the frame, uncovering what lies beneath;
            // the opposite corner has not moved (the strips' float sums drift by a thousandth).
            const auto offPlace = [&](const glm::vec2& uv) {
                // Stays -1 if no point has this texture coordinate. Then both checks below fail,
                // so a missing corner can't pass as one that hasn't moved.
                float distance = -1;
                for (std::size_t k = 0; k < sheet.positions.size(); ++k) {
                    if (glm::length(sheet.uvs[k] - uv) < 1e-6) {
                        // Height is left out: what counts is how far the corner has moved across
                        // the frame.
                        distance = glm::length(glm::vec2(sheet.positions[k]) - (2.0F * uv - 1.0F));
                    }
                }
                return distance;
            };
            EXPECT_GT(offPlace(lifted.uv), 0.1) << progress;
            EXPECT_NEAR(offPlace(glm::vec2(1) - lifted.uv), 0, 2e-3) << progress;
        }
    }
}

TEST(OrigamiFolds, StartAndEndFlatAndFullyLit) {
    const OrigamiCamera flipsCamera = OrigamiCamera::Make(true);
    const OrigamiCamera camera = OrigamiCamera::Make(false);
    for (const uint32_t strips : {2U, 4U, 7U}) {
        FlipsMeshes flips;
        PoseFlips(flips, strips, 0);
        // At progress 0 the three meshes must each lie flat and fully lit, so the transition
        // starts without a visible jump. Even and odd numbers of strips are covered.
        for (const auto* mesh : {&flips.rest, &flips.top, &flips.strips}) {
            ExpectFlatOnTheFrame(*mesh, "flips at 0");
            ExpectFullyLit(*mesh, flipsCamera, "flips at 0");
        }
        const FlipsPose end = PoseFlips(flips, strips, 1);
        // At progress 1 the last stage must be reached, with the top mesh flat in its place. The
        // strips aren't checked at this end.
        EXPECT_TRUE(end.lastStage);
        ExpectFlatOnTheFrame(flips.top, "flips at 1");
        ExpectFullyLit(flips.top, flipsCamera, "flips at 1");
        ExpectFullyLit(flips.rest, flipsCamera, "flips at 1");
    }
    for (const int32_t direction : {1, -1}) {
        PleatsMeshes pleats;
        PosePleats(pleats, 5, direction, 1);
        ExpectFullyLit(pleats.pleats, camera, "pleats at 1");
        // At the end the pleats are checked for depth and light, which together mean they have
        // been smoothed out.
        for (const auto& position : pleats.pleats.positions) {
            EXPECT_NEAR(position.z, 0, 1e-6);
        }
        PosePleats(pleats, 5, direction, 0);
        // At the start it is the sliding mesh that fills the frame, for both directions.
        ExpectFlatOnTheFrame(pleats.slide, "pleats at 0");
        ExpectFullyLit(pleats.slide, camera, "pleats at 0");
    }
    ValleyMeshes valley = ValleyMeshes::Make();
    PoseValley(valley, 0);
    // The two ends are checked on different meshes: halvesA fills the frame at 0 and halvesB at 1.
    ExpectFlatOnTheFrame(valley.halvesA, "valley at 0");
    ExpectFullyLit(valley.halvesA, camera, "valley at 0");
    PoseValley(valley, 1);
    ExpectFlatOnTheFrame(valley.halvesB, "valley at 1");
    ExpectFullyLit(valley.halvesB, camera, "valley at 1");
}

TEST(OrigamiFolds, TheIncomingPictureMeetsTheOutgoingOneOnTheSideItEntersFrom) {
    for (const int32_t direction : {1, -1}) {
        for (const float progress : {0.25F, 0.5F, 0.8F}) {
            PleatsMeshes pleats;
            PosePleats(pleats, 6, direction, progress);
            // Both edges start outside the frame on the side away from the result, so the first
            // point inside replaces them. Which of min and max applies depends on the direction.
            float nearEdgeOfA = direction * 2.0F;
            float farEdgeOfB = -2.0F * direction;
            for (const auto& position : pleats.slide.positions) {
                nearEdgeOfA = direction > 0 ? std::min(nearEdgeOfA, position.x) : std::max(nearEdgeOfA, position.x);
            }
            for (const auto& position : pleats.pleats.positions) {
                farEdgeOfB = direction > 0 ? std::max(farEdgeOfB, position.x) : std::min(farEdgeOfB, position.x);
                // B enters from -direction: none of it lies beyond A's near edge.
                EXPECT_GE(position.x * direction, -1 - 1e-6);
            }
            EXPECT_NEAR(nearEdgeOfA, farEdgeOfB, 1e-5) << direction << " at " << progress;
            // The meeting line crosses the frame evenly: at progress 0.25 it lies at -0.5 for
            // direction 1 and at 0.5 for direction -1.
            EXPECT_NEAR(nearEdgeOfA, (2 * progress - 1) * direction, 1e-5);
        }
    }
    // The valley: A's halves part by the progress on either side and B fills the gap between them.
    ValleyMeshes valley = ValleyMeshes::Make();
    PoseValley(valley, 0.4F);
    float leftOfB = 1;
    float rightOfB = -1;
    for (const auto& position : valley.halvesB.positions) {
        leftOfB = std::min(leftOfB, position.x);
        rightOfB = std::max(rightOfB, position.x);
    }
    // B covers the width from -progress to progress, here 0.4 to each side of the centre.
    EXPECT_NEAR(leftOfB, -0.4F, 1e-6);
    EXPECT_NEAR(rightOfB, 0.4F, 1e-6);
    // Point 1 of halvesA is taken to lie on the edge facing the gap, so this line depends on the
    // order in which the mesh lists its points.
    EXPECT_NEAR(valley.halvesA.positions[1].x, -0.4F, 1e-6);
}

TEST(MosaicTiles, FrontsTileTheFrameAtTheStartAndBacksReadTheRightWayRoundAtTheEnd) {
    const MosaicDelays delays = DrawMosaicDelays();
    // The delays are drawn at random, so the test can only check their limits: 0 is allowed, the
    // full flip duration is not.
    for (const float delay : delays) {
        EXPECT_GE(delay, 0);
        EXPECT_LT(delay, kMosaicFlipDuration);
    }
    for (const float aspect : {16.0F / 9, 0.5F}) {
        PackedMesh3d front;
        PackedMesh3d back;
        BuildMosaicTiles(front, back, delays, 0, aspect);
        // Four points for each tile: neighbours share none, since each tile has to turn on its
        // own.
        EXPECT_EQ(front.positions.size(), 4U * kMosaicColumns * kMosaicRows);
        ExpectFlatOnTheFrame(front, "fronts at 0");
        PackedMesh3d endFront;
        PackedMesh3d endBack;
        BuildMosaicTiles(endFront, endBack, delays, 1, aspect);
        // Turned over, a tile's gap changes sides: its picture lies off by up to the gap.
        ExpectFlatOnTheFrame(endBack, "backs at 1", 0.004F * aspect);
        // Insets leave gaps inside the grid only: the outer corners reach the frame's corners.
        float left = 1;
        float right = -1;
        float bottom = 1;
        float top = -1;
        // The limits start at the opposite edges, so any point inside the frame moves them and a
        // mesh that falls short of an edge is noticed.
        for (const auto& position : front.positions) {
            left = std::min(left, position.x);
            right = std::max(right, position.x);
            bottom = std::min(bottom, position.y);
            top = std::max(top, position.y);
        }
        EXPECT_FLOAT_EQ(left, -1);
        EXPECT_FLOAT_EQ(right, 1);
        EXPECT_FLOAT_EQ(bottom, -1);
        EXPECT_FLOAT_EQ(top, 1);
    }
}

TEST(ShatterPieces, StartInTheirCellsAndRiseOrFallAsNamed) {
    // The expected sizes fit twice the given number of rows, with columns in the frame's
    // proportions: 8 rows x 16 / 9 = 14.2, giving 14. A number of 0 gives an empty grid.
    EXPECT_EQ(ShatterGridFor(4, 1920, 1080).cols, 14U);
    EXPECT_EQ(ShatterGridFor(4, 1920, 1080).rows, 8U);
    EXPECT_EQ(ShatterGridFor(0, 1920, 1080).cols, 0U);
    // One case asks for far too many pieces and the other has an extremely wide frame; the limit
    // must hold for each side separately.
    for (const auto& [num, width, height] : {std::tuple{1000000U, 1, 1}, std::tuple{64U, 16384, 1}}) {
        const ShatterGrid grid = ShatterGridFor(num, width, height);
        EXPECT_LE(grid.cols, kMaxShatterSide);
        EXPECT_LE(grid.rows, kMaxShatterSide);
    }
    const ShatterGrid grid = ShatterGridFor(2, 48, 32);
    // Spin 7, growth 2 and drift 0.8 for each piece. With equal values one expected shift serves
    // the whole grid.
    const std::vector<ShatterPiece> pieces(static_cast<std::size_t>(grid.cols) * grid.rows, ShatterPiece{7, 2, 0.8F});
    PackedMesh mesh;
    for (const int motion : {0, 1, 2, 3}) {
        BuildShatterPieces(mesh, grid, pieces, motion, 0);
        // A vertex is four floats: the texture coordinate first, then the clip position. At
        // progress 0 the position must follow from the coordinate for each motion, whatever the
        // piece's values are.
        for (std::size_t k = 0; k < mesh.vertices.size() / 4; ++k) {
            EXPECT_NEAR(mesh.vertices[4 * k + 2], 2 * mesh.vertices[4 * k] - 1, 1e-5) << motion;
            EXPECT_NEAR(mesh.vertices[4 * k + 3], 2 * mesh.vertices[4 * k + 1] - 1, 1e-5) << motion;
        }
    }
    // Clip y -1 is the top of the picture: rising pieces move towards it, falling ones away.
    struct Motion {
        ShatterMotion motion;
        double shift;
    };
    constexpr float kProgress = 0.3F;
    // The shift is 2 x drift x progress = 2 x 0.8 x 0.3 = 0.48 in clip units, negative for rising
    // pieces.
    for (const Motion& m :
         {Motion{ShatterMotion::Rise, -2 * 0.8 * kProgress}, Motion{ShatterMotion::Fall, 2 * 0.8 * kProgress}}) {
        BuildShatterPieces(mesh, grid, pieces, static_cast<int>(m.motion), kProgress);
        // A piece takes 16 floats, four corners of four. Averaging the corners cancels any turning
        // or growing about the centre, and the texture coordinates still tell where the cell was.
        for (std::size_t quad = 0; quad < mesh.vertices.size() / 16; ++quad) {
            double centre = 0;
            double cellCentre = 0;
            for (std::size_t corner = 0; corner < 4; ++corner) {
                centre += mesh.vertices[16 * quad + 4 * corner + 3] / 4;
                cellCentre += (2 * mesh.vertices[16 * quad + 4 * corner + 1] - 1) / 4;
            }
            EXPECT_NEAR(centre - cellCentre, m.shift, 1e-5) << "piece " << quad;
        }
    }
}

TEST(ShatterPieces, DrawSpinGrowthAndDriftInTheirRangesAndOrder) {
    // The first draw sets the drift, the second the growth, the third the spin.
    for (const unsigned seed : {1U, 77U, 4242U}) {
        // Seeding twice with the same value replays the same sequence, so the three draws here are
        // the ones DrawShatterPiece gets. Separate statements fix their order.
        std::srand(seed);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
        const double r1 = RandomUnit();
        const double r2 = RandomUnit();
        const double r3 = RandomUnit();
        std::srand(seed);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
        const ShatterPiece piece = DrawShatterPiece();
        // For draws from 0 to 1 the spin lies between 5 and 15, the growth between 0 and 4 and the
        // drift between 0.5 and 1.5. Draws of 0.25 each would give 7.5, 1 and 0.75.
        EXPECT_NEAR(piece.spin, (2 * r3 + 1) * 5, 1e-5) << seed;
        EXPECT_NEAR(piece.growth, 4 * r2, 1e-6) << seed;
        EXPECT_NEAR(piece.drift, r1 + 0.5, 1e-6) << seed;
    }
}

TEST(ShatterPieces, BurstFromTheCentreGrowingAndTurningInTheFrameProportions) {
    // A 3:2 frame: 6 x 4 pieces, each turned counter-clockwise in the frame's own proportions
    // by progress x spin, its centre pushed out by progress x drift + 1 and its size grown by
    // progress x growth + 1.
    const ShatterGrid grid = ShatterGridFor(2, 48, 32);
    // The loops below have these sizes built in, so a different grid must end the test here.
    ASSERT_EQ(grid.cols, 6U);
    ASSERT_EQ(grid.rows, 4U);
    std::vector<ShatterPiece> pieces;
    for (int k = 0; k < 24; ++k) {
        // Each piece gets its own values, so a piece taken from the wrong place in the list or two
        // mixed-up fields show in the result.
        pieces.push_back({5.0F + 0.4F * k, 0.15F * k, 0.5F + 0.04F * k});
    }
    constexpr double kProgress = 0.4;
    PackedMesh mesh;
    BuildShatterPieces(mesh, grid, pieces, static_cast<int>(ShatterMotion::Burst), static_cast<float>(kProgress));
    ASSERT_EQ(mesh.vertices.size(), 24U * 16);
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 6; ++i) {
            const ShatterPiece& piece = pieces[static_cast<std::size_t>(j * 6 + i)];
            const double push = kProgress * piece.drift + 1;
            // Cell 0 of 6 has its centre at 1/6 - 1 = -0.833. Its drift of 0.5 at progress 0.4
            // gives a push of 1.2, which moves it to -1.0. Pieces start out in proportion to their
            // distance from the centre.
            const double cx = ((2 * i + 1) / 6.0 - 1) * push;
            const double cy = ((2 * j + 1) / 4.0 - 1) * push;
            const double size = kProgress * piece.growth + 1;
            const double angle = kProgress * piece.spin;
            // The order of the corners must match that of the mesh, since the corner number is
            // part of the index into the vertices.
            const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int corner = 0; corner < 4; ++corner) {
                // In units of the frame height the piece is 1.5 x as wide as its clip extent.
                const double x = corners[corner][0] * size / 6 * 1.5;
                // A cell is 2/4 of the clip height, so half of it is 1/4, scaled by the growth.
                // Corners are turned about the piece's own centre, which is added afterwards.
                const double y = corners[corner][1] * size / 4;
                const std::size_t at = static_cast<std::size_t>((j * 6 + i) * 16 + corner * 4);
                // The turn happens in units of the frame height, where both axes have the same
                // scale; dividing by 1.5 then brings x back to clip units. Turning in clip units
                // directly would distort the pieces in a 3:2 frame.
                EXPECT_NEAR(mesh.vertices[at + 2], cx + (x * std::cos(angle) - y * std::sin(angle)) / 1.5, 1e-5)
                    << i << ", " << j << " corner " << corner;
                EXPECT_NEAR(mesh.vertices[at + 3], cy + x * std::sin(angle) + y * std::cos(angle), 1e-5)
                    << i << ", " << j << " corner " << corner;
            }
        }
    }
}

}  // namespace
}  // namespace Kelpin::Ogl
