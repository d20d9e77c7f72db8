#pragma once
// Shared by the tests of the stylised looks: the colour and picture formulas they work with.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ColorReference.h"
#include "PictureReference.h"
#include "TestHost.h"
#include "foundation/Property.h"

namespace Kelpin::Test {

inline double Fract(double value) {
    return value - std::floor(value);
}

}  // namespace Kelpin::Test
