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

/// The two passes at the pixels of `columns` x `rows` only, the rest of the result left as the input:
/// a model of the whole kernel at real sizes that costs a few columns of the first pass.
inline Image BlurAt(const Image& image, double radius, bool fast, const std::vector<int>& columns,
                    const std::vector<int>& rows) {
    const Kernel kernel = MakeKernel(image, radius, fast);
    const int taps = static_cast<int>(kernel.weights.size());
    // The first pass at every row of each column, rounded to 8 bits as the intermediate frame keeps it.
    std::vector<std::array<double, 3>> across(columns.size() * static_cast<std::size_t>(image.height));
    for (std::size_t column = 0; column < columns.size(); ++column) {
        for (int y = 0; y < image.height; ++y) {
            std::array<double, 3> sum{};
            for (int i = 1 - taps; i < taps; ++i) {
                const auto texel = image.At(std::clamp(columns[column] + 2 * i, 0, image.width - 1), y);
                const double weight = kernel.weights[static_cast<std::size_t>(std::abs(i))];
                for (std::size_t c = 0; c < 3; ++c) {
                    sum[c] += weight * texel[c];
                }
            }
            for (std::size_t c = 0; c < 3; ++c) {
                across[column * static_cast<std::size_t>(image.height) + static_cast<std::size_t>(y)][c] =
                    ToByte(sum[c] * kernel.norm / 255.0);
            }
        }
    }
    Image result = image;
    for (std::size_t column = 0; column < columns.size(); ++column) {
        for (const int y : rows) {
            std::array<double, 3> sum{};
            for (int i = 1 - taps; i < taps; ++i) {
                const auto row = static_cast<std::size_t>(std::clamp(y + 2 * i, 0, image.height - 1));
                const double weight = kernel.weights[static_cast<std::size_t>(std::abs(i))];
                for (std::size_t c = 0; c < 3; ++c) {
                    sum[c] += weight * across[column * static_cast<std::size_t>(image.height) + row][c];
                }
            }
            for (std::size_t c = 0; c < 3; ++c) {
                result.rgba[static_cast<std::size_t>(y * image.width + columns[column]) * 4 + c] =
                    ToByte(sum[c] * kernel.norm / 255.0);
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
