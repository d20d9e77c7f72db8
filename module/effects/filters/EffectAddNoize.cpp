#include <string>

#include "effects/filters/FilterEffects.h"
#include "framework/Pass.h"
#include "framework/RandomSeeds.h"
#include "ogl/EnableState.h"

namespace Kelpin::Ogl {
namespace {

// Uniform noise in 0..1, the same in every channel unless `colour`; blended over the picture.
const ShaderSourceKeeper program{"EffectAddNoize", VShader::Id::FullFrame,
                                 [] {
                                     return std::string(kRandomChannelsGlsl) + R"glsl(
varying vec2 TexCoord0;
uniform int colour;

void main() {
    float red = RandomChannel(0, TexCoord0);
    float green = red;
    float blue = red;
    if (colour != 0) {
        green = RandomChannel(1, TexCoord0);
        blue = RandomChannel(2, TexCoord0);
    }
    gl_FragColor = vec4(red, green, blue, 0.0);
}
)glsl";
                                 },
                                 "EffectAddNoize"};

}  // namespace

EffectAddNoize::EffectAddNoize() = default;
EffectAddNoize::~EffectAddNoize() = default;

void EffectAddNoize::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    Pass(storage, BuiltinProgram::Copy).PerPixel("tex", src->FrameData()).DrawInto(*dst);

    Pass noise(storage, program);
    noise.Uniform("colour", settings.colourNoise ? 1 : 0).Uniform("seeds", DrawSeeds());
    // The picture's alpha stays; its colour moves toward the noise by the level.
    const EnableState blend(GL_BLEND);
    glBlendColor(0, 0, 0, static_cast<float>(settings.noiseLevel));
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA, GL_ZERO, GL_ONE);
    noise.DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
