/*
 * Bends the picture radially about its centre, bulging or pinching it by the sign of intensity
 * times amount. Processing picks one of two shaders and computes mnozh so that the shader's curve
 * gives back an unchanged radius at one anchor distance. Each shader and its mnozh formula
 * therefore have to change together.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include "effects/geometry/GeometryEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Bulges: the corners stay where they are. Below kCentre the direction from the centre is not
// defined, and the pixel shows the centre itself.
const ShaderSourceKeeper front{"EffectFishEye_Front", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float power;
uniform float mnozh;

const vec2 centre = vec2(0.5, 0.5);
const float kCentre = 1e-6;

void main() {
    vec2 offset = TexCoord0 - centre;
    float radius = length(offset);
    vec2 uv = centre;
    if (radius > kCentre) {
        uv = centre + offset / radius * tan(radius * power) * mnozh;
    }
    gl_FragColor = texture2D(tex, uv);
}
)glsl",
                               "EffectFishEye"};

// Pinches: the middles of the edges stay where they are.
const ShaderSourceKeeper back{"EffectFishEye_Back", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float power;
uniform float mnozh;

const vec2 centre = vec2(0.5, 0.5);
const float kCentre = 1e-6;
const float kSpread = 10.0;

void main() {
    vec2 offset = TexCoord0 - centre;
    float radius = length(offset);
    vec2 uv = centre;
    if (radius > kCentre) {
        uv = centre + offset / radius * atan(radius * -power * kSpread) * mnozh;
    }
    gl_FragColor = texture2D(tex, uv);
}
)glsl",
                              "EffectFishEye"};

// At the corner radius, sqrt(2) / 2, this scale makes the bulge's angle v * pi: v = 0.25 gives pi
// / 4, and v = 0.5 reaches the tangent's pole.
constexpr double kPowerScale = std::numbers::pi * std::numbers::sqrt2;
constexpr double kHalfDiagonal = std::numbers::sqrt2 / 2;

}  // namespace

void EffectFishEye::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                               const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const double v = static_cast<double>(settings.intensity) * settings.amount;
    // At v = 0 the tangent below is 0 and mnozh would divide by it, so the frame is copied
    // instead.
    if (std::abs(v) < std::numeric_limits<double>::epsilon()) {
        Pass(storage, BuiltinProgram::Copy).PerPixel("tex", src).DrawInto(*dst);
        return;
    }
    const double power = v * kPowerScale;
    const bool pinch = v < 0;
    // The 0.5 is the pinch's anchor radius and 10.0 has to equal its shader's kSpread; the minus
    // cancels the negative power. For v = -0.1, power is about -0.444 and mnozh is 0.5 /
    // atan(2.22), about 0.436.
    const double mnozh = pinch ? 0.5 / std::atan(power * -0.5 * 10.0) : kHalfDiagonal / std::tan(power * kHalfDiagonal);
    Pass(storage, pinch ? back : front)
        .Sampled("tex", src)
        .Uniform("power", power)
        .Uniform("mnozh", mnozh)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
