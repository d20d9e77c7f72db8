#pragma once
// The blur of a kernel that is nearly flat out to sharp ends, such as the Gaussian blur's fast rule
// (a Gaussian cut at half a deviation), worked out from running sums of each parity plane: its cost
// does not grow with its reach. The fit of the kernel is plain maths (any thread); the blur runs on
// the OpenGL thread.

#include <array>
#include <vector>

#include "framework/GaussianBlur.h"

namespace Kelpin::Ogl {

/// The weights exp(sigma i^2), |i| <= size, as c0 + c1 i^2 fitted by least squares and scaled so
/// that they sum to one over the kernel.
struct FlatKernelFit {
    double constant;
    double square;
};

FlatKernelFit FitFlatKernel(const GaussianKernel& kernel);

/// Whether a kernel is summed this way: one reaching far enough to gain from it, on a frame of 8-bit
/// channels (whose levels the running sums hold exactly as integers).
bool UsesRunningSums(const GaussianKernel& kernel, const Frame& frame);

/// The integer textures of the running sums, kept for the next frame of the same size.
class RunningSumBlur {
public:
    /// Blurs the colour of `source` into `target` through `between` (both of `source`'s size and
    /// format, `between` rounded to 8 bits as a tap-by-tap sum keeps it), across and then down, with
    /// taps two texels apart; alpha is the centre's.
    void Run(const FramePtr& source, const FramePtr& between, const Frame& target, const GaussianKernel& kernel,
             const ShaderStorage& storage);

    /// Lets go of the textures.
    void Release();

private:
    struct AxisTextures {
        // The sums of the blocks of each level, and the running sums before each block of the levels
        // above the first; at the first level, one texture for each moment.
        std::vector<TexturePtr> sums;
        std::vector<TexturePtr> before;
        std::array<TexturePtr, 3> firstBefore;
    };

    void RunAxis(const FramePtr& source, const Texture& target, BlurAxis axis, const GaussianKernel& kernel,
                 AxisTextures& textures, const ShaderStorage& storage);

    AxisTextures across_;
    AxisTextures down_;
};

}  // namespace Kelpin::Ogl
