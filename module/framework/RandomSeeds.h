#pragma once
// Fresh seeds for per-pixel random numbers, and the GLSL that turns them into three independent
// channels: the diffuse and noise effects and the pixels transition. Any thread.

#include <glm/mat4x4.hpp>

namespace Kelpin::Ogl {

/// Sixteen draws of 10 to 11, filling the matrix from its last element to its first.
glm::mat4 DrawSeeds();

/// GLSL: `float RandomChannel(int channel, vec2 coord)` for channels 0 to 2, from `uniform mat4 seeds`.
inline constexpr const char* kRandomChannelsGlsl = R"glsl(
uniform mat4 seeds;

float RandomChannel(int channel, vec2 coord) {
    if (channel == 0) {
        return kelpin_rand_(mat2(seeds[0].xy, seeds[0].zw), seeds[3].xy, coord);
    }
    if (channel == 1) {
        return kelpin_rand_(mat2(seeds[1].xy, seeds[1].zw), seeds[3].yz, coord);
    }
    return kelpin_rand_(mat2(seeds[2].xy, seeds[2].zw), seeds[3].zx, coord);
}
)glsl";

}  // namespace Kelpin::Ogl
