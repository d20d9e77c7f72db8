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

// The full negative of 8-bit channels, which lie within 0..1: 1 - c is never below 0 there, so
// that the absolute value changes nothing.
const ShaderSourceKeeper negativeProgram{"EffectInvert_Negative", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    gl_FragColor = vec4(1.0 - color.rgb, color.a);
}
)glsl",
                                         "EffectInvert"};

}  // namespace

void EffectInvert::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                              const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const PixFmt format = src->GetPixelFormat();
    if (settings.intensity == 1 && (format == PixFmt::RGBA || format == PixFmt::RGB)) {
        Pass(storage, negativeProgram).PerPixel("tex", src).DrawInto(*dst);
        return;
    }
    Pass(storage, program).PerPixel("tex", src).Uniform("intensity", settings.intensity).DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
