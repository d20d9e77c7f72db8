#pragma once
// A separable Gaussian blur in two passes, horizontal into a frame of its cache, then vertical
// into the output. Composites hold one and call CreateCache and Processing themselves.

#include <string>
#include <string_view>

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

    /// The across pass of a blur summed tap by tap, for a composite that draws the down pass
    /// itself: `frame` is the cache's frame, `kernel` and `spacing` (in texture units) the down
    /// pass's. Fails for a radius that the blur reduces.
    struct AcrossPass {
        FramePtr frame;
        GaussianKernel kernel;
        float spacing;
    };
    AcrossPass BlurAcross(DataVideoPtr& src, const ShaderStorage& storage, OglCache* cache);

    /// Whether the blur, with its settings now, reduces no level of a frame of that size, so that
    /// BlurAcross serves it (summing the fast rule tap by tap even where it has running sums).
    bool SumsTapByTap(const Conf::FrameInfo& info) const;

private:
    /// The cache's frame between the passes, given `rgba`'s size; the reduction's levels let go.
    static FramePtr Between(const FramePtr& rgba, OglCache& cache);
    static AcrossPass SumAcross(const FramePtr& rgba, const GaussianKernel& kernel, OglCache& cache,
                                const ShaderStorage& storage);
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

/// A dense Gaussian with taps two texels apart along one axis of a frame, worked out over levels
/// of reduction along that axis only, for draws that read the blurred frame between texels. The
/// textures are kept for the next frame of that size. OpenGL thread.
class AxisReduction {
public:
    /// Reduces `frame` (all four channels) along `axis` by the levels and Gaussian of `coarse`,
    /// which has at least one level.
    void Run(const Frame& frame, BlurAxis axis, const CoarseGaussian& coarse, const ShaderStorage& storage);

    /// Binds what SampleText reads: the coarse level as `sampler` and its layout.
    Pass& Bind(Pass& pass, std::string_view sampler) const;

    /// GLSL: `vec4 blurredAt(int k, int other)`, the blurred frame at texel k along the axis and
    /// texel `other` across it, from the sampler `coarse`.
    static std::string SampleText(BlurAxis axis);

private:
    TexturePtr first_;
    TexturePtr second_;
    TexturePtr coarse_;
    int block_ = 0;
    float inverseSpacing_ = 1;
};

}  // namespace Kelpin::Ogl
