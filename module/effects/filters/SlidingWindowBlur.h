#pragma once
// The blur of a kernel that is nearly flat out to sharp ends, such as the Gaussian blur's fast rule
// (a Gaussian cut at half a deviation), for kernels of a few to a few thousand taps a side on frames of
// 8-bit channels: each fragment works out several consecutive samples of one parity plane by
// sliding the window's sums along it, so that after the first each costs two reads. OpenGL thread.

#include <vector>

#include "effects/filters/RunningSumBlur.h"
#include "framework/GaussianBlur.h"

namespace Kelpin::Ogl {

/// Whether a kernel is summed this way on `frame`: one of 6 to 2000 taps a side, on a frame of
/// 8-bit channels.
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
    // The targets of the passes across and down, each the layers of one array texture.
    TexturePtr across_;
    TexturePtr down_;
    // The sums of the levels, offsets and offsets squared of each block of samples, for wide kernels.
    std::vector<TexturePtr> acrossBlocks_;
    std::vector<TexturePtr> downBlocks_;
    // The same of each run of blocks, for the widest kernels.
    std::vector<TexturePtr> acrossRuns_;
    std::vector<TexturePtr> downRuns_;
};

}  // namespace Kelpin::Ogl
