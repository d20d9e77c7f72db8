#include "framework/Random.h"

#include <cstdlib>
#include <ctime>

namespace Kelpin::Ogl {
namespace {

/// rand() reaches RAND_MAX; its top fifteen of thirty-one bits make the draw.
constexpr int kDrawShift = 16;
static_assert(RAND_MAX >> kDrawShift == kRandomMax, "draws must span 0 to 32767");

int Draw() {
    return std::rand() >> kDrawShift;
}  // NOLINT(cert-msc30-c,cert-msc50-cpp): no user needs better

const int seeded = SeedRandom();

}  // namespace

int SeedRandom() {
    std::srand(static_cast<uint32_t>(std::time(nullptr)));  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    return 0;
}

double RandomUnit() {
    return Draw() / static_cast<double>(kRandomMax);
}

int64_t RandomInt() {
    return Draw();
}

bool RandomBool() {
    return (Draw() & 1) != 0;
}

}  // namespace Kelpin::Ogl
