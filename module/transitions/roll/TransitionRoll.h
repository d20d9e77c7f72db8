#pragma once
// The roll transition, and the geometry of its cylinder as a plain function. Settings may arrive
// on any thread; Processing runs on the OpenGL thread; RollAt may run anywhere.

#include <cstdint>

#include "framework/EffectAlgorithm.h"
#include "settings/transitions/RollTransitionSettings.h"

namespace Kelpin::Ogl {

/// The cylinder after rolling up a length q of the sheet (texture units along the travel):
/// `position` is where the sheet leaves the roll, `radius` the roll's radius, and [near, far]
/// the extent that the roll covers, with near at the side of the uncovered picture.
struct RollCylinder {
    float position = 0;
    float radius = 0;
    float near = 0;
    float far = 0;
};
RollCylinder RollAt(uint32_t size, double q);

class TransitionRoll final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionRoll> {
public:
    KELPIN_ALGORITHM_NAME("TransitionRoll")
    KELPIN_TWO_INPUT_PROCESSING;
};

}  // namespace Kelpin::Ogl
