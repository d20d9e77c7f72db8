// The 3-D transitions half-way: which picture shows where, worked out from their geometry, so that
// swapped inputs or a direction the wrong way round fail.
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "PictureReference.h"
#include "TestHost.h"

namespace Kelpin::Test {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr std::array<uint8_t, 4> kRed{220, 60, 30, 255};
constexpr std::array<uint8_t, 4> kBlue{30, 60, 220, 255};

/// 'A' where the outgoing (red) picture shows, however lit; 'B' for the incoming (blue) one; '-'
/// where nothing is drawn; '?' for a mixture.
char Shows(const std::array<uint8_t, 4>& pixel) {
    if (pixel[3] < 40) {
        return '-';
    }
    if (pixel[0] > 2 * pixel[2]) {
        return 'A';
    }
    return pixel[2] > 2 * pixel[0] ? 'B' : '?';
}

struct Probe {
    double x, y;  // fractions of the frame from the top left, as seen
    char shows;
};

struct MidwayCase {
    std::string classId;
    std::string settings;
    double progress;
    std::vector<Probe> probes;
};

std::vector<Probe> TileCentres(char shows) {
    std::vector<Probe> probes;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 6; ++column) {
            // Pixel centres half a pixel beside each tile's turning axis.
            probes.push_back({(column * 8 + 3.5) / 48, (row * 8 + 3.5) / 32, shows});
        }
    }
    return probes;
}

TEST(MeshTransitions, HalfWayEachPictureShowsWhereItsGeometryPutsIt) {
    const std::vector<MidwayCase> cases{
        // The camera swings round to the right: A's face on the left, B's on the right, and the
        // far edges shorter than the frame.
        {"TransitionCube", "{}", 0.5, {{0.25, 0.5, 'A'}, {0.75, 0.5, 'B'}, {0.02, 0.02, '-'}, {0.98, 0.98, '-'}}},
        // A half-size picture at the centre, turned 22.5 degrees in the frame's proportions: the
        // last two probes lie inside the shape it would have if it turned sheared.
        {"TransitionSpin",
         R"({"type": "spinIn"})",
         0.5,
         {{0.5, 0.5, 'B'}, {0.03, 0.05, 'A'}, {0.97, 0.95, 'A'}, {0.802, 0.64, 'A'}, {0.198, 0.359, 'A'}}},
        {"TransitionSpin", R"({"type": "spinOut"})", 0.5, {{0.5, 0.5, 'A'}, {0.03, 0.05, 'B'}, {0.97, 0.95, 'B'}}},
        // The lifted corner uncovers B; the opposite corner still lies flat.
        {"TransitionPageturn", R"({"dir": "fromBottomRight"})", 0.3, {{0.98, 0.97, 'B'}, {0.02, 0.03, 'A'}}},
        {"TransitionPageturn", R"({"dir": "fromBottomLeft"})", 0.3, {{0.02, 0.97, 'B'}, {0.98, 0.03, 'A'}}},
        {"TransitionPageturn", R"({"dir": "fromTopRight"})", 0.3, {{0.98, 0.03, 'B'}, {0.02, 0.97, 'A'}}},
        {"TransitionPageturn", R"({"dir": "fromTopLeft"})", 0.3, {{0.02, 0.03, 'B'}, {0.98, 0.97, 'A'}}},
        // Four strips, the top ones turned first: at 0.6 the second from the bottom turns, the
        // bottom one is still A and B shows above.
        {"TransitionOrigamiFlips", R"({"num": 4})", 0.6, {{0.5, 0.1, 'B'}, {0.5, 0.35, 'B'}, {0.5, 0.92, 'A'}}},
        // B unfolds over the half it enters from while A slides out of the other half.
        {"TransitionOrigamiPleats", R"({"num": 4, "dir": "fromLeft"})", 0.5, {{0.1, 0.5, 'B'}, {0.9, 0.5, 'A'}}},
        {"TransitionOrigamiPleats", R"({"num": 4, "dir": "fromRight"})", 0.5, {{0.1, 0.5, 'A'}, {0.9, 0.5, 'B'}}},
        // A's halves have slid out by a quarter of the frame each; B opens between them.
        {"TransitionOrigamiValley", "{}", 0.5, {{0.1, 0.5, 'A'}, {0.5, 0.5, 'B'}, {0.9, 0.5, 'A'}}},
        // Pieces of A rise or fall by at least 0.6 of the frame height and leave B behind.
        {"TransitionShatter",
         R"({"dir": "rise", "num": 1})",
         0.6,
         {{0.2, 0.95, 'B'}, {0.5, 0.95, 'B'}, {0.8, 0.95, 'B'}}},
        {"TransitionShatter",
         R"({"dir": "fall", "num": 1})",
         0.6,
         {{0.2, 0.05, 'B'}, {0.5, 0.05, 'B'}, {0.8, 0.05, 'B'}}},
        // Every tile starts turning before 0.5 and takes 0.5: at 0.1 none has turned a quarter,
        // at 0.9 each has turned more than three.
        {"TransitionMosaic", "{}", 0.1, TileCentres('A')},
        {"TransitionMosaic", "{}", 0.9, TileCentres('B')},
    };
    const Image a = Solid(48, 32, kRed);
    const Image b = Solid(48, 32, kBlue);
    for (const MidwayCase& c : cases) {
        const Image output = RenderTwoInput(c.classId, c.settings, a, b, c.progress);
        for (const Probe& probe : c.probes) {
            const int x = static_cast<int>(probe.x * output.width);
            const int y = static_cast<int>(probe.y * output.height);
            const auto pixel = output.At(x, y);
            EXPECT_EQ(Shows(pixel), probe.shows) << c.classId << " " << c.settings << " at " << c.progress << ", pixel "
                                                 << x << "," << y << " is " << fmt::format("{}", fmt::join(pixel, ","));
        }
    }
}

