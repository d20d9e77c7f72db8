#pragma once
// The blur of a kernel that is nearly flat out to sharp ends, such as the Gaussian blur's fast rule
// (a Gaussian cut at half a deviation), for kernels of a few to a few thousand taps a side on frames of
// 8-bit channels: each fragment works out a whole line of one parity plane by sliding the window's
// sums along it, so that each sample costs two reads whatever the reach. OpenGL thread.

#include "effects/filters/RunningSumBlur.h"
#include "framework/GaussianBlur.h"

namespace Kelpin::Ogl {

/// Whether a kernel is summed this way on `frame`: one of 6 to 2000 taps a side, on a frame of
/// 8-bit channels and of at most 16384 rows.
bool UsesSlidingWindows(const GaussianKernel& kernel, const Frame& frame);

/// The textures between the passes, kept for the next frame of the same size.
class SlidingWindowBlur {
public:
    /// Blurs the colour of `source` into `target` (of `source`'s size), across and then down, with
    /// taps two texels apart, rounded to 8 bits between the passes as a tap-by-tap sum through an
    /// 8-bit frame is; alpha is the source's.
    void Run(const FramePtr& source, const Frame& target, const GaussianKernel& kernel, const ShaderStorage& storage);

    /// Lets go of the textures.
    void Release();

private:
    // The passes' lines, across and then down, packed four pixels a texel.
    TexturePtr across_;
    TexturePtr down_;
    // The target that the passes draw their lines' fragments into; they write only the images.
    TexturePtr lanes_;
};

}  // namespace Kelpin::Ogl
