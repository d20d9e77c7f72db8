#include "transitions/sweep/SweepTransitions.h"

namespace Kelpin::Ogl {

void TransitionModifiedMotionSpin::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                              double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const ModifiedMotionSpinShader& shader = TheModifiedMotionSpinShader();
    ShaderProgram& program = shader.GetShaderProgram(storage);
    const Conf::FrameInfo& info = dst->GetFrameInfo();
    shader.SetUniforms(program, progress, info.width, info.height, settings);
    DrawSweep(dst, first, second, storage, program);
}

}  // namespace Kelpin::Ogl
