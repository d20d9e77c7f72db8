#pragma once
// Fresh seeds for per-pixel random numbers, and the GLSL that turns them into three independent
// channels: the diffuse and noise effects and the pixels transition. Any thread.

#include <glm/mat4x4.hpp>

namespace Kelpin::Ogl {

/// Sixteen draws of 10 to 11, filling the matrix from its last element to its first.
glm::mat4 DrawSeeds();

/// GLSL: `float RandomChannel(int channel, vec2 coord)` for channels 0 to 2, from `uniform mat4 seeds`.
extern const char* const kRandomChannelsGlsl;

}  // namespace Kelpin::Ogl
