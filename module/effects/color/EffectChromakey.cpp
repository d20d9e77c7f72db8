/*
 * Keys a colour out of the picture by where each pixel's chroma lies relative to a cone around the
 * key colour. Pixels outside the cone pass unchanged, those past the upper bound become
 * transparent, and those between lose part of the key's cast, with alpha fading near the upper
 * bound. Processing turns the key colour and angle into geometry for each frame and hands it to
 * one program; nothing is kept between frames.
 */
#include <algorithm>
#include <string>

#include <glm/glm.hpp>

#include "effects/color/KeyEffects.h"
#include "effects/color/KeyGeometry.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// The decision and the colour use the mean of the pixel and its right, lower-right and lower
// neighbours, which steadies the key on noisy footage.
const ShaderSourceKeeper program{"ChromaKeyYUV", VShader::Id::FullFrame,
                                 [] {
                                     // The main function uses names such as ortU and OutsideCone
                                     // without declaring them, so the shared cone text has to
                                     // stand ahead of it.
                                     return std::string(kKeyConeGlsl) + R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
// The cast taken out per unit of depth inside the cone: (1 - castKeep) (tg_fi, ortU).
uniform vec3 castShift;

void main() {
    vec4 rgb = texture2D(tex, TexCoord0);
    if (rgb.a == 0.0) {
        gl_FragColor = vec4(0.0);
        return;
    }
    // The conversion is affine, so the mean's Y'UV is the mean of the four Y'UVs.
    vec4 sum = rgb + textureOffset(tex, TexCoord0, ivec2(1, 0));
    sum += textureOffset(tex, TexCoord0, ivec2(1, 1));
    sum += textureOffset(tex, TexCoord0, ivec2(0, 1));
    vec4 src = kelpin_ClampSDR_(kelpin_RGBA2YUVA_(sum * 0.25));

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
    vec3 cleaned = kelpin_ClampSDR_(src.xyz - inside * castShift);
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

// Keyed pixels are written with alpha 0, so the output needs a format that stores alpha whatever
// the input had.
void EffectChromakey::AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) {
    format->SetPixelFormat(PixFmt::RGBA);
}

// Ignores the requested format so that the frame matches what AdjustOutputFormat announces.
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
    // A key without geometry leaves the frame unkeyed, and the division by chroma below is not
    // reached.
    if (!geometry) {
        DrawCopy(*dst, *src->FrameData(), storage);
        return;
    }
    // Luma 0.5 with chroma 0.25 gives 2; with chroma 0.0001 it would give 5000 and is held at
    // 1024.
    const float tgFi = std::min(geometry->luma / geometry->chroma, kMaxLumaRatio);
    // A castKeep of 1 makes the shift zero and leaves the colour alone. With castKeep 0.25 and a
    // ratio of 2, the luma part of castShift is 1.5, so a pixel 0.1 deep in the cone loses 0.15 of
    // luma.
    const auto noiseLevel = static_cast<float>(1.0 - settings.castKeep);
    Pass pass(storage, program);
    pass.PerPixel("tex", src).Uniform("castShift", noiseLevel * glm::vec3(tgFi, geometry->ortU));
    SetKeyCone(pass, *geometry, settings.lowerBound, settings.upperBound).DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
