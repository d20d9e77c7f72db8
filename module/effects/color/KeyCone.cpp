/*
 * Passes the cone around a key colour and the two closeness bounds to a shader.
 */
#include "effects/color/KeyEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {

Pass& SetKeyCone(Pass& pass, const KeyGeometry& geometry, double lowerBound, double upperBound) {
    // The bounds reach the shader in eighths.
    constexpr double kBoundScale = 0.125;
    // These names must match the uniforms in kKeyConeGlsl. A bound of 8 arrives as 1.
    return pass.Uniform("ortU", geometry.ortU)
        .Uniform("ortV", geometry.ortV)
        .Uniform("cos_alpha", geometry.cosAlpha)
        .Uniform("ctg_alpha", geometry.ctgAlpha)
        .Uniform("lBound", static_cast<float>(lowerBound * kBoundScale))
        .Uniform("uBound", static_cast<float>(upperBound * kBoundScale));
}

}  // namespace Kelpin::Ogl
