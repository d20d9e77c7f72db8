#pragma once
// Transitions that move rectangles or triangles of one picture over the other, with the
// geometry computed on the processor every frame. Settings may arrive on any thread; Processing
// runs on the OpenGL thread.

#include "framework/EffectAlgorithm.h"
#include "settings/transitions/QuadTransitionSettings.h"

namespace Kelpin::Ogl {

class TransitionBarnDoor final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionBarnDoor> {
public:
    KELPIN_ALGORITHM_NAME("TransitionBarnDoor")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionBlinds final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionBlinds> {
public:
    KELPIN_ALGORITHM_NAME("TransitionBlinds")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionSlide final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionSlide> {
public:
    KELPIN_ALGORITHM_NAME("TransitionSlide")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionPush final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionPush> {
public:
    KELPIN_ALGORITHM_NAME("TransitionPush")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionScale final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionScale> {
public:
    KELPIN_ALGORITHM_NAME("TransitionScale")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionCross final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionCross> {
public:
    KELPIN_ALGORITHM_NAME("TransitionCross")
    KELPIN_TWO_INPUT_PROCESSING;
};

/// Draws `picture` through `mesh` into `target`, replacing what is there. OpenGL thread.
void DrawThrough(const Frame& target, const DataVideoPtr& picture, const PackedMesh& mesh,
                 const ShaderStorage& storage);

}  // namespace Kelpin::Ogl
