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

}  // namespace Kelpin::Ogl
