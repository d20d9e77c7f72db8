#include <cmath>

#include "effects/filters/FilterEffects.h"
#include "framework/DisplayAspect.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Every pixel takes the colour at the nearest point of a grid of step dxdy. The cell coordinate
// is rounded to 1/accuracy of a cell first, so that pixels a hair off a block's edge agree.
const ShaderSourceKeeper program{"EffectCensored", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float accuracy;
uniform vec2 dxdy;

void main() {
    ivec2 rounded = ivec2((TexCoord0 / dxdy) * accuracy + 0.5);
    vec2 cell = vec2(rounded) / accuracy;
    gl_FragColor = texture2D(tex, dxdy * floor(cell + 0.5));
}
)glsl",
                                 "EffectCensored"};

constexpr float kAccuracy = 1000.0F;

}  // namespace

void EffectCensored::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    const float cell = settings.GetCell();
    if (!(cell >= Proc::SettingsEffectCensored::kSmallestCell)) {
        Pass(storage, BuiltinProgram::Copy).PerPixel("tex", rgba).DrawInto(*dst);
        return;
    }
    const float aspect = DisplayAspect(src->GetFrameInfo());
    // The grid points fall between texels; a pass before this one in the same task (the shape
    // masks' blur) may have left the input on nearest filtering.
    Texture& input = rgba->GetFirstTexture();
    Texture::Params linear = input.GetParams();
    linear.minFilter = GL_LINEAR;
    linear.magFilter = GL_LINEAR;
    input.Tweak(linear);
    Pass(storage, program)
        .Sampled("tex", rgba)
        .Uniform("accuracy", kAccuracy)
        .Uniform("dxdy", glm::vec2(cell / aspect, cell))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
