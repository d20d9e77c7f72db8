#pragma once
// Colour conversion between the H.273 colour spaces the application carries. OpenGL thread.

#include <glm/glm.hpp>

#include "proc/ColorConversionInfo.h"

namespace Kelpin::Ogl {

class Frame;
class ShaderStorage;

/// Draws the frame, converted as the record says, over the whole current target. Primaries 1, 5,
/// 6, 9 and 12 and transfers 1, 6, 8, 13, 14, 15, 16 (PQ) and 18 (HLG) are known, with reference
/// white at 203 nits; another code throws std::invalid_argument naming it. Onto a target of its
/// own size the frame is read at whole texels (nearest filtering, until the end of the task).
void ConvertColorSpace(const Frame& frame, const Proc::ColorConversionInfo& info, const ShaderStorage& storage);

/// The matrix that takes linear RGB in one set of primaries to linear RGB in another.
glm::mat3 PrimariesConversion(uint32_t fromPrimaries, uint32_t toPrimaries);

/// BT.709 R'G'B' to Y'PbPr (Y' in 0..1, Pb and Pr in -0.5..0.5).
glm::vec3 RgbToBT709YpPbPr(const glm::vec3& rgb);

}  // namespace Kelpin::Ogl
