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

/// The kernel for a frame whose longer side is `longerSide` pixels, its taps two texels apart.
GaussianKernel MakeBlurKernel(float longerSide, double radius, bool fast);

}  // namespace Kelpin::Ogl
