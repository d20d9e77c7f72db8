#pragma once
// Expected pictures of transitions, worked out on the CPU from the two inputs: per-pixel mixes
// by a weight given in viewer terms (x and y as fractions of the frame, row 0 at the top), and
// pictures assembled from parts of the inputs.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "TestHost.h"

namespace Kelpin::Test {

/// The GL toolkit's mix as the shaders use it: colours weighted by their alphas, alpha mixed plainly.
inline std::array<double, 4> MixRGBA(const std::array<uint8_t, 4>& a, const std::array<uint8_t, 4>& b, double t) {
    const double weightA = a[3] / 255.0 * (1 - t);
    const double weightB = b[3] / 255.0 * t;
    std::array<double, 4> mixed{};
    for (int c = 0; c < 3; ++c) {
        const double from = a[c] / 255.0;
        const double to = b[c] / 255.0;
        mixed[c] =
            weightA + weightB > 0 ? (from * weightA + to * weightB) / (weightA + weightB) : from + (to - from) * t;
    }
    mixed[3] = (a[3] + (b[3] - a[3]) * t) / 255.0;
    return mixed;
}

/// A plain linear mix of all four channels.
inline std::array<double, 4> MixPlain(const std::array<uint8_t, 4>& a, const std::array<uint8_t, 4>& b, double t) {
    std::array<double, 4> mixed{};
    for (int c = 0; c < 4; ++c) {
        mixed[c] = (a[c] + (b[c] - a[c]) * t) / 255.0;
    }
    return mixed;
}

using Mixer = std::array<double, 4> (*)(const std::array<uint8_t, 4>&, const std::array<uint8_t, 4>&, double);

/// Each pixel of `a` mixed with the same pixel of `b` by weightOfB(x, y), x and y the pixel centre
/// as fractions of the width and height.
inline Image MixedBy(const Image& a, const Image& b, const std::function<double(double x, double y)>& weightOfB,
                     Mixer mixer = &MixRGBA) {
    Image result = a;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const double weight = weightOfB((x + 0.5) / a.width, (y + 0.5) / a.height);
            const auto mixed = mixer(a.At(x, y), b.At(x, y), weight);
            for (int c = 0; c < 4; ++c) {
                result.rgba[static_cast<std::size_t>(y * a.width + x) * 4 + c] = ToByte(mixed[c]);
            }
        }
    }
    return result;
}

/// Each pixel computed from its position by `pixel`.
inline Image Assembled(int width, int height, const std::function<std::array<uint8_t, 4>(int x, int y)>& pixel) {
    Image result{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto value = pixel(x, y);
            for (int c = 0; c < 4; ++c) {
                result.rgba[static_cast<std::size_t>(y * width + x) * 4 + c] = value[c];
            }
        }
    }
    return result;
}

/// The Gaussian blur effect on a picture for a width of `width` texels: taps two texels apart,
/// across then down, rounded to 8 bits in between; alpha is the centre's.
inline Image GaussianBlurred(const Image& image, double width) {
    const double deviation = std::max(width, 0.34);
    const int size = static_cast<int>(3 * deviation);
    const double sigma = -0.5 / (deviation * deviation);
    double sum = 1;
    for (int i = 1; i <= size; ++i) {
        sum += 2 * std::exp(sigma * i * i);
    }
    const auto pass = [&](const Image& source, int dx, int dy) {
        return Assembled(source.width, source.height, [&](int x, int y) {
            const auto centre = source.At(x, y);
            std::array<double, 3> colour{double(centre[0]), double(centre[1]), double(centre[2])};
            for (int i = 1; i <= size; ++i) {
                const double weight = std::exp(sigma * i * i);
                for (const int sign : {-1, 1}) {
                    const auto tap = source.At(std::clamp(x + sign * 2 * i * dx, 0, source.width - 1),
                                               std::clamp(y + sign * 2 * i * dy, 0, source.height - 1));
                    for (int c = 0; c < 3; ++c) {
                        colour[c] += tap[c] * weight;
                    }
                }
            }
            return std::array<uint8_t, 4>{ToByte(colour[0] / sum / 255), ToByte(colour[1] / sum / 255),
                                          ToByte(colour[2] / sum / 255), centre[3]};
        });
    };
    return pass(pass(image, 1, 0), 0, 1);
}

}  // namespace Kelpin::Test
