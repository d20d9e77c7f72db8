#include "settings/transitions/SmearTransitionSettings.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Kelpin::Proc {
namespace {

// The smear shader steps back 19 times by v x |v|^2 x 0.025 from each point, so a smear of
// length L needs a vector of length cbrt(L / 0.475).
constexpr float kStepsTimesScale = 19 * 0.025F;

std::array<float, 2> DirectionOf(SettingsTransitionSmear::Direction direction) {
    using Direction = SettingsTransitionSmear::Direction;
    switch (direction) {
        case Direction::Right:
            return {1, 0};
        case Direction::Left:
            return {-1, 0};
        case Direction::Down:
            return {0, 1};
        case Direction::Up:
            return {0, -1};
    }
    return {0, 0};
}

/// A matrix that smears every point by the same vector: only its last row is set.
void Uniform(float* matrix, std::array<float, 2> direction, float smear) {
    std::fill_n(matrix, 9, 0.0F);
    const float size = std::cbrt(std::max(smear, 0.0F) / kStepsTimesScale);
    matrix[6] = direction[0] * size;
    matrix[7] = direction[1] * size;
}

}  // namespace

void SettingsTransitionSmear::GetMatrices(float* first, float* second, float progress) const {
    const float p = std::clamp(progress, 0.0F, 1.0F);
    const auto along = DirectionOf(direction);
    // The outgoing picture smears more as it goes, the incoming one less as it settles: neither
    // is smeared at the end where it shows alone.
    Uniform(first, along, length * p);
    Uniform(second, along, length * (1 - p));
}

}  // namespace Kelpin::Proc
