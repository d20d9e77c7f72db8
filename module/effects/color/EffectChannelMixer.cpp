#include <glm/gtc/type_ptr.hpp>

#include "effects/color/CorrectionEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// The weights arrive column by column as GLSL sees them, so the colour multiplies from the left.
const ShaderSourceKeeper program{"EffectChannelMixer", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform mat3 mixer;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    color.xyz *= mixer;
    gl_FragColor = color;
}
)glsl",
                                 "EffectChannelMixer"};

}  // namespace

void EffectChannelMixer::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                    const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    Pass(storage, program).PerPixel("tex", src).Uniform("mixer", glm::make_mat3(settings.mixer.data())).DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
