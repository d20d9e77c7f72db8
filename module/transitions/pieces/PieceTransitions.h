#pragma once
// Transitions that cut one picture into rectangular pieces on the processor and move them every
// frame. Settings may arrive on any thread; Processing runs on the OpenGL thread.

#include "framework/EffectAlgorithm.h"
#include "settings/transitions/PieceTransitionSettings.h"

namespace Kelpin::Ogl {

class TransitionPieces final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionPieces> {
public:
    KELPIN_ALGORITHM_NAME("TransitionPieces")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionPuzzle final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionPuzzle> {
public:
    KELPIN_ALGORITHM_NAME("TransitionPuzzle")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionDisintegrate final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionDisintegrate> {
public:
    KELPIN_ALGORITHM_NAME("TransitionDisintegrate")
    KELPIN_TWO_INPUT_PROCESSING;
};

/// Copies `background` over all of `target`, then `pieces` through `mesh` over it. OpenGL thread.
void DrawPiecesOver(const Frame& target, const DataVideoPtr& background, const DataVideoPtr& pieces,
                    const PackedMesh& mesh, const ShaderStorage& storage);

}  // namespace Kelpin::Ogl
