#pragma once
// Transitions that play effects of their own kind on their pictures: the inner algorithms are
// members, given their settings and called from inside this transition's Processing, on the
// OpenGL thread. Settings arrive on the application's threads.

#include <memory>

#include "effects/compositing/AlphaEffects.h"
#include "effects/filters/EffectGaussianBlur.h"
#include "framework/EffectAlgorithm.h"
#include "settings/transitions/CompositeTransitionSettings.h"

namespace Kelpin::Ogl {

/// A cross-fade with the outgoing picture blurring away, the incoming one coming into focus, or
/// both. Its cache is the inner blur's.
class TransitionBlur final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionBlur> {
public:
    KELPIN_ALGORITHM_NAME("TransitionBlur")
    OglCache* CreateCache() override { return blur_.CreateCache(); }
    KELPIN_TWO_INPUT_PROCESSING;

private:
    /// Draws `picture`'s share of the mix of `first` and `second` at `weight` into `dst`, blurred
    /// by `blurAmount` when that is not negative; `withOther` adds the other picture's share, sharp.
    void DrawShare(FramePtr& dst, DataVideoPtr& picture, double blurAmount, bool isFirst, bool withOther,
                   const DataVideoPtr& first, const DataVideoPtr& second, double weight, const ShaderStorage& storage,
                   OglCache* cache);

    EffectGaussianBlur blur_;
};

/// The outgoing picture fades out through the alpha envelope, then the incoming one fades in.
class TransitionFadeInFadeOut final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionFadeInFadeOut> {
public:
    KELPIN_ALGORITHM_NAME("TransitionFadeInFadeOut")
    KELPIN_TWO_INPUT_PROCESSING;

private:
    EffectAlphaEnvelope envelope_;
};

/// A digital fault between the pictures. The stream swap runs two compressed-stream glitches, the
/// tape roll a worn-tape look; the inner effects follow the type and are shared with a frame that
/// is rendering while new settings arrive.
class TransitionGlitch final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionGlitch> {
public:
    TransitionGlitch();
    KELPIN_ALGORITHM_NAME("TransitionGlitch")
    void SetSettings(const Proc::Settings& settings) override;
    OglCache* CreateCache() override;
    KELPIN_TWO_INPUT_PROCESSING;

private:
    struct Inner {
        std::shared_ptr<IOneInputEffectAlgorithm> first;
        std::shared_ptr<IOneInputEffectAlgorithm> second;
    };
    static Inner MakeInner(Proc::SettingsTransitionGlitch::Type type);

    Inner inner_;
};

/// The weight of the glitched streams' settings at progress p: the stream-swap's inner glitch
/// flags and intensity.
struct StreamGlitch {
    bool glitchAll;
    bool grayAll;
    bool interleaveAll;
    float intensity;
};
StreamGlitch StreamGlitchAt(double progress);

}  // namespace Kelpin::Ogl
