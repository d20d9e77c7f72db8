#include "transitions/brush/BrushStrokes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <glm/vec2.hpp>

namespace Kelpin::Ogl {
namespace {

// The integer hash behind the noise; it works modulo 2^32 on purpose.
constexpr uint32_t kHashA = 15731;
constexpr uint32_t kHashB = 789221;
constexpr uint32_t kHashC = 1376312589;
constexpr uint32_t kLow31Bits = 0x7fffffffU;
constexpr double kOneOver2To30 = 9.313225746154785e-10;

// The stroke ends are ragged by up to this many pixels times the noise, and neighbouring strokes
// draw their noise this far apart; a column's noise moves by one over this many columns.
constexpr double kRaggedEndPixels = 20.0;
constexpr double kStrokeNoiseSpacing = 1000.0;
constexpr double kColumnsPerNoiseStep = 20.0;
constexpr int kNoiseOctaves = 8;
constexpr double kNoisePersistence = 0.5;

double Noise(uint32_t k) {
    const uint32_t mixed = (k << 13U) ^ k;
    const uint32_t hashed = (mixed * (mixed * mixed * kHashA + kHashB) + kHashC) & kLow31Bits;
    return 1.0 - hashed * kOneOver2To30;
}

double SmoothNoise(double x) {
    const double whole = std::trunc(x);
    const double f = x - whole;
    // The hash takes the integer part modulo 2^32, as it would any other integer.
    const auto i = static_cast<uint32_t>(static_cast<int64_t>(whole));
    const double from = Noise(i);
    const double to = Noise(i + 1);
    return from + (to - from) * (f * f * f * (f * (f * 6.0 - 15.0) + 10.0));
}

struct Stroke {
    glm::vec2 lower;
    glm::vec2 upper;
    double lengthBefore;
};

}  // namespace

double FractalValueNoise(double x, int octaves, double persistence) {
    double sum = 0;
    double frequency = 1;
    double weight = 1;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += SmoothNoise(x * frequency) * weight;
        frequency *= 2;
        weight *= persistence;
    }
    return sum;
}

BrushLayout LayOutBrush(uint32_t width, uint32_t height, double angle, uint32_t strokes, double margin,
                        double roughness) {
    BrushLayout layout;
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    layout.columns = static_cast<uint32_t>(std::ceil(std::sqrt(w * w + h * h)));
    const float co = std::cos(static_cast<float>(angle));
    const float si = std::sin(static_cast<float>(angle));
    // glm is column-major: the first column is the image of (1, 0).
    layout.rotation = glm::mat2(w * co, -w * si, h * si, h * co);
    const auto rotated = [&](double u, double v) {
        return layout.rotation * glm::vec2(static_cast<float>(u), static_cast<float>(v));
    };

    // Column 0 lies at the frame's leftmost rotated point, whatever the angle.
    float frameLeft = std::numeric_limits<float>::max();
    for (const glm::vec2& corner : {rotated(0, 0), rotated(1, 0), rotated(1, 1), rotated(0, 1)}) {
        frameLeft = std::min(frameLeft, corner.x);
    }
    layout.offset = -frameLeft;

    const double low = margin;
    const double high = 1.0 - margin;
    const std::array<glm::vec2, 4> quad{rotated(low, low), rotated(high, low), rotated(high, high), rotated(low, high)};
    // The strokes run across the brushed quad from its leftmost to its rightmost corner, which
    // for angles beyond a quarter turn are other corners than for upright strokes.
    float left = quad[0].x;
    float right = quad[0].x;
    for (const glm::vec2& corner : quad) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
    }

    const uint32_t count = std::clamp(strokes, 1U, kMostStrokes);
    std::vector<Stroke> path;
    path.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const float x = left + static_cast<float>((i + 0.5) / count) * (right - left);
        std::array<glm::vec2, 2> cut{};
        int cuts = 0;
        for (std::size_t e = 0; e < quad.size(); ++e) {
            const glm::vec2& from = quad[e];
            const glm::vec2& to = quad[(e + 1) % quad.size()];
            const float p = from.x - x;
            const float q = to.x - x;
            if ((p > 0) != (q > 0)) {
                if (cuts < 2) {
                    cut[cuts] = from + (p / (p - q)) * (to - from);
                }
                ++cuts;
            }
        }
        if (cuts != 2) {
            continue;
        }
        if (cut[1].y < cut[0].y) {
            std::swap(cut[0], cut[1]);
        }
        path.push_back({cut[0], cut[1], layout.totalLength});
        layout.totalLength += cut[1].y - cut[0].y;
    }

    const uint32_t n = layout.columns;
    layout.table.assign(static_cast<std::size_t>(n) * kBrushRows, 0.0F);
    const auto at = [&](BrushRow row, uint32_t column) -> float& {
        return layout.table[static_cast<std::size_t>(row) * n + column];
    };
    for (uint32_t k = 0; k < n; ++k) {
        const float x = static_cast<float>(k) - layout.offset;
        if (x <= left || x >= right || path.empty()) {
            at(kStrokeLower, k) = -1.0F;
            at(kStrokeUpper, k) = -1.0F;
            continue;
        }
        const auto picked = static_cast<uint32_t>((x - left) * static_cast<float>(count) / (right - left));
        const uint32_t s = std::min(picked, static_cast<uint32_t>(path.size() - 1));
        const Stroke& stroke = path[s];
        const double z =
            FractalValueNoise(s * kStrokeNoiseSpacing + k / kColumnsPerNoiseStep, kNoiseOctaves, kNoisePersistence);
        const double lower = stroke.lower.y + kRaggedEndPixels * z;
        const double upper = stroke.upper.y + kRaggedEndPixels * z;
        at(kStrokeLower, k) = static_cast<float>(lower);
        at(kStrokeUpper, k) = static_cast<float>(upper);
        // The brush goes up the even strokes from their lower end and down the odd ones from their
        // upper end, one unit of path a pixel.
        if (s % 2 == 0) {
            at(kPathStart, k) = static_cast<float>(stroke.lengthBefore - lower);
            at(kPathSign, k) = 1.0F;
        } else {
            at(kPathStart, k) = static_cast<float>(upper + stroke.lengthBefore);
            at(kPathSign, k) = -1.0F;
        }
        at(kPaintDensity, k) = static_cast<float>((1 - roughness) + roughness * ((z * 0.5 + 1.0) * 0.5));
    }
    return layout;
}

}  // namespace Kelpin::Ogl
