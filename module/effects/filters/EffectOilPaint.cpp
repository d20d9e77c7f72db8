#include <algorithm>
#include <cstdint>

#include "effects/filters/FilterEffects.h"
#include "framework/Pass.h"
#include "ogl/EnableState.h"

namespace Kelpin::Ogl {
namespace {

// The statistics of a block part into statistics along rows and then along columns: (radius + 1)
// reads a texel in each of two passes instead of (radius + 1)^2 in one. Texel (a, y) of the row
// statistics covers input texels a - radius .. a of row y, the edge texels repeated: their mean
// colour in rgb and, in alpha, the sum of the squared distances of their colours from that mean.
// Both passes update a mean and such a sum as they go, rather than summing squares and taking the
// squared mean off at the end: that difference of nearly equal numbers would lose most of the
// digits of a small variance, and with them which of two blocks is the more uniform.
const ShaderSourceKeeper rowStatistics{"EffectOilPaintRows", VShader::Id::FullFrame, R"glsl(
uniform sampler2D src;
uniform int radius;
uniform int firstRow;

void main() {
    ivec2 last = ivec2(gl_FragCoord.xy);
    ivec2 size = textureSize(src, 0);
    int right = size.x - 1;
    int row = clamp(firstRow + last.y, 0, size.y - 1);
    vec3 mean = vec3(0.0);
    float spread = 0.0;
    float count = 0.0;
    for (int i = last.x - radius; i <= last.x; ++i) {
        vec3 color = texelFetch(src, ivec2(clamp(i, 0, right), row), 0).rgb;
        count += 1.0;
        vec3 offset = color - mean;
        mean += offset / count;
        spread += dot(offset, color - mean);
    }
    gl_FragColor = vec4(mean, spread);
}
)glsl",
                                       "EffectOilPaint"};

// Texel a of the analysis frame holds the mean colour and the summed variance of the block of
// (radius + 1)^2 input texels that ends at input texel a, that is texels a - radius .. a: the row
// statistics of rows a.y - radius .. a.y merged. The analysis frame is radius larger than the
// input, so that the blocks after the last input texel exist too. It is drawn in bands of rows,
// each from row statistics that start radius rows above the band (input row firstRow at row 0).
const ShaderSourceKeeper analysis{"EffectOilPaintAnalysis", VShader::Id::FullFrame, R"glsl(
uniform sampler2D rows;
uniform int radius;
uniform int bandRow;

const float varianceFloor = 0.00001;

void main() {
    ivec2 last = ivec2(gl_FragCoord.xy);
    int first = last.y - bandRow;
    float side = float(radius) + 1.0;
    vec3 mean = vec3(0.0);
    float spread = 0.0;
    float merged = 0.0;
    for (int j = first; j <= first + radius; ++j) {
        vec4 row = texelFetch(rows, ivec2(last.x, j), 0);
        vec3 offset = row.rgb - mean;
        merged += 1.0;
        mean += offset / merged;
        spread += row.a + dot(offset, offset) * side * (merged - 1.0) / merged;
    }
    float S0_2 = spread / (side * side);
    gl_FragColor = vec4(mean, S0_2 + varianceFloor);
}
)glsl",
                                  "EffectOilPaint"};

// Each pixel is the corner of four blocks; it takes the mean of the most uniform one, the first
// of equal ones, and keeps its own alpha.
const ShaderSourceKeeper paint{"EffectOilPaint", VShader::Id::FullFrame, R"glsl(
uniform sampler2D stat;
uniform sampler2D orign;
uniform int radius;

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec4 blocks[4];
    blocks[0] = texelFetch(stat, pixel, 0);
    blocks[1] = texelFetch(stat, pixel + ivec2(radius, 0), 0);
    blocks[2] = texelFetch(stat, pixel + ivec2(0, radius), 0);
    blocks[3] = texelFetch(stat, pixel + ivec2(radius, radius), 0);
    float min_sigma2 = 1.0;
    vec3 result = vec3(0.0);
    for (int block = 0; block < 4; ++block) {
        if (blocks[block].a < min_sigma2) {
            min_sigma2 = blocks[block].a;
            result = blocks[block].rgb;
        }
    }
    gl_FragColor = vec4(result, texelFetch(orign, pixel, 0).a);
}
)glsl",
                               "EffectOilPaint"};

constexpr uint32_t kBrushUnitsPerSide = 1000;
// Blocks are at most 255 texels a side: each pass's loop then runs at most 255 rounds, far below
// the software renderer's limit of 65,535, and the analysis frame is at most 254 texels larger
// than the input.
constexpr uint32_t kLargestRadius = 254;
// The row statistics, four single floats a texel, are held for one band of the analysis frame at a
// time, so that a frame of 3840 x 2160 needs them for half its rows; more bands would cost more
// time, since each waits for the rows before it.
constexpr int kLargestBandRows = 1200;

}  // namespace

void EffectOilPaint::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    const Conf::FrameInfo& info = rgba->GetFrameInfo();
    const auto longer = static_cast<uint32_t>(std::max(info.width, info.height));
    const uint32_t radius =
        std::min(static_cast<uint32_t>(settings.GetBrush()) * longer / kBrushUnitsPerSide, kLargestRadius);
    const auto border = static_cast<int>(radius);

    // Half floats keep small variances apart, where 8 bits would make most blocks tie.
    Conf::FrameInfo analysisInfo = info;
    analysisInfo.width += border;
    analysisInfo.height += border;
    const FramePtr statistics = Frame::CreateIntermediate(dst->GetColorSpace(), PixFmt::RGBAHalf, analysisInfo);
    const int bands = (analysisInfo.height + kLargestBandRows - 1) / kLargestBandRows;
    const int bandRows = (analysisInfo.height + bands - 1) / bands;
    const TexturePtr rows = Texture::Create(analysisInfo.width, bandRows + border, GL_RGBA32F);

    for (int band = 0; band < analysisInfo.height; band += bandRows) {
        Pass(storage, rowStatistics)
            .PerPixel("src", rgba)
            .Uniform("radius", border)
            .Uniform("firstRow", band - border)
            .DrawInto(*rows);
        const EnableState scissor(GL_SCISSOR_TEST);
        glScissor(0, band, analysisInfo.width, bandRows);
        Pass(storage, analysis)
            .PerPixel("rows", rows)
            .Uniform("radius", border)
            .Uniform("bandRow", band)
            .DrawInto(*statistics);
    }
    Pass(storage, paint).PerPixel("stat", statistics).PerPixel("orign", rgba).Uniform("radius", border).DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
