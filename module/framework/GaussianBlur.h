#pragma once
// The separable Gaussian blur that the blur effect and the background fills share: its kernel
// (plain maths, any thread) and one pass of it along one direction (OpenGL thread).

#include "framework/Pass.h"

namespace Kelpin::Ogl {

/// `size` taps each side of the centre with weights exp(sigma i^2), and the normalisation of
/// their sum with the centre's weight 1.
struct GaussianKernel {
    int size;
    float sigma;
    float norm;
};

/// The least deviation, in texels, of the blurs whose deviation follows the frame's size.
constexpr float kMinimumGaussianDeviation = 0.34F;

/// The kernel of `size` taps each side for a deviation of `deviation` taps.
GaussianKernel MakeGaussianKernel(int size, float deviation);

/// Which channels a pass blurs; otherwise alpha stays the centre's.
enum class BlurredChannels { Colour, ColourAndAlpha };

/// The direction of a pass: along the rows or along the columns.
enum class BlurAxis { Across, Down };

/// A pass of `kernel` along `axis` with taps `spacing` apart in texture units; the caller binds
/// `tex` and draws.
Pass GaussianPass(const ShaderStorage& storage, const GaussianKernel& kernel, BlurAxis axis, float spacing,
                  BlurredChannels channels);

}  // namespace Kelpin::Ogl
