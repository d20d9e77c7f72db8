#pragma once
// The module's random numbers: one generator, seeded from the clock when the module loads. Draws
// are integers from 0 to 32767 on every platform. Not synchronised: no user needs a repeatable or
// per-thread sequence.

#include <cstdint>

namespace Kelpin::Ogl {

constexpr int kRandomMax = 32767;

int SeedRandom();
/// A draw divided by 32767: a double in [0, 1], both ends included.
double RandomUnit();
/// A draw from 0 to 32767.
int64_t RandomInt();
/// True for an odd draw.
bool RandomBool();

}  // namespace Kelpin::Ogl
