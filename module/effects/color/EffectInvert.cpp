#include "effects/color/SimpleColorEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSourceKeeper program{"EffectInvert", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float intensity;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    gl_FragColor = vec4(abs(intensity - color.rgb), color.a);
}
)glsl",
                                 "EffectInvert"};

}  // namespace

void EffectInvert::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                              const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    Pass(storage, program).PerPixel("tex", src).Uniform("intensity", settings.intensity).DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
