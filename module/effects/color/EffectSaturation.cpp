#include <cstddef>
#include <string>
#include <vector>

#include "effects/color/AutoEffects.h"
#include "effects/color/HistogramRescale.h"
#include "effects/color/VideoYuv.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// The tables are read at the chroma levels' texel centres, and between levels linearly; both lie
// in one texture, U's in red and V's in green, so that one read gives both.
const ShaderSourceKeeper program{"EffectSaturationUV", VShader::Id::FullFrame, std::string(kVideoYuvFunctions) + R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform sampler2D tables;
uniform bool keepAlpha;

void main() {
    vec4 yuva = texture2D(tex, TexCoord0);
    vec2 chroma = (yuva.yz * 510.0 + 1.0) / 512.0;
    vec2 mapped = texture2D(tables, chroma).rg;
    vec4 color = videoRgba(vec4(yuva.x, mapped, yuva.a));
    gl_FragColor = vec4(color.rgb, keepAlpha ? color.a : 1.0);
}
)glsl",
                                 "EffectSaturation"};

constexpr int kUComponent = 1;
constexpr int kVComponent = 2;

TexturePtr TablesTexture(const std::vector<uint8_t>& tableU, const std::vector<uint8_t>& tableV) {
    const auto side = static_cast<int>(Proc::kHistogramLevels);
    std::vector<uint8_t> pairs(tableU.size() * 2);
    for (std::size_t i = 0; i < tableU.size(); ++i) {
        pairs[2 * i] = tableU[i];
        pairs[2 * i + 1] = tableV[i];
    }
    TexturePtr texture = Texture::Create(side, side, GL_RG8);
    texture->Upload(GL_RG, GL_UNSIGNED_BYTE, pairs.data());
    return texture;
}

}  // namespace

void EffectSaturation::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                  const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const bool keepAlpha = HasAlpha(dst->GetPixelFormat()) && !settings.alphaIsDisabled;
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    // Every pixel keeps its own chroma: planes of a quarter of the size would blur the colour of
    // fine detail for a change of saturation alone.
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
    const TexturePtr tables = TablesTexture(tableU, tableV);
    Pass pass(storage, program);
    pass.PerPixel("tex", yuva)
        .Uniform("lumaWeights", LumaWeights(yuva->GetColorSpace().matrix))
        .Uniform("keepAlpha", keepAlpha)
        .Uniform("tables", 1);
    tables->Use(1);
    pass.DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
