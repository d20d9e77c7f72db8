#pragma once
// Shared by the tests of the stylised looks: rendering a sequence of frames through one effect, and
// sampling a picture on the CPU the way the GL samples a texture.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "TestHost.h"
#include "foundation/Property.h"

namespace Kelpin::Test {

using Rgba = std::array<double, 4>;

/// One frame through a running effect, stamped at `timeStamp` with `duration` (microseconds).
inline Image RenderFrame(Proc::IOneInputEffectVideo& effect, const Image& input, int64_t timeStamp = 0,
                         int64_t duration = 40000, bool dropAlpha = false) {
    Ogl::DataVideoPtr uploaded = Upload(input, dropAlpha);
    uploaded->SetTimeStamp(timeStamp);
    uploaded->SetDuration(duration);
    boost::intrusive_ptr<Proc::IDataVideo> data = uploaded;
    effect.Process(data);
    return Download(data);
}

inline Rgba Texel(const Image& image, int x, int y) {
    const auto texel = image.At(x, y);
    return {texel[0] / 255.0, texel[1] / 255.0, texel[2] / 255.0, texel[3] / 255.0};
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

/// Bilinear filtering at texture coordinate (u, v), v 0 at row 0.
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

/// The picture whose pixel (x, y) is `shade` at the pixel's centre in texture coordinates.
inline Image Shade(int width, int height, const std::function<Rgba(int x, int y, double u, double v)>& shade) {
    Image image{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba color = shade(x, y, (x + 0.5) / width, (y + 0.5) / height);
            for (int c = 0; c < 4; ++c) {
                image.rgba[static_cast<std::size_t>(y * width + x) * 4 + c] = ToByte(color[c]);
            }
        }
    }
    return image;
}

/// kelpin_mixRGBA_: colours weighted by their alphas.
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

inline double Luma(const Rgba& color) {
    return 0.2126 * color[0] + 0.7152 * color[1] + 0.0722 * color[2];
}

inline double Fract(double value) {
    return value - std::floor(value);
}

}  // namespace Kelpin::Test
