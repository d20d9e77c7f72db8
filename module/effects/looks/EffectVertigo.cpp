/*
 * Lays a swaying, zoomed trail of the picture over the picture itself in one pass. Processing
 * turns the frame time into two phases, a slow one for the rotation and a fast one for the zoom,
 * and sends them as uniforms with nothing kept between frames. The copies share one rotation and
 * differ only in zoom.
 */
#include <cmath>
#include <numbers>

#include "effects/looks/LookEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Seven copies turned and zoomed by growing phases; the newest fades in as the oldest fades out,
// so the trail flows without a jump when the phase wraps.
const ShaderSourceKeeper program{"EffectVertigo", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform mat2 rot_matrix;
uniform float scale;
uniform float fastphase;

const float kTrailWeight = 0.142857;
const float kTrailOpacity = 0.7;

vec4 trailSample(float phase) {
    vec2 turned = rot_matrix * (TexCoord0 - 0.5) * (1.0 - scale * phase) + 0.5;
    return texture2D(tex, turned);
}

void main() {
    vec4 trail = vec4(0.0);
    for (int i = 1; i <= 6; ++i) {
        trail += trailSample(float(i) + fastphase);
    }
    trail += kelpin_mixRGBA_(trailSample(7.0 + fastphase), trailSample(1.0), fastphase);
    trail *= kTrailWeight;
    gl_FragColor = kelpin_mixRGBA_(texture2D(tex, TexCoord0), trail, kTrailOpacity);
}
)glsl",
                                 "EffectVertigo"};

// With intensity 0.1 and speed 1 there is one sway a second, and the fast phase wraps kFastRate =
// 5 times within it.
constexpr double kSwayRate = 10;
constexpr double kFastRate = 5;

}  // namespace

void EffectVertigo::Processing(FramePtr& dst, DataVideoPtr& src, double time, double /*progress*/,
                               const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const double cycles = settings.intensity * settings.speed * kSwayRate * time;
    // An amount of 1 sways up to 1/6 radian either way with a scale of 1/12, so the copy at phase
    // 6 reads at half the distance from the centre and looks twice as large. An amount of 0 puts
    // every sample on the pixel's own coordinate.
    const auto amount = static_cast<float>(2 * settings.intensity * settings.strength);
    const auto phi = static_cast<float>(std::sin(2 * std::numbers::pi * (cycles - std::floor(cycles))) * amount / 6);
    const double fast = kFastRate * cycles;
    Pass(storage, program)
        .Sampled("tex", src)
        .Uniform("rot_matrix",
                 glm::mat2(glm::vec2(std::cos(phi), std::sin(phi)), glm::vec2(-std::sin(phi), std::cos(phi))))
        .Uniform("scale", amount / 12)
        .Uniform("fastphase", static_cast<float>(fast - std::floor(fast)))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
