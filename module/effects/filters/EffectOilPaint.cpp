#include <algorithm>
#include <cstdint>

#include "effects/filters/FilterEffects.h"
#include "framework/Pass.h"
#include "ogl/EnableState.h"
#include "ogl/OglManager.h"

namespace Kelpin::Ogl {
namespace {

// The statistics of a block part into statistics down columns and then across rows: (radius + 1)
// reads a texel in each of two passes instead of (radius + 1)^2 in one. Texel (x, b) of the column
// statistics covers input texels b - radius .. b of column x, the edge texels repeated: their mean
// colour in rgb and, in alpha, the sum of the squared distances of their colours from that mean.
// Both passes sum distances from the last texel they read, not the plain values and their squares:
// a sum of squares less the squared mean, a difference of nearly equal numbers, would lose most of
// the digits of a small variance, and with them which of two blocks is the more uniform. The last
// texel is one of those summed, so the distances are never much larger than the spread itself.
// The column statistics are drawn for one band of the analysis frame's rows at a time, from row
// bandRow on.
const ShaderSourceKeeper columnStatistics{"EffectOilPaintColumns", VShader::Id::FullFrame, R"glsl(
uniform sampler2D src;
uniform int radius;
uniform int bandRow;

void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    int last = bandRow + at.y;
    int bottom = textureSize(src, 0).y - 1;
    vec3 reference = texelFetch(src, ivec2(at.x, min(last, bottom)), 0).rgb;
    vec3 offsets = vec3(0.0);
    float squares = 0.0;
    for (int j = last - radius; j < last; ++j) {
        vec3 offset = texelFetch(src, ivec2(at.x, clamp(j, 0, bottom)), 0).rgb - reference;
        offsets += offset;
        squares += dot(offset, offset);
    }
    float count = float(radius) + 1.0;
    gl_FragColor = vec4(reference + offsets / count, squares - dot(offsets, offsets) / count);
}
)glsl",
                                          "EffectOilPaint"};

// Texel a of the analysis frame holds the mean colour and the summed variance of the block of
// (radius + 1)^2 input texels that ends at input texel a, that is texels a - radius .. a: the
// column statistics of columns a.x - radius .. a.x merged. The analysis frame is radius larger
// than the input, so that the blocks after the last input texel exist too.
const ShaderSourceKeeper analysis{"EffectOilPaintAnalysis", VShader::Id::FullFrame, R"glsl(
uniform sampler2D columns;
uniform int radius;
uniform int bandRow;

const float varianceFloor = 0.00001;

void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    int row = at.y - bandRow;
    int right = textureSize(columns, 0).x - 1;
    float side = float(radius) + 1.0;
    vec4 reference = texelFetch(columns, ivec2(min(at.x, right), row), 0);
    vec3 offsets = vec3(0.0);
    float squares = 0.0;
    float spread = reference.a;
    for (int i = at.x - radius; i < at.x; ++i) {
        vec4 column = texelFetch(columns, ivec2(clamp(i, 0, right), row), 0);
        vec3 offset = column.rgb - reference.rgb;
        offsets += offset;
        squares += dot(offset, offset);
        spread += column.a;
    }
    vec3 shift = offsets / side;
    spread += (squares - dot(offsets, shift)) * side;
    float S0_2 = spread / (side * side);
    gl_FragColor = vec4(reference.rgb + shift, S0_2 + varianceFloor);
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
    ivec2 lastBlock = textureSize(stat, 0) - 1;
    vec4 blocks[4];
    blocks[0] = texelFetch(stat, pixel, 0);
    blocks[1] = texelFetch(stat, min(pixel + ivec2(radius, 0), lastBlock), 0);
    blocks[2] = texelFetch(stat, min(pixel + ivec2(0, radius), lastBlock), 0);
    blocks[3] = texelFetch(stat, min(pixel + ivec2(radius, radius), lastBlock), 0);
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
// than the input, and no larger than the GL holds.
constexpr uint32_t kLargestRadius = 254;
// The column statistics, four single floats a texel, are held for one band of the analysis
// frame's rows at a time, so that a frame of 3840 x 2160 needs them for half its rows; more bands
// would cost more time, since each waits for the statistics before it.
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

    // Half floats keep small variances apart, where 8 bits would make most blocks tie. Beside a
    // frame at the GL's limit the blocks past its far edges cannot all be kept; the pixels there
    // take the last block that was, which still holds them.
    const int limit = OglManager::GetInstance().MaxTextureSize();
    Conf::FrameInfo analysisInfo = info;
    analysisInfo.width = std::min(info.width + border, limit);
    analysisInfo.height = std::min(info.height + border, limit);
    const FramePtr statistics = Frame::CreateIntermediate(dst->GetColorSpace(), PixFmt::RGBAHalf, analysisInfo);
    const int bands = (analysisInfo.height + kLargestBandRows - 1) / kLargestBandRows;
    const int bandRows = (analysisInfo.height + bands - 1) / bands;
    const TexturePtr columns = Texture::Create(info.width, bandRows, GL_RGBA32F);

    for (int band = 0; band < analysisInfo.height; band += bandRows) {
        Pass(storage, columnStatistics)
            .PerPixel("src", rgba)
            .Uniform("radius", border)
            .Uniform("bandRow", band)
            .DrawInto(*columns);
        const EnableState scissor(GL_SCISSOR_TEST);
        glScissor(0, band, analysisInfo.width, bandRows);
        Pass(storage, analysis)
            .PerPixel("columns", columns)
            .Uniform("radius", border)
            .Uniform("bandRow", band)
            .DrawInto(*statistics);
    }
    Pass(storage, paint).PerPixel("stat", statistics).PerPixel("orign", rgba).Uniform("radius", border).DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
