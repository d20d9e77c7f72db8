#pragma once
// The waterbrush's one-dimensional value noise, worked out from its hash for expected values.

#include <cmath>
#include <cstdint>

namespace Kelpin::Test {

/// m = (k << 13) ^ k, then 1 - the low 31 bits of m (m m 15731 + 789221) + 1376312589 over 2^30,
/// eased between whole numbers by 6f^5 - 15f^4 + 10f^3 and summed over octaves of double
/// frequency, each `persistence` times the weight of the one before.
inline double ReferenceNoise(double x, int octaves, double persistence) {
    const auto hash = [](uint32_t k) {
        const uint32_t m = (k << 13U) ^ k;
        const uint32_t bits = (m * (m * m * 15731U + 789221U) + 1376312589U) & 0x7fffffffU;
        return 1.0 - bits / 1073741824.0;
    };
    double sum = 0;
    for (int o = 0; o < octaves; ++o) {
        const double at = x * std::pow(2.0, o);
        const auto whole = static_cast<uint32_t>(at);
        const double f = at - whole;
        const double eased = f * f * f * (f * (f * 6 - 15) + 10);
        sum += (hash(whole) + (hash(whole + 1) - hash(whole)) * eased) * std::pow(persistence, o);
    }
    return sum;
}

}  // namespace Kelpin::Test
