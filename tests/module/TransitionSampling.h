#pragma once
// Pictures sampled the way a linearly filtered texture clamped to its edge is, for transitions
// that move or bend their pictures: expected values worked out on the CPU.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "TestHost.h"

namespace Kelpin::Test {

using Color = std::array<double, 4>;

/// The picture at texture coordinate (u, v), bilinear between texel centres, clamped to the edge.
inline Color SampleLinear(const Image& image, double u, double v) {
    const double x = u * image.width - 0.5;
    const double y = v * image.height - 0.5;
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0;
    const double fy = y - y0;
    const auto texel = [&](int tx, int ty) {
        return image.At(std::clamp(tx, 0, image.width - 1), std::clamp(ty, 0, image.height - 1));
    };
    Color color{};
    for (int c = 0; c < 4; ++c) {
        const double top = texel(x0, y0)[c] * (1 - fx) + texel(x0 + 1, y0)[c] * fx;
        const double bottom = texel(x0, y0 + 1)[c] * (1 - fx) + texel(x0 + 1, y0 + 1)[c] * fx;
        color[c] = (top * (1 - fy) + bottom * fy) / 255;
    }
    return color;
}

/// The GL toolkit's mix of two colours in 0..1: colours weighted by their alphas.
inline Color MixColors(const Color& a, const Color& b, double t) {
    const double weightA = std::clamp(a[3], 0.0, 1.0) * (1 - t);
    const double weightB = std::clamp(b[3], 0.0, 1.0) * t;
    Color mixed{};
    for (int c = 0; c < 3; ++c) {
        mixed[c] =
            weightA + weightB > 0 ? (a[c] * weightA + b[c] * weightB) / (weightA + weightB) : a[c] + (b[c] - a[c]) * t;
    }
    mixed[3] = a[3] + (b[3] - a[3]) * t;
    return mixed;
}

/// A picture of w x h whose pixels are computed from their centres' texture coordinates.
inline Image Computed(int width, int height, const std::function<Color(double u, double v)>& pixel) {
    Image result{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Color color = pixel((x + 0.5) / width, (y + 0.5) / height);
            for (int c = 0; c < 4; ++c) {
                result.rgba[static_cast<std::size_t>(y * width + x) * 4 + c] = ToByte(color[c]);
            }
        }
    }
    return result;
}

}  // namespace Kelpin::Test