TEST(MeshTransitions, TheFoldsDrawFramesAsWideAsTheGlHolds) {
    // The folds draw at twice the size and scale down; a side that cannot be doubled is drawn as
    // it is, and the pictures still land where their geometry puts them.
    const MidwayCase cases[] = {
        {"TransitionOrigamiPleats", R"({"num": 4, "dir": "fromLeft"})", 0.5, {{0.1, 0.5, 'B'}, {0.9, 0.5, 'A'}}},
        {"TransitionOrigamiValley", "{}", 0.5, {{0.1, 0.5, 'A'}, {0.5, 0.5, 'B'}, {0.9, 0.5, 'A'}}},
    };
    for (const auto& [width, height] : {std::pair{16384, 1}, std::pair{16384, 3}}) {
        const Image a = Solid(width, height, kRed);
        const Image b = Solid(width, height, kBlue);
        for (const MidwayCase& c : cases) {
            const Image output = RenderTwoInput(c.classId, c.settings, a, b, c.progress);
            for (const Probe& probe : c.probes) {
                const int x = static_cast<int>(probe.x * output.width);
                const int y = static_cast<int>(probe.y * output.height);
                EXPECT_EQ(Shows(output.At(x, y)), probe.shows)
                    << c.classId << " on " << width << "x" << height << ", pixel " << x << "," << y;
            }
        }
    }
}

TEST(TransitionCube, HalfWayFadesEachFaceAlongItsTopAndBottomEdges) {
    // Traced on the CPU: the camera 4 from the centre at 45 degrees between the front face (z = 1,
    // A) and the side face (x = 1, B) of a cube of half-size 1.17, a 45-degree view stretched onto
    // the frame. Half way each face's alpha fades over 1/200 of its height at the top and bottom,
    // some four rows at 1080 lines near the far vertical edges. The faces are drawn premultiplied.
    // 1080 lines make the fade rows wide; the width matters less.
    constexpr int kW = 640;
    constexpr int kH = 1080;
    // Smooth asymmetric pictures: the faces read them at positions interpolated in float.
    const Image a = Shade(kW, kH, [](int, int, double u, double v) { return Rgba{u, v, 1 - u * v, 0.5 + 0.5 * v}; });
    const Image b = Shade(kW, kH, [](int, int, double u, double v) { return Rgba{1 - v, u, u * v, 1 - 0.4 * u}; });
    constexpr double kHalf = 1.17;
    const double angle = 0.5 * kPi / 2;
    const std::array<double, 3> eye{4 * std::sin(angle), 0, 4 * std::cos(angle)};
    const std::array<double, 3> forward{-eye[0] / 4, 0, -eye[2] / 4};
    const std::array<double, 3> right{-forward[2], 0, forward[0]};  // forward x (0, 1, 0)
    const double focal = 1 / std::tan(kPi / 8);
    const double fade = (0.5 - 0.25) * 400 + 100;
    const Image expected = Shade(kW, kH, [&](int, int, double u, double v) {
        const double ndcX = 2 * u - 1;
        const double ndcY = 2 * v - 1;  // clip y -1 is the top row
        const std::array<double, 3> ray{forward[0] + right[0] * ndcX / focal, ndcY / focal,
                                        forward[2] + right[2] * ndcX / focal};
        Rgba color{};
        const auto hit = [&](const Image& picture, int axis, double across) {
            const double t = (kHalf - eye[axis]) / ray[axis];
            const double side = (eye[across] + t * ray[across]) / kHalf;
            const double up = (eye[1] + t * ray[1]) / kHalf;
            if (t <= 0 || std::abs(side) > 1 || std::abs(up) > 1) {
                return false;
            }
            // The front face runs along +x, the side face along -z.
            const double faceU = axis == 2 ? (side + 1) / 2 : (1 - side) / 2;
            const double faceV = (up + 1) / 2;
            const Rgba texel = Sample(picture, faceU, faceV);
            const double alpha = texel[3] * std::min(fade * std::min(faceV, 1 - faceV), 1.0);
            color = {texel[0] * alpha, texel[1] * alpha, texel[2] * alpha, alpha};
            return true;
        };
        if (!hit(a, 2, 0)) {
            hit(b, 0, 2);
        }
        return color;
    });
    // Compared premultiplied: where the fade leaves a trace of alpha, the straight colour is
    // only as exact as the eight bits that carry it before the division.
    const auto premultiplied = [](const std::array<double, 4>& c) {
        return std::array<double, 4>{c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]};
    };
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionCube", "{}", a, b, 0.5).Map(premultiplied), expected));
}

}  // namespace
}  // namespace Kelpin::Test
