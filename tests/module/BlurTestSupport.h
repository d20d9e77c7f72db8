#pragma once
// The Gaussian blur's two passes worked out on the CPU, for the blur and the effects built on it.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "TestHost.h"

namespace Kelpin::Test {

struct Kernel {
    std::vector<double> weights;  // tap i at index i, the centre at 0
    double norm;
};

/// Taps two texels apart for a deviation of `deviation` texels: up to three deviations on each side
/// of the centre, or in the fast mode half as many with weights three times as wide.
inline Kernel GaussianKernel(double deviation, bool fast) {
    const int size = static_cast<int>(fast ? 1.5 * deviation : 3 * deviation);
    const double width = fast ? 3 * deviation : deviation;
    Kernel kernel{{1}, 1};
    double sum = 1;
    for (int i = 1; i <= size; ++i) {
        kernel.weights.push_back(std::exp(-0.5 * i * i / (width * width)));
        sum += 2 * kernel.weights.back();
    }
    kernel.norm = 1 / sum;
    return kernel;
}

/// The blur effect's kernel: a radius is a fraction of the longer side, three deviations wide.
inline Kernel MakeKernel(const Image& image, double radius, bool fast) {
    const double longer = std::max(image.width, image.height);
    return GaussianKernel(std::max(longer * radius / 3, 0.34), fast);
}

/// One pass along x or y, rounded to 8 bits; alpha is the centre's.
inline Image BlurPass(const Image& image, const Kernel& kernel, bool alongX) {
    Image result = image;
    const int taps = static_cast<int>(kernel.weights.size());
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            std::array<double, 3> sum{};
            for (int i = 1 - taps; i < taps; ++i) {
                const int sx = alongX ? std::clamp(x + 2 * i, 0, image.width - 1) : x;
                const int sy = alongX ? y : std::clamp(y + 2 * i, 0, image.height - 1);
                const auto texel = image.At(sx, sy);
                for (std::size_t c = 0; c < 3; ++c) {
                    sum[c] += kernel.weights[static_cast<std::size_t>(std::abs(i))] * texel[c] / 255.0;
                }
            }
            for (std::size_t c = 0; c < 3; ++c) {
                result.rgba[static_cast<std::size_t>(y * image.width + x) * 4 + c] = ToByte(sum[c] * kernel.norm);
            }
        }
    }
    return result;
}

inline Image Blur(const Image& image, double radius, bool fast) {
    const Kernel kernel = MakeKernel(image, radius, fast);
    return BlurPass(BlurPass(image, kernel, true), kernel, false);
}

}  // namespace Kelpin::Test
