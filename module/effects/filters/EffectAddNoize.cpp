#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "effects/filters/FilterEffects.h"
#include "framework/Pass.h"
#include "framework/RandomSeeds.h"

namespace Kelpin::Ogl {
namespace {

// Uniform noise in 0..1, the same in every channel unless coloured. The picture's alpha stays; its
// colour moves toward the noise by the level, in the one draw that reads the picture.
std::string NoiseShader(bool colour) {
    return std::string(kRandomChannelsGlsl) + fmt::format(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float noiseLevel;

const bool kColour = {};

void main() {{
    vec4 picture = texture2D(tex, TexCoord0);
    vec3 noise = vec3(RandomChannel(0, TexCoord0));
    if (kColour) {{
        noise.g = RandomChannel(1, TexCoord0);
        noise.b = RandomChannel(2, TexCoord0);
    }}
    gl_FragColor = vec4(mix(picture.rgb, noise, noiseLevel), picture.a);
}}
)glsl",
                                                          colour);
}

const ShaderSourceKeeper greyProgram{"EffectAddNoize", VShader::Id::FullFrame, [] { return NoiseShader(false); },
                                     "EffectAddNoize"};
const ShaderSourceKeeper colourProgram{"EffectAddNoize_Colour", VShader::Id::FullFrame,
                                       [] { return NoiseShader(true); }, "EffectAddNoize"};

}  // namespace

EffectAddNoize::EffectAddNoize() = default;
EffectAddNoize::~EffectAddNoize() = default;

void EffectAddNoize::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    Pass(storage, settings.colourNoise ? colourProgram : greyProgram)
        .PerPixel("tex", src)
        .Uniform("noiseLevel", std::clamp(static_cast<float>(settings.noiseLevel), 0.0F, 1.0F))
        .Uniform("seeds", DrawSeeds())
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
