#pragma once
// The transitions drawn by one progress-controlled program: the whipe, the half-turn spin and the
// slice transition. Settings arrive on the application's threads; Processing runs on the OpenGL
// thread.

#include <memory>

#include "framework/EffectAlgorithm.h"
#include "settings/transitions/SweepTransitionSettings.h"
#include "transitions/sweep/ProgressShaders.h"

namespace Kelpin::Ogl {

class TransitionWhipe final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionWhipe> {
public:
    KELPIN_ALGORITHM_NAME("TransitionWhipe")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionModifiedMotionSpin final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionModifiedMotionSpin> {
public:
    KELPIN_ALGORITHM_NAME("TransitionModifiedMotionSpin")
    KELPIN_TWO_INPUT_PROCESSING;
};

/// Plays the slice program that its settings select; the numbering matrix of the grid types lives
/// in its cache and follows the settings.
class TransitionSlice final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionSlice> {
public:
    TransitionSlice();
    KELPIN_ALGORITHM_NAME("TransitionSlice")
    /// Throws "Can't find shader" for a key outside the table, and then keeps the settings and the
    /// program it had.
    void SetSettings(const Proc::Settings& settings) override;
    OglCache* CreateCache() override;
    KELPIN_TWO_INPUT_PROCESSING;

private:
    std::shared_ptr<ProgressControlledShaderBase> shader_;
};

/// Both inputs as RGBA, sampled linearly with mirrored repeat as the sweep programs expect, bound to
/// units 0 and 1, and the destination attached; then draws `program`.
void DrawSweep(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, const ShaderStorage& storage,
               ShaderProgram& program);

/// Sets the uniforms of the whipe or spin `shader` for `settings` and the destination's size, then
/// draws it as above.
template <class Shader, class S>
void DrawSweep(const Shader& shader, const S& settings, FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second,
               double progress, const ShaderStorage& storage) {
    ShaderProgram& program = shader.GetShaderProgram(storage);
    const Conf::FrameInfo& info = dst->GetFrameInfo();
    shader.SetUniforms(program, progress, info.width, info.height, settings);
    DrawSweep(dst, first, second, storage, program);
}

}  // namespace Kelpin::Ogl
