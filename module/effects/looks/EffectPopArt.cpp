#include <algorithm>

#include "effects/looks/LookEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Tiles are numbered down each column; the darkest band gets a hue of its own.
const ShaderSourceKeeper program{"EffectPopArt", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float offset;
uniform float saturation;
uniform float hue;
uniform float scale;
uniform int levels;
uniform vec2 amount;

const float kDarkHueShift = 0.2;
const float kDarkBrightness = 1.5;

vec3 hsvToRgb(vec3 hsv) {
    vec3 ramp = clamp(abs(fract(hsv.x + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
    return hsv.z * mix(vec3(1.0), ramp, hsv.y);
}

void main() {
    vec2 cell = floor(TexCoord0 * amount);
    vec4 source = texture2D(tex, fract(TexCoord0 * amount));
    float luma = kelpin_RGBA2Y_(source);
    float bands = float(levels);
    float tileHue = hue + (cell.x * amount.y + cell.y) * scale;
    float value = offset + (floor((luma - offset) * bands) + 0.5) / bands;
    if (value <= offset) {
        tileHue += kDarkHueShift;
        value = offset * kDarkBrightness;
    }
    gl_FragColor = vec4(hsvToRgb(vec3(fract(tileHue), saturation, min(1.0, value))), source.a);
}
)glsl",
                                 "EffectPopArt"};

constexpr double kBlurRadius = 0.002;

}  // namespace

Conf::FrameInfo PopArtFrameInfo(const Conf::FrameInfo& info, int tilesDown, int tilesAcross, bool enlarge) {
    const double ratio = static_cast<double>(std::max(tilesDown, 1)) / std::max(tilesAcross, 1);
    Conf::FrameInfo result = info;
    if (enlarge ? ratio > 1 : ratio < 1) {
        result.height = static_cast<int>(info.height * ratio);
    } else if (enlarge ? 1 / ratio > 1 : 1 / ratio < 1) {
        result.width = static_cast<int>(info.width / ratio);
    }
    result.width = std::max(result.width, 1);
    result.height = std::max(result.height, 1);
    return result;
}

void EffectPopArt::AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) {
    const auto settings = CopySettings();
    format->SetFrameInfo(PopArtFrameInfo(format->GetFrameInfo(), settings.GetTilesDown(), settings.GetTilesAcross(),
                                         settings.enlargeFrame != 0));
    OneInputEffectAlgorithm::AdjustOutputFormat(format);
}

DataVideoPtr EffectPopArt::CreateDst(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
                                     double progress) {
    const auto settings = CopySettings();
    return OneInputEffectAlgorithm::CreateDst(
        colorSpace, format,
        PopArtFrameInfo(info, settings.GetTilesDown(), settings.GetTilesAcross(), settings.enlargeFrame != 0),
        progress);
}

void EffectPopArt::Processing(FramePtr& dst, DataVideoPtr& src, double time, double progress,
                              const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    FramePtr softened = Frame::CreateIntermediate(dst->GetColorSpace(), dst->GetPixelFormat(), src->GetFrameInfo());
    blur_.SetSettings(Proc::SettingsEffectBlurGaussian(kBlurRadius));
    blur_.Processing(softened, src, time, progress, storage, cache);

    const auto tileScale = static_cast<float>(settings.reverseHue ? -settings.scale : settings.scale);
    Pass(storage, program)
        .Sampled("tex", softened)
        .Uniform("saturation", settings.saturation)
        .Uniform("hue", settings.hue)
        .Uniform("offset", settings.offset)
        .Uniform("scale", tileScale)
        .Uniform("levels", std::max(settings.GetLevels(), 1))
        .Uniform("amount", glm::vec2(settings.GetTilesAcross(), settings.GetTilesDown()))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
