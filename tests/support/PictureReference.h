#pragma once
// Pictures read on the CPU the way the GL reads a linearly filtered texture, the toolkit's mix of
// two colours, and pictures made to order, for working out the pixels that effects and
// transitions should give.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "ColorReference.h"
#include "TestHost.h"

namespace Kelpin::Test {

/// A pixel's bytes as values in 0..1.
inline Rgba ToUnit(const std::array<uint8_t, 4>& pixel) {
    return {pixel[0] / 255.0, pixel[1] / 255.0, pixel[2] / 255.0, pixel[3] / 255.0};
}

/// The pixel at (x, y) in 0..1.
inline Rgba Texel(const Image& image, int x, int y) {
    return ToUnit(image.At(x, y));
}

/// Writes `color`, in 0..1, to the pixel at (x, y).
inline void Put(Image& image, int x, int y, const Rgba& color) {
    for (std::size_t c = 0; c < 4; ++c) {
        image.rgba[static_cast<std::size_t>(y * image.width + x) * 4 + c] = ToByte(color[c]);
    }
}

enum class Wrap { Clamp, Repeat, Mirror };

inline int WrapIndex(int index, int size, Wrap wrap) {
    switch (wrap) {
        case Wrap::Clamp:
            return std::clamp(index, 0, size - 1);
        case Wrap::Repeat:
            return ((index % size) + size) % size;
        case Wrap::Mirror: {
            const int period = ((index % (2 * size)) + 2 * size) % (2 * size);
            return period < size ? period : 2 * size - 1 - period;
        }
    }
    return index;
}

/// Bilinear filtering between texel centres at texture coordinate (u, v), v 0 at row 0; texels
/// outside the picture are found by `wrap`.
inline Rgba Sample(const Image& image, double u, double v, Wrap wrap = Wrap::Clamp) {
    const double x = u * image.width - 0.5;
    const double y = v * image.height - 0.5;
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0;
    const double fy = y - y0;
    Rgba result{};
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            const double weight = (dx == 0 ? 1 - fx : fx) * (dy == 0 ? 1 - fy : fy);
            const Rgba texel =
                Texel(image, WrapIndex(x0 + dx, image.width, wrap), WrapIndex(y0 + dy, image.height, wrap));
            for (int c = 0; c < 4; ++c) {
                result[c] += weight * texel[c];
            }
        }
    }
    return result;
}

/// A texture coordinate folded back into 0..1 the way mirrored repetition folds it.
inline double Mirrored(double t) {
    const double period = t - 2 * std::floor(t / 2);
    return period <= 1 ? period : 2 - period;
}

/// kelpin_mixRGBA_: each colour weighted by its alpha (taken within 0..1), so that a transparent
/// pixel lends no colour; alpha is mixed plainly.
inline Rgba MixRgba(const Rgba& a, const Rgba& b, double t) {
    const double weightA = std::clamp(a[3], 0.0, 1.0) * (1 - t);
    const double weightB = std::clamp(b[3], 0.0, 1.0) * t;
    const double weight = weightA + weightB;
    Rgba result{};
    for (int c = 0; c < 3; ++c) {
        result[c] = weight > 0 ? (a[c] * weightA + b[c] * weightB) / weight : a[c] + (b[c] - a[c]) * t;
    }
    result[3] = a[3] + (b[3] - a[3]) * t;
    return result;
}

/// The picture whose pixel (x, y) is `shade` at the pixel's centre in texture coordinates.
inline Image Shade(int width, int height, const std::function<Rgba(int x, int y, double u, double v)>& shade) {
    Image image{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Put(image, x, y, shade(x, y, (x + 0.5) / width, (y + 0.5) / height));
        }
    }
    return image;
}

/// The picture whose pixel (x, y) is `pixel(x, y)`.
inline Image Generate(int width, int height, const std::function<Rgba(int x, int y)>& pixel) {
    return Shade(width, height, [&](int x, int y, double, double) { return pixel(x, y); });
}

/// A picture of one colour.
inline Image Solid(int width, int height, const std::array<uint8_t, 4>& color) {
    Image image{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        image.rgba.insert(image.rgba.end(), color.begin(), color.end());
    }
    return image;
}

/// a x (1 - t) + b x t in every channel of every pixel, the two pictures the same size.
inline Image MixPictures(const Image& a, const Image& b, double t) {
    Image result = a;
    for (std::size_t i = 0; i < result.rgba.size(); ++i) {
        result.rgba[i] = ToByte((a.rgba[i] * (1 - t) + b.rgba[i] * t) / 255.0);
    }
    return result;
}

}  // namespace Kelpin::Test
