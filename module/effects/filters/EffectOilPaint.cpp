#include <algorithm>
#include <cstdint>

#include "effects/filters/FilterEffects.h"
#include "framework/Pass.h"
#include "ogl/OglManager.h"

namespace Kelpin::Ogl {
namespace {

// Texel a of the analysis frame holds the mean colour and the summed variance of the block of
// (radius + 1)^2 input texels that ends at input texel a - (0, 0), that is texels a - radius .. a.
// The analysis frame is radius larger than the input, so that the blocks after the last input
// texel exist too. Input texels are read at their centres, so that each counts whole rather than
// blended with its neighbours.
const ShaderSourceKeeper analysis{"EffectOilPaintAnalysis", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D src;
uniform float radius;
uniform vec2 sizeAnalysis;
uniform vec2 stepOrign;

const float varianceFloor = 0.00001;

void main() {
    vec2 first = floor(TexCoord0 * sizeAnalysis) - vec2(radius, radius);
    vec3 mean = vec3(0.0);
    vec3 squares = vec3(0.0);
    for (float j = 0.0; j <= radius; j += 1.0) {
        for (float i = 0.0; i <= radius; i += 1.0) {
            vec3 color = texture2D(src, (first + vec2(i, j) + 0.5) * stepOrign).rgb;
            mean += color;
            squares += color * color;
        }
    }
    float revertArea = 1.0 / ((radius + 1.0) * (radius + 1.0));
    mean = mean * revertArea;
    vec3 variance = squares * revertArea - mean * mean;
    float S0_2 = variance.r + variance.g + variance.b;
    gl_FragColor = vec4(mean, S0_2 + varianceFloor);
}
)glsl",
                                  "EffectOilPaint"};

// Each pixel is the corner of four blocks; it takes the mean of the most uniform one, the first
// of equal ones, and keeps its own alpha.
const ShaderSourceKeeper paint{"EffectOilPaint", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D stat;
uniform sampler2D orign;
uniform float radius;
uniform vec2 stepAnalysis;
uniform vec2 sizeOrign;

void main() {
    vec2 position = TexCoord0 * sizeOrign;
    vec4 blocks[4];
    blocks[0] = texture2D(stat, (position + vec2(0.0, 0.0)) * stepAnalysis);
    blocks[1] = texture2D(stat, (position + vec2(radius, 0.0)) * stepAnalysis);
    blocks[2] = texture2D(stat, (position + vec2(0.0, radius)) * stepAnalysis);
    blocks[3] = texture2D(stat, (position + vec2(radius, radius)) * stepAnalysis);
    float min_sigma2 = 1.0;
    vec3 result = vec3(0.0);
    for (int block = 0; block < 4; ++block) {
        if (blocks[block].a < min_sigma2) {
            min_sigma2 = blocks[block].a;
            result = blocks[block].rgb;
        }
    }
    gl_FragColor = vec4(result, texture2D(orign, TexCoord0).a);
}
)glsl",
                               "EffectOilPaint"};

constexpr uint32_t kBrushUnitsPerSide = 1000;
// The analysis loops run (radius + 1)^2 + radius + 1 rounds, which the software renderer stops at
// 65,535.
constexpr uint32_t kLargestRadius = 254;

}  // namespace

void EffectOilPaint::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    const Conf::FrameInfo& info = rgba->GetFrameInfo();
    const auto longer = static_cast<uint32_t>(std::max(info.width, info.height));
    const uint32_t radius =
        std::min(static_cast<uint32_t>(settings.GetBrush()) * longer / kBrushUnitsPerSide, kLargestRadius);
    const auto width = static_cast<float>(info.width);
    const auto height = static_cast<float>(info.height);
    const auto border = static_cast<float>(radius);

    // Half floats keep small variances apart, where 8 bits would make most blocks tie. Beside a
    // frame at the GL's limit the blocks past its far edges cannot all be kept; the pixels there
    // take the last block that was, which still holds them.
    const int limit = OglManager::GetInstance().MaxTextureSize();
    Conf::FrameInfo analysisInfo = info;
    analysisInfo.width = std::min(info.width + static_cast<int>(radius), limit);
    analysisInfo.height = std::min(info.height + static_cast<int>(radius), limit);
    const FramePtr statistics = Frame::CreateIntermediate(dst->GetColorSpace(), PixFmt::RGBAHalf, analysisInfo);
    const glm::vec2 analysisSize{static_cast<float>(analysisInfo.width), static_cast<float>(analysisInfo.height)};

    Pass(storage, analysis)
        .Sampled("src", rgba)
        .Uniform("radius", border)
        .Uniform("stepOrign", glm::vec2(1.0F / width, 1.0F / height))
        .Uniform("sizeAnalysis", analysisSize)
        .DrawInto(*statistics);
    Pass(storage, paint)
        .Sampled("stat", statistics)
        .PerPixel("orign", rgba)
        .Uniform("radius", border)
        .Uniform("stepAnalysis", 1.0F / analysisSize)
        .Uniform("sizeOrign", glm::vec2(width, height))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
