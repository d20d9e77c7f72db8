#include <string>
#include <vector>

#include "effects/color/AutoEffects.h"
#include "effects/color/HistogramRescale.h"
#include "effects/color/VideoYuv.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// The tables are read at the chroma levels' texel centres, and between levels linearly.
const ShaderSourceKeeper program{"EffectSaturationUV", VShader::Id::FullFrame, std::string(kVideoYuvFunctions) + R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform sampler2D tableU;
uniform sampler2D tableV;
uniform bool keepAlpha;

void main() {
    vec4 yuva = texture2D(tex, TexCoord0);
    vec2 chroma = (yuva.yz * 510.0 + 1.0) / 512.0;
    float u = texture2D(tableU, chroma).r;
    float v = texture2D(tableV, chroma).r;
    vec4 color = videoRgba(vec4(yuva.x, u, v, yuva.a));
    gl_FragColor = vec4(color.rgb, keepAlpha ? color.a : 1.0);
}
)glsl",
                                 "EffectSaturation"};

constexpr int kUComponent = 1;
constexpr int kVComponent = 2;

TexturePtr TableTexture(const std::vector<uint8_t>& table) {
    const auto side = static_cast<int>(Proc::kHistogramLevels);
    TexturePtr texture = Texture::Create(side, side, GL_R8);
    texture->Upload(GL_RED, GL_UNSIGNED_BYTE, table.data());
    return texture;
}

}  // namespace

void EffectSaturation::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                  const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const bool keepAlpha = HasAlpha(dst->GetPixelFormat()) && !settings.alphaIsDisabled;
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    const FramePtr yuva = ToVideoYuva(rgba, storage);
    double saturation = settings.saturation;
    if (saturation == Proc::SettingsEffectSaturation::kAutomatic) {
        const Histogram u = CalcHistogram(yuva->GetFirstTexture(), kUComponent, storage);
        const Histogram v = CalcHistogram(yuva->GetFirstTexture(), kVComponent, storage);
        saturation = Proc::CalcSaturation(u.bins, v.bins, u.total);
    }
    const std::size_t entries = Proc::kHistogramLevels * Proc::kHistogramLevels;
    std::vector<uint8_t> tableU(entries, 0);
    std::vector<uint8_t> tableV(entries, 0);
    Proc::PrepareUVTransTables(saturation, tableU.data(), tableV.data());
    const TexturePtr textureU = TableTexture(tableU);
    const TexturePtr textureV = TableTexture(tableV);
    Pass pass(storage, program);
    pass.PerPixel("tex", yuva)
        .Uniform("lumaWeights", LumaWeights(yuva->GetColorSpace().matrix))
        .Uniform("keepAlpha", keepAlpha)
        .Uniform("tableU", 1)
        .Uniform("tableV", 2);
    textureU->Use(1);
    textureV->Use(2);
    pass.DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
