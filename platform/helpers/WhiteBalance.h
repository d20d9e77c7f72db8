#pragma once
// Chromatic adaptation: the colour matrix that turns a reference colour into neutral grey of the
// same brightness. Plain functions of any thread.

#include <vector>

#include "proc/Color.h"
#include "settings/color/AutoSettings.h"

namespace Kelpin::Proc {

/// Three rows of three: output channel i = sum over j of row i, column j times input channel j,
/// for BT.709 red, green and blue. The reference is scaled to grey in the responses of `method`;
/// a black reference gives the identity, and no response is scaled by more than 8 or less than 1/8.
std::vector<std::vector<double>> GetChromaticAdaptationTransformation(const Color& reference, ScalingMethod method);

}  // namespace Kelpin::Proc
