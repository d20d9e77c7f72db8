#include <algorithm>
#include <string>

#include "effects/color/KeyEffects.h"
#include "effects/color/KeyGeometry.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// The decision and the colour use the mean of the pixel and its right, lower-right and lower
// neighbours, which steadies the key on noisy footage.
const ShaderSourceKeeper program{"ChromaKeyYUV", VShader::Id::FullFrame,
                                 [] {
                                     return std::string(kKeyConeGlsl) + R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float tg_fi;
uniform float noiseLevel;

vec4 yuvaAt(vec2 pixel, vec2 size) {
    return kelpin_RGBA2YUVA_(texture2D(tex, (pixel + 0.5) / size));
}

void main() {
    vec4 rgb = texture2D(tex, TexCoord0);
    if (rgb.a == 0.0) {
        gl_FragColor = vec4(0.0);
        return;
    }
    vec2 size = vec2(textureSize(tex, 0));
    vec2 pixel = floor(TexCoord0 * size);
    vec4 sum = kelpin_RGBA2YUVA_(rgb);
    sum += yuvaAt(pixel + vec2(1.0, 0.0), size);
    sum += yuvaAt(pixel + vec2(1.0, 1.0), size);
    sum += yuvaAt(pixel + vec2(0.0, 1.0), size);
    vec4 src = kelpin_ClampSDR_(sum * 0.25);

    vec2 uv = src.yz - 0.5;
    float along = dot(uv, ortU);
    if (OutsideCone(uv, along)) {
        gl_FragColor = rgb;
        return;
    }
    float across = abs(dot(uv, ortV));
    float hiper = Hiper(along, across);
    if (hiper > uBound) {
        gl_FragColor = vec4(0.0);
        return;
    }
    float inside = along - across * ctg_alpha;
    vec4 cleaned = kelpin_ClampSDR_(vec4(src.xyz, 1.0) - noiseLevel * inside * vec4(tg_fi, ortU, 0.0));
    float alpha = rgb.a;
    if (hiper >= lBound) {
        // On a zero-width edge the pixel is keyed.
        alpha = rgb.a * AcrossEdge(uBound - hiper);
    }
    gl_FragColor = kelpin_ClampSDR_(kelpin_YUVA2RGBA_(vec4(cleaned.xyz, alpha)));
}
)glsl";
                                 },
                                 "EffectChromakey"};

// Caps the luma-to-chroma ratio of a dark, barely coloured key.
constexpr float kMaxLumaRatio = 1024.0F;

}  // namespace

void EffectChromakey::AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) {
    format->SetPixelFormat(PixFmt::RGBA);
}

DataVideoPtr EffectChromakey::CreateDst(const Conf::ColorSpace& colorSpace, PixFmt /*format*/,
                                        const Conf::FrameInfo& info, double /*progress*/) {
    return DataVideoOGL::Create(colorSpace, PixFmt::RGBA, info);
}

void EffectChromakey::Processing(FramePtr& dst, DataVideoPtr& src, double time, double progress,
                                 const ShaderStorage& storage, OglCache* cache) {
    if (ProcessedInColorSpace(Conf::ColorSpace::BT709, dst, src, time, progress, storage, cache)) {
        return;
    }
    const auto settings = CopySettings();
    const auto geometry = MakeKeyGeometry(settings.keyColor, settings.keyAngle);
    if (!geometry) {
        DrawCopy(*dst, *src->FrameData(), storage);
        return;
    }
    Pass pass(storage, program);
    pass.PerPixel("tex", src)
        .Uniform("tg_fi", std::min(geometry->luma / geometry->chroma, kMaxLumaRatio))
        .Uniform("noiseLevel", static_cast<float>(1.0 - settings.castKeep));
    SetKeyCone(pass, *geometry, settings.lowerBound, settings.upperBound).DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
