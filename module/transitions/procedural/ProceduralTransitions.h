#pragma once
// Transitions that decide per pixel, in one full-frame draw, when and how the incoming picture
// replaces the outgoing one: from a pseudo-random pattern or from a wave. Settings may arrive on
// any thread; Processing runs on the OpenGL thread.

#include <glm/glm.hpp>

#include "framework/EffectAlgorithm.h"
#include "settings/transitions/ProceduralTransitionSettings.h"

namespace Kelpin::Ogl {

/// Tiles that switch at random moments; the moments are drawn once, when the object is made.
class TransitionMatrix final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionMatrix> {
public:
    TransitionMatrix();
    KELPIN_ALGORITHM_NAME("TransitionMatrix")
    KELPIN_TWO_INPUT_PROCESSING;

private:
    glm::mat3 seeds_{0.0F};
};

/// Gathering or scattering pixels; the pattern is drawn once, when the object is made.
class TransitionPixels final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionPixels> {
public:
    TransitionPixels();
    KELPIN_ALGORITHM_NAME("TransitionPixels")
    KELPIN_TWO_INPUT_PROCESSING;

private:
    glm::mat4 seeds_{0.0F};
};

class TransitionPinwheel final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionPinwheel> {
public:
    KELPIN_ALGORITHM_NAME("TransitionPinwheel")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionRipple final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionRipple> {
public:
    KELPIN_ALGORITHM_NAME("TransitionRipple")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionRippleSmooth final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionRippleSmooth> {
public:
    KELPIN_ALGORITHM_NAME("TransitionRippleSmooth")
    KELPIN_TWO_INPUT_PROCESSING;
};

/// A seed for a pattern: nine (or sixteen) draws of which the last counts, plus 10, so that
/// every object gets a pattern of its own.
float DrawPatternSeed(int draws);

}  // namespace Kelpin::Ogl
