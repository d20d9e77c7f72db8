#include <algorithm>

#include "effects/color/KeyEffects.h"
#include "effects/color/KeyGeometry.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// The decision and the colour use the mean of the pixel and its right, lower-right and lower
// neighbours, which steadies the key on noisy footage.
const ShaderSourceKeeper program{"ChromaKeyYUV", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform vec2 ortU;
uniform vec2 ortV;
uniform float cos_alpha;
uniform float ctg_alpha;
uniform float tg_fi;
uniform float noiseLevel;
uniform float lBound;
uniform float uBound;

const float kGreyChroma = 0.004;
const float kSmallestEdge = 1e-6;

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
    float uvLen = length(uv);
    float along = dot(uv, ortU);
    if (uvLen < kGreyChroma || along < uvLen * cos_alpha) {
        gl_FragColor = rgb;
        return;
    }
    float across = abs(dot(uv, ortV));
    float hiper = along * along - ctg_alpha * ctg_alpha * across * across;
    if (hiper > uBound) {
        gl_FragColor = vec4(0.0);
        return;
    }
    float inside = along - across * ctg_alpha;
    vec4 cleaned = kelpin_ClampSDR_(vec4(src.xyz, 1.0) - noiseLevel * inside * vec4(tg_fi, ortU, 0.0));
    float alpha = rgb.a;
    if (hiper >= lBound) {
        // Equal bounds leave a zero-width edge: the pixel on it is keyed.
        alpha = rgb.a * clamp((uBound - hiper) / max(uBound - lBound, kSmallestEdge), 0.0, 1.0);
    }
    gl_FragColor = kelpin_ClampSDR_(kelpin_YUVA2RGBA_(vec4(cleaned.xyz, alpha)));
}
)glsl",
                                 "EffectChromakey"};

// Caps the luma-to-chroma ratio of a dark, barely coloured key.
constexpr float kMaxLumaRatio = 1024.0F;
// The bounds reach the shader in eighths.
constexpr float kBoundScale = 0.125F;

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
        storage.FBO().Attach(dst->GetFirstTexture());
        src->FrameData()->Draw(storage.Quad(), storage);
        return;
    }
    Pass(storage, program)
        .PerPixel("tex", src)
        .Uniform("ortU", geometry->ortU)
        .Uniform("ortV", geometry->ortV)
        .Uniform("cos_alpha", geometry->cosAlpha)
        .Uniform("ctg_alpha", geometry->ctgAlpha)
        .Uniform("tg_fi", std::min(geometry->luma / geometry->chroma, kMaxLumaRatio))
        .Uniform("noiseLevel", static_cast<float>(1.0 - settings.castKeep))
        .Uniform("lBound", static_cast<float>(settings.lowerBound) * kBoundScale)
        .Uniform("uBound", static_cast<float>(settings.upperBound) * kBoundScale)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
