#pragma once
// Transitions that deform the outgoing picture while they uncover the incoming one, each in one
// full-frame draw. Settings may arrive on any thread; Processing runs on the OpenGL thread.

#include <glm/glm.hpp>

#include "framework/EffectAlgorithm.h"
#include "settings/transitions/DistortionTransitionSettings.h"

namespace Kelpin::Ogl {

class TransitionLens final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionLens> {
public:
    KELPIN_ALGORITHM_NAME("TransitionLens")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionSpiral final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionSpiral> {
public:
    KELPIN_ALGORITHM_NAME("TransitionSpiral")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionTwist final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionTwist> {
public:
    KELPIN_ALGORITHM_NAME("TransitionTwist")
    KELPIN_TWO_INPUT_PROCESSING;
};

/// The uniforms the lens and the spiral share: the point the circle grows from (texture units),
/// its distance to the farthest corner, and the factors that make distances round on screen.
struct CircleOrigin {
    glm::vec2 point;
    float biggestSide;
    glm::vec2 aspect;
};
CircleOrigin MakeCircleOrigin(const glm::vec2& point, int width, int height);

/// The inputs and uniforms of the lens and the spiral programs, ahead of their own text:
/// `tex_top` (outgoing), `tex_bot` (incoming) and those of CircleOrigin, with the progress `t`.
inline constexpr const char* kCircleDeclarations = R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex_top;
uniform sampler2D tex_bot;
uniform vec2 v_src;
uniform vec2 aspect;
uniform float t;
uniform float biggest_side;
)glsl";

/// Draws the lens or the spiral program from `origin` at `progress`, over the whole frame or over
/// `mesh`. OpenGL thread.
void DrawCircleTransition(const ShaderSourceKeeper& program, const CircleOrigin& origin, FramePtr& dst,
                          const DataVideoPtr& first, const DataVideoPtr& second, double progress,
                          const ShaderStorage& storage);
void DrawCircleTransition(const ShaderSourceKeeper& program, const CircleOrigin& origin, FramePtr& dst,
                          const DataVideoPtr& first, const DataVideoPtr& second, double progress,
                          const ShaderStorage& storage, const Quad& mesh);

}  // namespace Kelpin::Ogl
