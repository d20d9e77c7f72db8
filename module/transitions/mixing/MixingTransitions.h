#pragma once
// Transitions that mix the two pictures in one full-frame draw, after at most a simple
// re-projection of each.

#include "framework/EffectAlgorithm.h"
#include "settings/transitions/MixingTransitionSettings.h"

namespace Kelpin::Ogl {

class TransitionCrossfade final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionCrossfade> {
public:
    KELPIN_ALGORITHM_NAME("TransitionCrossfade")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionKenBurns final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionKenBurns> {
public:
    KELPIN_ALGORITHM_NAME("TransitionKenBurns")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionFlash final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionFlash> {
public:
    KELPIN_ALGORITHM_NAME("TransitionFlash")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionThroughColor final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionThroughColor> {
public:
    KELPIN_ALGORITHM_NAME("TransitionThroughColor")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionZoom final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionZoom> {
public:
    KELPIN_ALGORITHM_NAME("TransitionZoom")
    KELPIN_TWO_INPUT_PROCESSING;
};

/// The Ken Burns mix weight at progress x for a dissolve window `fade` wide around the middle.
double KenBurnsMix(double fade, double x);

}  // namespace Kelpin::Ogl
