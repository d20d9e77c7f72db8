// The page turn's shading, rendered through the module, against the sheet's own CPU geometry
// drawn here pixel by pixel with the lighting, the washed-out back, its highlight and the edge band
// worked out from their formulas.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "PictureReference.h"
#include "TestHost.h"
#include "transitions/mesh3d/PageCurl.h"

namespace Kelpin::Test {
namespace {

using Ogl::CurlCorner;
using Ogl::PackedMesh3d;

/// Pixel centres closer than this (in pixels) to a triangle's edge, or to the depth limits, may
/// be covered or not by the GPU's rasteriser: they are not compared.
constexpr double kEdgeMargin = 0.05;

/// What the triangle whose points start at index `first` gives at a pixel centre with these
/// weights of its three points.
using Shader = std::function<Rgba(std::size_t first, const std::array<double, 3>& weights, bool front)>;

struct Canvas {
    int width;
    int height;
    std::vector<Rgba> colour;  // premultiplied, in 8-bit steps as the scratch frame holds it
    std::vector<bool> doubtful;
    std::vector<bool> backShown;

    Canvas(int w, int h)
        : width(w),
          height(h),
          colour(static_cast<std::size_t>(w) * h, Rgba{}),
          doubtful(colour.size(), false),
          backShown(colour.size(), false) {}

    /// Draws the triangles of `mesh` that face as `faces` asks (1 front, -1 back, 0 both) in their
    /// order, with premultiplied "over".
    void Draw(const PackedMesh3d& mesh, const glm::mat4& mvp, int faces, const Shader& shade) {
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            std::array<glm::dvec3, 3> clip;
            for (int k = 0; k < 3; ++k) {
                const glm::vec4 p = mvp * glm::vec4(mesh.positions[mesh.indices[t + k]], 1.0F);
                clip[k] = {(p.x + 1) / 2 * width, (p.y + 1) / 2 * height, p.z};
            }
            const double area =
                (clip[1].x - clip[0].x) * (clip[2].y - clip[0].y) - (clip[2].x - clip[0].x) * (clip[1].y - clip[0].y);
            const bool front = area > 0;
            if (area == 0 || (faces > 0 && !front) || (faces < 0 && front)) {
                continue;
            }
            const int x0 = std::max(0, static_cast<int>(std::floor(std::min({clip[0].x, clip[1].x, clip[2].x}))) - 1);
            const int x1 =
                std::min(width - 1, static_cast<int>(std::ceil(std::max({clip[0].x, clip[1].x, clip[2].x}))));
            const int y0 = std::max(0, static_cast<int>(std::floor(std::min({clip[0].y, clip[1].y, clip[2].y}))) - 1);
            const int y1 =
                std::min(height - 1, static_cast<int>(std::ceil(std::max({clip[0].y, clip[1].y, clip[2].y}))));
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    const double px = x + 0.5;
                    const double py = y + 0.5;
                    std::array<double, 3> weights{};
                    double nearest = 1e9;
                    for (int k = 0; k < 3; ++k) {
                        const glm::dvec3& a = clip[(k + 1) % 3];
                        const glm::dvec3& b = clip[(k + 2) % 3];
                        const double edge = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
                        weights[k] = edge / area;
                        nearest = std::min(nearest, edge / std::copysign(std::hypot(b.x - a.x, b.y - a.y), area));
                    }
                    if (nearest < -kEdgeMargin) {
                        continue;
                    }
                    const std::size_t at = static_cast<std::size_t>(y) * width + x;
                    const double depth = weights[0] * clip[0].z + weights[1] * clip[1].z + weights[2] * clip[2].z;
                    if (nearest <= kEdgeMargin || std::abs(std::abs(depth) - 1) < 1e-3) {
                        doubtful[at] = true;
                        continue;
                    }
                    if (std::abs(depth) > 1) {
                        continue;
                    }
                    Rgba source = shade(t, weights, front);
                    Rgba& target = colour[at];
                    for (double& c : source) {
                        c = std::clamp(c, 0.0, 1.0);
                    }
                    const double keep = 1 - source[3];
                    for (int c = 0; c < 4; ++c) {
                        target[c] = std::round(std::clamp(source[c] + target[c] * keep, 0.0, 1.0) * 255) / 255;
                    }
                    backShown[at] = !front;
                }
            }
        }
    }
};

