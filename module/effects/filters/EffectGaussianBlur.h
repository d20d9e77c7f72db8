#pragma once
// A separable Gaussian blur in two passes, horizontal into a frame of its cache, then vertical
// into the output. Composites hold one and call CreateCache and Processing themselves.

#include "framework/EffectAlgorithm.h"
#include "framework/GaussianBlur.h"
#include "settings/filters/BlurSettings.h"

namespace Kelpin::Ogl {

class EffectGaussianBlur final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectBlurGaussian> {
public:
    KELPIN_ALGORITHM_NAME("EffectGaussianBlur")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;
};

/// The deviation of the normal rule, in taps, for a frame whose longer side is `longerSide` pixels.
float BlurDeviation(float longerSide, double radius);

/// The kernel for a frame whose longer side is `longerSide` pixels, its taps two texels apart.
GaussianKernel MakeBlurKernel(float longerSide, double radius, bool fast);

/// The levels of reduction that a dense Gaussian of `deviation` samples is worked out at: 0 when it
/// is summed tap by tap.
int PyramidLevels(float deviation);

/// The Gaussian summed at the coarsest level, in that level's samples: `reach` taps each side with
/// weights exp(exponent i^2), the last one's by `lastShare`, normalised by `norm`.
struct CoarseGaussian {
    int levels;
    int reach;
    float exponent;
    float lastShare;
    float norm;
};

/// For a dense kernel of `size` taps each side and a deviation of `deviation` taps.
CoarseGaussian MakeCoarseGaussian(int size, float deviation);

}  // namespace Kelpin::Ogl
