#include "effects/color/KeyEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {

const char* const kKeyConeGlsl = R"glsl(
uniform vec2 ortU;
uniform vec2 ortV;
uniform float cos_alpha;
uniform float ctg_alpha;
uniform float lBound;
uniform float uBound;

const float kGreyChroma = 0.004;
const float kSmallestEdge = 1e-6;

// Chroma too grey to judge, or outside the cone around the key's direction.
bool OutsideCone(vec2 uv, float along) {
    float uvLen = length(uv);
    return uvLen < kGreyChroma || along < uvLen * cos_alpha;
}

// Grows from 0 on the cone's surface towards its axis.
float Hiper(float along, float across) {
    return along * along - ctg_alpha * ctg_alpha * across * across;
}

// How far `distance` reaches across the edge between the bounds, from 0 to 1.
float AcrossEdge(float distance) {
    // Equal bounds leave a zero-width edge.
    return clamp(distance / max(uBound - lBound, kSmallestEdge), 0.0, 1.0);
}
)glsl";

Pass& SetKeyCone(Pass& pass, const KeyGeometry& geometry, double lowerBound, double upperBound) {
    // The bounds reach the shader in eighths.
    constexpr double kBoundScale = 0.125;
    return pass.Uniform("ortU", geometry.ortU)
        .Uniform("ortV", geometry.ortV)
        .Uniform("cos_alpha", geometry.cosAlpha)
        .Uniform("ctg_alpha", geometry.ctgAlpha)
        .Uniform("lBound", static_cast<float>(lowerBound * kBoundScale))
        .Uniform("uBound", static_cast<float>(upperBound * kBoundScale));
}

}  // namespace Kelpin::Ogl
