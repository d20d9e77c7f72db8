#pragma once
// Transitions that blur the pictures along a motion while they change. Settings may arrive on any
// thread; Processing runs on the OpenGL thread.

#include <string>

#include "framework/EffectAlgorithm.h"
#include "settings/transitions/SmearTransitionSettings.h"

namespace Kelpin::Ogl {

class TransitionSmear final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionSmear> {
public:
    KELPIN_ALGORITHM_NAME("TransitionSmear")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionWhoosh final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionWhoosh> {
public:
    KELPIN_ALGORITHM_NAME("TransitionWhoosh")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionZoomBlur final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionZoomBlur> {
public:
    KELPIN_ALGORITHM_NAME("TransitionZoomBlur")
    KELPIN_TWO_INPUT_PROCESSING;
};

/// The smear's fragment text: twenty premultiplied taps back along the smear vector, weighted by
/// `blend_alpha`.
std::string BuildSmearFragmentSource();

}  // namespace Kelpin::Ogl
