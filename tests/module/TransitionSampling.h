#pragma once
// Pictures sampled the way a linearly filtered texture clamped to its edge is, for transitions
// that move or bend their pictures: expected values worked out on the CPU.

#include <functional>

#include "PictureReference.h"
#include "TestHost.h"

namespace Kelpin::Test {

/// A picture of w x h whose pixels are computed from their centres' texture coordinates.
inline Image Computed(int width, int height, const std::function<Rgba(double u, double v)>& pixel) {
    return Shade(width, height, [&](int, int, double u, double v) { return pixel(u, v); });
}

}  // namespace Kelpin::Test
