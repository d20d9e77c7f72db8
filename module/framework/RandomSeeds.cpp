#include "framework/RandomSeeds.h"

#include "framework/Random.h"

namespace Kelpin::Ogl {

glm::mat4 DrawSeeds() {
    // Away from 0 the hash's inputs differ a lot between neighbouring pixels.
    constexpr double kSeedBase = 10.0;
    glm::mat4 seeds;
    float* elements = &seeds[0][0];
    for (int element = 15; element >= 0; --element) {
        elements[element] = static_cast<float>(RandomUnit() + kSeedBase);
    }
    return seeds;
}

const char* const kRandomChannelsGlsl = R"glsl(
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
