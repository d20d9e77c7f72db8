/*
 * Multiplies the first input's alpha by the brightness of the second and leaves its colour as it
 * was. AdjustOutputFormat asks for RGBA, so the product has a channel to go to.
 */
#include "effects/compositing/AlphaEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Brightness is the plain average of the three channels, so a matte of (1, 0.5, 0) gives 0.5 and
// turns a picture alpha of 0.8 into 0.4.
const ShaderSourceKeeper program{"EffectAlphaInserter", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D frameTex;
uniform sampler2D alphaTex;

void main() {
    vec4 picture = texture2D(frameTex, TexCoord0);
    vec4 matte = texture2D(alphaTex, TexCoord0);
    float coverage = clamp((matte.r + matte.g + matte.b) / 3.0, 0.0, 1.0);
    gl_FragColor = vec4(picture.rgb, picture.a * coverage);
}
)glsl",
                                 "EffectAlphaInserter"};

}  // namespace

void EffectAlphaInserter::AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) {
    format->SetPixelFormat(PixFmt::RGBA);
}

void EffectAlphaInserter::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                     double /*progress*/, const ShaderStorage& storage, OglCache* /*cache*/) {
    Pass(storage, program)
        .PerPixel("frameTex", first)
        .PerPixel("alphaTex", second->FrameData()->ConvertToRGB(storage))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
