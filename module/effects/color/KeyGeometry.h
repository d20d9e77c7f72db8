#pragma once
// The cone around a key colour's chroma direction in the BT.709 Pb-Pr plane, shared by the chroma
// key and the colour select. Plain maths; any thread.

#include <optional>

#include <glm/glm.hpp>

#include "proc/Color.h"

namespace Kelpin::Ogl {

struct KeyGeometry {
    float luma = 0;
    float chroma = 0;
    /// The unit direction of the key's chroma, and the direction across it.
    glm::vec2 ortU{0};
    glm::vec2 ortV{0};
    float cosAlpha = 1;
    float ctgAlpha = 0;
};

/// The cone of half-angle `keyAngle` degrees around `key`; none when the key is practically grey.
std::optional<KeyGeometry> MakeKeyGeometry(const Proc::Color& key, int keyAngle);

}  // namespace Kelpin::Ogl