template <typename T>
T Interpolated(const std::vector<T>& values, const PackedMesh3d& mesh, std::size_t first,
               const std::array<double, 3>& weights) {
    T sum{};
    for (int k = 0; k < 3; ++k) {
        sum += values[mesh.indices[first + k]] * static_cast<float>(weights[k]);
    }
    return sum;
}

/// Fraction of the frame's edge band at texture point uv: 1 inside, falling to 0 at the edge over
/// 1/chamfer of the width, measured in the frame's proportions.
double Indent(const glm::dvec2& uv, double aspect, double chamfer) {
    const double across = std::min(uv.x, 1 - uv.x);
    const double down = std::min(uv.y, 1 - uv.y) / aspect;
    return std::min(1.0, std::min(across, down) * chamfer);
}

struct TurnCase {
    const char* dir;
    CurlCorner corner;
    glm::dvec3 light;  // towards the back of the sheet, before normalising
    bool framed;
    double progress;
};

TEST(PageTurn, ShadesTheSheetsFrontAndWashedOutBackAndBandsItsEdges) {
    // Frames of 480 x 270, so that the band of 1/600 of the width seen 0.02 from the start covers a
    // pixel centre. Each case lifts its own corner and so lights the back from its own side.
    constexpr int kW = 480;
    constexpr int kH = 270;
    constexpr double kAspect = static_cast<double>(kW) / kH;
    const std::vector<TurnCase> cases{
        {"fromBottomRight", CurlCorner::U1V1, {1, 0.5, -1}, false, 0.5},
        {"fromBottomLeft", CurlCorner::U0V1, {-1, 0.5, -1}, false, 0.8},
        {"fromTopRight", CurlCorner::U1V0, {1, -0.5, -1}, true, 0.45},
        {"fromTopLeft", CurlCorner::U0V0, {-1, -0.5, -1}, true, 0.6},
        // Early in the turn the band is narrower and, on a plain turn, fades with the sheet's
        // height against a lift of 0.09.
        {"fromTopLeft", CurlCorner::U0V0, {-1, -0.5, -1}, true, 0.02},
        {"fromBottomRight", CurlCorner::U1V1, {1, 0.5, -1}, false, 0.03},
    };
    const Image a = Shade(kW, kH, [](int, int, double u, double v) {
        return Rgba{0.9 - 0.6 * u, 0.2 + 0.7 * v, 0.3 + 0.5 * u * v, 0.75 + 0.25 * v};
    });
    const Image b = Shade(kW, kH, [](int, int, double u, double v) {
        return Rgba{0.2 + 0.6 * v, 0.8 - 0.5 * u, 0.4 + 0.5 * u, 0.6 + 0.4 * u};
    });
    const Ogl::PageCurl curl;
    for (const TurnCase& c : cases) {
        const double p = c.progress;
        Ogl::PageFrame frame;
        curl.Update(frame, p, static_cast<float>(kAspect), c.corner, c.framed);
        // The band is 1/300 of the width in the middle of the turn, narrowing over the first and
        // last 1/25; plain turns keep it off the background and let it fade on the sheet where
        // the sheet rises to three times the progress.
        const double rise = std::min(25 * std::min(p, 1 - p), 1.0) + 1e-6;
        const double chamfer = 300 / rise;
        const double lift = c.framed ? 10 : 3 * p;
        const glm::dvec3 light = glm::normalize(c.light);
        constexpr double kBackOpacity = 200.0 / 255;
        constexpr double kHighlight = 100.0 / 255;

        Canvas canvas(kW, kH);
        const PackedMesh3d& ground = frame.background;
        int band = 0;
        canvas.Draw(ground, frame.mvp, 0, [&](std::size_t first, const std::array<double, 3>& w, bool) {
            const glm::dvec2 uv = Interpolated(ground.uvs, ground, first, w);
            const Rgba texel = Sample(b, uv.x, uv.y);
            const double indent = Indent(uv, kAspect, chamfer * (c.framed ? 1 : 1000000));
            band += indent < 0.99 ? 1 : 0;
            return Rgba{texel[0] * texel[3] * indent, texel[1] * texel[3] * indent, texel[2] * texel[3] * indent,
                        texel[3] * indent};
        });
        const PackedMesh3d& sheet = frame.sheet;
        std::vector<glm::vec3> vertexNormals;
        std::vector<float> smooth;
        for (std::size_t k = 0; k < sheet.positions.size(); ++k) {
            vertexNormals.push_back(glm::normalize(frame.normalMatrix * sheet.normals[k]));
            smooth.push_back(static_cast<float>((lift - sheet.positions[k].z) * 3));
        }
        const Shader shadeSheet = [&](std::size_t triangle, const std::array<double, 3>& w, bool front) {
            const glm::dvec2 uv = Interpolated(sheet.uvs, sheet, triangle, w);
            const glm::dvec3 normal = glm::normalize(glm::dvec3(Interpolated(vertexNormals, sheet, triangle, w)));
            const double smoothness =
                std::clamp(static_cast<double>(Interpolated(smooth, sheet, triangle, w)), 0.0, 1.0);
            const Rgba texel = Sample(a, uv.x, uv.y);
            Rgba colour{};
            const double lit = front ? normal.z : 0.2 + 0.8 * glm::dot(normal, light);
            const double highlight = front ? 0 : kHighlight / (30 * (1 - lit) + lit) * lit;
            for (int ch = 0; ch < 3; ++ch) {
                const double base = front ? texel[ch] : texel[ch] + (0.6 - texel[ch]) * kBackOpacity;
                colour[ch] = lit * (base + highlight) * texel[3];
            }
            colour[3] = texel[3];
            const double indent = 1 - (1 - Indent(uv, kAspect, chamfer)) * smoothness;
            band += indent < 0.99 ? 1 : 0;
            for (double& ch : colour) {
                ch *= indent;
            }
            return colour;
        };
        // Front faces first, then the back faces over them, each triangle in the sheet's order.
        for (const int faces : {1, -1}) {
            canvas.Draw(sheet, frame.mvp, faces, shadeSheet);
        }

        // The output is straight colour; it is compared premultiplied, as the scratch frame holds
        // it, because where the faded band leaves a trace of alpha the straight colour is only as
        // exact as the eight bits that carried it before the division.
        const auto premultiplied = [](const std::array<double, 4>& colour) {
            return std::array<double, 4>{colour[0] * colour[3], colour[1] * colour[3], colour[2] * colour[3],
                                         colour[3]};
        };
        const Image output =
            RenderTwoInput("TransitionPageturn",
                           fmt::format(R"({{"dir": "{}", "type": "{}"}})", c.dir, c.framed ? "framed" : "plain"), a, b,
                           p)
                .Map(premultiplied);
        Image expected = output;
        int compared = 0;
        int back = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * kW + x;
                if (!canvas.doubtful[at]) {
                    Put(expected, x, y, canvas.colour[at]);
                    ++compared;
                    back += canvas.backShown[at] ? 1 : 0;
                }
            }
        }
        const std::string what = fmt::format("{} {} at {}", c.dir, c.framed ? "framed" : "plain", p);
        EXPECT_GT(compared, kW * kH * 9 / 10) << what;
        if (p > 0.1) {
            EXPECT_GT(back, kW * kH / 100) << what;  // the back of the curl shows
        }
        EXPECT_GT(band, 100) << what;  // fragments drawn inside the edge band
        // Two levels: the 8-bit scratch frame rounds after the background and after each face of
        // the sheet, and the texture is read at points interpolated in single precision.
        EXPECT_TRUE(PixelsNear(output, expected, 2)) << what;
    }
}

}  // namespace
}  // namespace Kelpin::Test
