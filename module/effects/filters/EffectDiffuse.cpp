/*
 * Scatters the picture by letting each output pixel read the input at a random point near it or at
 * its own place. Processing turns the settings into uniforms for a single pass, where three random
 * channels settle whether the pixel stays, the direction and the distance. The seeds are drawn
 * anew on each call, and nothing is kept in the cache.
 */
#include <cmath>
#include <numbers>
#include <string>

#include "effects/filters/FilterEffects.h"
#include "framework/DisplayAspect.h"
#include "framework/Pass.h"
#include "framework/RandomSeeds.h"

namespace Kelpin::Ogl {
namespace {

// A random move of up to `radius` frame widths, round on the display. Pixels whose move would
// leave the frame stay, so that no edge colour is smeared inward.
const ShaderSourceKeeper program{"EffectDiffuse", VShader::Id::FullFrame,
                                 [] {
                                     // GLSL needs a function declared before its use, so the
                                     // shared text goes ahead of the body, which calls
                                     // RandomChannel without declaring it.
                                     return std::string(kRandomChannelsGlsl) + R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float radius;
uniform float aspect;
uniform float M_2PI;
uniform float stayProbability;

void main() {
    float stay = RandomChannel(0, TexCoord0);
    float angle = RandomChannel(1, TexCoord0) * M_2PI;
    float distance = RandomChannel(2, TexCoord0) * radius;
    vec2 moved = TexCoord0 + vec2(cos(angle), sin(angle) * aspect) * distance;
    bool outside = moved.x < 0.0 || moved.x > 1.0 || moved.y < 0.0 || moved.y > 1.0;
    bool keep = stay <= stayProbability || outside;
    gl_FragColor = texture2D(tex, keep ? TexCoord0 : moved);
}
)glsl";
                                 },
                                 "EffectDiffuse"};

}  // namespace

EffectDiffuse::EffectDiffuse() = default;
EffectDiffuse::~EffectDiffuse() = default;

void EffectDiffuse::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                               const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    // Intensity 0.5 and spread 0.1 give 0.05, a move of up to 50 pixels across in a frame 1000
    // wide; a product of 0 leaves every pixel in place.
    const auto radius = static_cast<float>(static_cast<double>(settings.intensity) * settings.spread);
    Pass(storage, program)
        .Sampled("tex", src)
        .Uniform("radius", radius)
        .Uniform("aspect", DisplayAspect(src->GetFrameInfo()))
        .Uniform("M_2PI", 2 * std::numbers::pi)
        .Uniform("stayProbability", static_cast<float>(settings.stayProbability))
        .Uniform("seeds", DrawSeeds())
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
