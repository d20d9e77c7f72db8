#pragma once
// Expected pictures of transitions, worked out on the CPU from the two inputs: per-pixel mixes
// by a weight given in viewer terms (x and y as fractions of the frame, row 0 at the top), and
// pictures assembled from parts of the inputs.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "BlurTestSupport.h"
#include "PictureReference.h"
#include "TestHost.h"

namespace Kelpin::Test {

/// The GL toolkit's mix of two pixels' bytes.
inline Rgba MixRgba(const std::array<uint8_t, 4>& a, const std::array<uint8_t, 4>& b, double t) {
    return MixRgba(ToUnit(a), ToUnit(b), t);
}

/// A plain linear mix of all four channels.
inline Rgba MixPlain(const std::array<uint8_t, 4>& a, const std::array<uint8_t, 4>& b, double t) {
    Rgba mixed{};
    for (int c = 0; c < 4; ++c) {
        mixed[c] = (a[c] + (b[c] - a[c]) * t) / 255.0;
    }
    return mixed;
}

using Mixer = Rgba (*)(const std::array<uint8_t, 4>&, const std::array<uint8_t, 4>&, double);

/// Each pixel of `a` mixed with the same pixel of `b` by weightOfB(x, y), x and y the pixel centre
/// as fractions of the width and height.
inline Image MixedBy(const Image& a, const Image& b, const std::function<double(double x, double y)>& weightOfB,
                     Mixer mixer = &MixRgba) {
    Image result = a;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const double weight = weightOfB((x + 0.5) / a.width, (y + 0.5) / a.height);
            Put(result, x, y, mixer(a.At(x, y), b.At(x, y), weight));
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
    const Kernel kernel = GaussianKernel(std::max(width, 0.34), false);
    return BlurPass(BlurPass(image, kernel, true), kernel, false);
}

}  // namespace Kelpin::Test
