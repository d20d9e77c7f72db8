#include "effects/color/CorrectionEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Expected ranges: contrast -1000..1000, brightness -1..1, saturation 0..3, the four gammas
// 0.1..10, gammaWeight 0..1, hue 0..360 degrees.
const ShaderSourceKeeper program{"EffectColorBalance", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float contrast;
uniform float brightness;
uniform float saturation;
uniform float gamma;
uniform float gammaGreen;
uniform float gammaBlue;
uniform float gammaRed;
uniform float gammaWeight;
uniform float hue;

const float kPi = 3.14159265358979323846;

void main() {
    vec4 yuva = kelpin_ClampSDR_(kelpin_RGBA2YUVA_(texture2D(tex, TexCoord0)));
    float luma = (yuva.x - 0.5) * contrast + 0.5 + brightness;
    vec2 chroma = (yuva.yz - 0.5) * saturation + 0.5;
    yuva = kelpin_ClampSDR_(vec4(luma, chroma, yuva.w));

    vec3 exponents = vec3(1.0 / (gamma * gammaGreen), sqrt(gammaGreen / gammaBlue), sqrt(gammaGreen / gammaRed));
    vec3 curved = pow(yuva.xyz, exponents);
    yuva.xyz = kelpin_ClampSDR_(mix(yuva.xyz, curved, gammaWeight));

    float angle = hue * kPi / 180.0;
    vec2 offset = yuva.yz - 0.5;
    float cosine = cos(angle);
    float sine = sin(angle);
    yuva.y = 0.5 + offset.x * cosine - offset.y * sine;
    yuva.z = 0.5 + offset.x * sine + offset.y * cosine;
    yuva = kelpin_ClampSDR_(yuva);

    gl_FragColor = kelpin_ClampSDR_(kelpin_YUVA2RGBA_(yuva));
}
)glsl",
                                 "EffectColorBalance"};

}  // namespace

void EffectColorBalance::Processing(FramePtr& dst, DataVideoPtr& src, double time, double progress,
                                    const ShaderStorage& storage, OglCache* cache) {
    if (ProcessedInColorSpace(Conf::ColorSpace::BT709, dst, src, time, progress, storage, cache)) {
        return;
    }
    const auto settings = CopySettings();
    Pass(storage, program)
        .PerPixel("tex", src)
        .Uniform("contrast", settings.GetFFContrast())
        .Uniform("brightness", settings.GetFFBrightness())
        .Uniform("saturation", settings.GetFFSaturation())
        .Uniform("gamma", settings.GetFFGamma())
        .Uniform("gammaGreen", settings.GetFFGammaGreen())
        .Uniform("gammaBlue", settings.GetFFGammaBlue())
        .Uniform("gammaRed", settings.GetFFGammaRed())
        .Uniform("gammaWeight", settings.GetFFGammaWeight())
        .Uniform("hue", static_cast<double>(settings.hue))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
