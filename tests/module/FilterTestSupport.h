#pragma once
// Shared by the tests of the detail filters: a picture of unrelated values, and pixels read with
// the edges repeated.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "LookTestSupport.h"
#include "PictureReference.h"
#include "TestHost.h"

namespace Kelpin::Test {

/// Unrelated values in every pixel and channel, translucent in places: extremes, gradients and
/// variances then differ from pixel to pixel.
inline Image Speckle(int width, int height, uint32_t seed = 1) {
    Image image{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    uint32_t state = seed * 2654435761U + 12345U;
    for (auto& byte : image.rgba) {
        state = state * 1664525U + 1013904223U;
        byte = static_cast<uint8_t>(state >> 24);
    }
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
        image.rgba[i] = static_cast<uint8_t>(80 + image.rgba[i] % 176);
    }
    return image;
}

inline Rgba TexelClamped(const Image& image, int x, int y) {
    return Texel(image, std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
}

}  // namespace Kelpin::Test
