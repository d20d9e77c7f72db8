/*
 * Rotates each pixel's sampling point about the frame centre by a base angle plus a twirl that
 * grows with distance. Processing derives both from time and settings, keeping nothing between
 * frames.
 */
#include <cmath>
#include <numbers>

#include "effects/geometry/GeometryEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Turned by an angle that grows with the distance from the centre, in aspect-correct units,
// wrapping round at the edges.
const ShaderSourceKeeper program{"EffectTwirl", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float aspect_ratio;
// 1 / aspect_ratio
uniform float inverse_aspect_ratio;
uniform float twirl;
uniform float rotate;

void main() {
    vec2 offset = TexCoord0 - vec2(0.5, 0.5);
    float squareY = offset.y * inverse_aspect_ratio;
    float angle = length(vec2(offset.x, squareY)) * twirl + rotate;
    float cosine = cos(angle);
    float sine = sin(angle);
    vec2 uv = vec2(0.5 + offset.x * cosine - squareY * sine, 0.5 + offset.x * sine * aspect_ratio + offset.y * cosine);
    gl_FragColor = texture2D(tex, fract(uv));
}
)glsl",
                                 "EffectTwirl"};

constexpr double kTwoPi = 2 * std::numbers::pi;
// Radians of twirl per frame width of distance: at the middle of the left or right edge, 0.5 away,
// full twirl is 4 pi, two turns.
constexpr double kTwirlScale = 8 * std::numbers::pi;

}  // namespace

void EffectTwirl::Processing(FramePtr& dst, DataVideoPtr& src, double time, double /*progress*/,
                             const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    const Conf::FrameInfo& info = rgba->GetFrameInfo();
    const float aspect = static_cast<float>(info.width) / static_cast<float>(info.height);
    // Scales every term below, so 0 gives no rotation and no twirl.
    const double k = settings.intensity;
    // The first term swings between 0 and minus one turn and is 0 at time 0; the second is fixed,
    // an angle of 0.25 at intensity 1 giving a quarter turn.
    const double rotate = (std::abs(std::cos(k * settings.angleSpeed * std::numbers::pi * time)) - 1) * kTwoPi +
                          k * settings.angle * kTwoPi;
    // A triangle wave of period 4 between -1 and 1; at rest the amount picks its phase.
    const double wave = std::fmod(k * settings.twirlSpeed * 4.0 * time + 3.0 + k * settings.twirlAmount, 4.0);
    // At time 0 and intensity 1, amount 0 gives wave 3 and no twirl; amount 1 wraps to 0 and gives
    // the full scale.
    const double twirl = (std::abs(wave - 2.0) - 1.0) * kTwirlScale;
    Pass(storage, program)
        .Sampled("tex", rgba)
        .Uniform("aspect_ratio", aspect)
        .Uniform("inverse_aspect_ratio", 1 / aspect)
        .Uniform("twirl", static_cast<float>(twirl))
        .Uniform("rotate", static_cast<float>(rotate))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
