#pragma once
// Transitions that uncover the incoming picture through a growing shape computed per pixel in one
// full-frame draw, with a narrow soft edge. Settings may arrive on any thread; Processing runs on
// the OpenGL thread.

#include "framework/EffectAlgorithm.h"
#include "settings/transitions/WipeTransitionSettings.h"

namespace Kelpin::Ogl {

class TransitionCircle final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionCircle> {
public:
    KELPIN_ALGORITHM_NAME("TransitionCircle")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionRadial final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionRadial> {
public:
    KELPIN_ALGORITHM_NAME("TransitionRadial")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionWipe final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionWipe> {
public:
    KELPIN_ALGORITHM_NAME("TransitionWipe")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionSlidingDoor final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionSlidingDoor> {
public:
    KELPIN_ALGORITHM_NAME("TransitionSlidingDoor")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionSnake final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionSnake> {
public:
    KELPIN_ALGORITHM_NAME("TransitionSnake")
    KELPIN_TWO_INPUT_PROCESSING;
};

}  // namespace Kelpin::Ogl
