// The 3-D transitions half-way: which picture shows where, worked out from their geometry, so that
// swapped inputs or a direction the wrong way round fail.
#include <algorithm>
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
        // A half-size picture at the centre, turned 22.5 degrees in clip coordinates, and so
        // sheared: the last two probes lie inside that shape, outside the unsheared one.
        {"TransitionSpin",
         R"({"type": "spinIn"})",
         0.5,
         {{0.5, 0.5, 'B'}, {0.03, 0.05, 'A'}, {0.97, 0.95, 'A'}, {0.802, 0.64, 'B'}, {0.198, 0.359, 'B'}}},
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

// The folds' shading: a face keeps 0.3 of its colour and gains 0.7 times the cosine between its
// normal, seen through the camera (depth turned round), and the light.
double FoldShade(const std::array<double, 3>& normal, double lightDepth) {
    const double length = std::hypot(normal[0], normal[1], normal[2]);
    const double light = std::max(0.0, -normal[2] / length * lightDepth);
    return light * 0.7 + 0.3;
}

TEST(OrigamiFolds, EachFaceIsAsBrightAsItsNormalAndTheLightMakeIt) {
    struct Face {
        double x, y;  // fractions of the frame from the top left, as seen
        double grey;  // the picture's level
        std::array<double, 3> normal;
    };
    struct Case {
        std::string classId;
        std::string settings;
        double progress;
        double lightDepth;  // the light points along depth +1 for Flips, -1 for the others
        std::vector<Face> faces;
    };
    constexpr double kGreyA = 128;
    constexpr double kGreyB = 160;
    // A, flat in Pleats and Valley, faces the viewer and their light.
    constexpr std::array<double, 3> kFacingViewer{0, 0, 1};
    // Flips, 4 strips: strip 1 turns about its edge at clip y 0.5, by 0.2 pi at 0.55 (seen between
    // 0.548 and 0.75) and by 0.4 pi at 0.6 (seen between 0.673 and 0.75), nearly edge-on to the
    // light and so close to the ambient level. The still strips face the flips' light.
    constexpr std::array<double, 3> kFacingFlipsLight{0, 0, -1};
    const auto turning = [](double turn) { return std::array{0.0, std::sin(turn), std::sin(turn) - 1}; };
    // Pleats, 4 from the left at 0.5: B's pleats fill the left half with edges alternately at
    // depth 0 and -0.1, seen at 0, 0.159, 0.25, 0.386 and 0.5 of the width.
    const double pleat = std::sin(0.25 * kPi);
    const std::array<double, 3> evenPleat{1 - pleat, 0, pleat};
    const std::array<double, 3> oddPleat{-2 * (1 - pleat), 0, pleat};
    // Valley at 0.5: B's halves fold between seen 0.25 and 0.75, A's halves beyond them.
    const double fold = 0.25 * kPi;
    const std::vector<Case> cases{
        {"TransitionOrigamiFlips",
         R"({"num": 4})",
         0.55,
         1,
         {{0.5, 0.2, kGreyB, kFacingFlipsLight},
          {0.5, 0.9, kGreyA, kFacingFlipsLight},
          {0.5, 0.65, kGreyA, turning(0.2 * kPi)}}},
        {"TransitionOrigamiFlips", R"({"num": 4})", 0.6, 1, {{0.3, 0.71, kGreyA, turning(0.4 * kPi)}}},
        {"TransitionOrigamiPleats",
         R"({"num": 4, "dir": "fromLeft"})",
         0.5,
         -1,
         {{0.08, 0.5, kGreyB, evenPleat},
          {0.2, 0.5, kGreyB, oddPleat},
          {0.32, 0.5, kGreyB, evenPleat},
          {0.44, 0.5, kGreyB, oddPleat},
          {0.75, 0.5, kGreyA, kFacingViewer}}},
        {"TransitionOrigamiValley",
         "{}",
         0.5,
         -1,
         {{0.1, 0.5, kGreyA, kFacingViewer},
          {0.375, 0.5, kGreyB, {std::cos(fold), 0, std::sin(fold)}},
          {0.625, 0.5, kGreyB, {-std::cos(fold), 0, std::sin(fold)}},
          {0.9, 0.5, kGreyA, kFacingViewer}}},
    };
    const Image a = Solid(128, 72, {128, 128, 128, 255});
    const Image b = Solid(128, 72, {160, 160, 160, 255});
    for (const Case& c : cases) {
        const Image output = RenderTwoInput(c.classId, c.settings, a, b, c.progress);
        for (const Face& face : c.faces) {
            const int x = static_cast<int>(face.x * output.width);
            const int y = static_cast<int>(face.y * output.height);
            const auto pixel = output.At(x, y);
            const double level = face.grey * FoldShade(face.normal, c.lightDepth);
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_NEAR(pixel[i], level, 1) << c.classId << " pixel " << x << "," << y << " channel " << i;
            }
            EXPECT_EQ(pixel[3], 255) << c.classId << " pixel " << x << "," << y;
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

TEST(TransitionSpin, TurnsTheMovingPictureInClipCoordinatesOverTheStillOne) {
    // The moving picture at scale q turned by (q - 1) eighth turns about the centre in clip
    // coordinates, its edges faded over 1/(10 + 390 q) of it, blended over the still picture by
    // its alpha. A wide frame shears it; the quad's texture coordinates stay affine, so each
    // pixel is found by turning its clip position back.
    constexpr int kW = 320;
    constexpr int kH = 180;
    const Image a = Shade(kW, kH, [](int, int, double u, double v) { return Rgba{u, v, 1 - u * v, 0.6 + 0.4 * v}; });
    const Image b = Shade(kW, kH, [](int, int, double u, double v) { return Rgba{1 - v, u, u * v, 0.9 - 0.3 * u}; });
    struct Case {
        const char* type;
        double progress;
    };
    for (const Case c : {Case{"spinIn", 0.5}, Case{"spinIn", 0.2}, Case{"spinOut", 0.5}, Case{"spinOut", 0.1}}) {
        const bool spinIn = std::string(c.type) == "spinIn";
        const double q = spinIn ? c.progress : 1 - c.progress;
        const Image& still = spinIn ? a : b;
        const Image& moving = spinIn ? b : a;
        const double angle = (q - 1) * kPi / 4;
        const double band = 10 + 390 * q;
        const Image output =
            RenderTwoInput("TransitionSpin", fmt::format(R"({{"type": "{}"}})", c.type), a, b, c.progress);
        Image expected = output;
        int inside = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const double clipX = 2 * (x + 0.5) / kW - 1;
                const double clipY = 2 * (y + 0.5) / kH - 1;
                const double u = ((std::cos(angle) * clipX + std::sin(angle) * clipY) / q + 1) / 2;
                const double v = ((-std::sin(angle) * clipX + std::cos(angle) * clipY) / q + 1) / 2;
                // The rasteriser decides the pixels on the rectangle's edge, where the fade is
                // nearly clear.
                constexpr double kEdge = 0.01;
                const double toEdge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
                if (std::abs(toEdge) < kEdge) {
                    continue;
                }
                const Rgba under = Texel(still, x, y);
                if (toEdge < 0) {
                    Put(expected, x, y, under);
                    continue;
                }
                ++inside;
                const Rgba over = Sample(moving, u, v);
                const double alpha = std::min({band * toEdge, 1.0, over[3]});
                Rgba blended{};
                for (int ch = 0; ch < 3; ++ch) {
                    blended[ch] = over[ch] * alpha + under[ch] * (1 - alpha);
                }
                blended[3] = alpha + under[3] * (1 - alpha);
                Put(expected, x, y, blended);
            }
        }
        const std::string what = fmt::format("{} at {}", c.type, c.progress);
        EXPECT_GT(inside, kW * kH * q * q / 2) << what;
        // Two levels: the fade rises to full over about a pixel, steeply enough that the
        // texture coordinates' single precision shows in it.
        EXPECT_TRUE(PixelsNear(output, expected, 2)) << what;
    }
}

}  // namespace
}  // namespace Kelpin::Test
