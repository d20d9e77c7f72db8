#include <algorithm>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "effects/filters/FilterEffects.h"
#include "framework/Pass.h"
#include "ogl/EnableState.h"
#include "ogl/OglManager.h"

namespace Kelpin::Ogl {
namespace {

// A fragment of the two statistics passes works out kLayers results side by side, into the layers
// of an array texture: the windows of neighbouring results share all but one of their texels, so
// that it reads radius + kLayers texels for kLayers results instead of radius + 1 for each.
constexpr int kLayers = 8;
static_assert(kLayers <= Surface::kMostTargets);

// The statistics of a block part into statistics down columns and then across rows: each pass
// sums one axis. Column statistics (x, b) cover input texels b - radius .. b of column x, the edge
// texels repeated: their mean colour in rgb and, in alpha, the sum of the squared distances of
// their colours from that mean. Both passes sum distances from one texel of the window they start
// with, not the plain values and their squares: a sum of squares less the squared mean, a
// difference of nearly equal numbers, would lose most of the digits of a small variance, and with
// them which of two blocks is the more uniform. That texel lies within a few texels of every
// window of the fragment, so the distances are never much larger than the spread itself. A window
// moves on by adding the distance of the texel that enters and taking away that of the one that
// leaves.
//
// The column statistics are drawn for one band of the analysis frame's rows at a time, from row
// bandRow on: layer i of their texture holds, at texel (x, k), those of band row k kLayers + i.
std::string ColumnStatisticsText() {
    return fmt::format(R"glsl(
uniform sampler2D src;
uniform int radius;
uniform int bandRow;
out vec4 statistics[{0}];

int column;
int bottom;

vec3 Colour(int row) {{
    return texelFetch(src, ivec2(column, clamp(row, 0, bottom)), 0).rgb;
}}

void main() {{
    ivec2 at = ivec2(gl_FragCoord.xy);
    column = at.x;
    bottom = textureSize(src, 0).y - 1;
    int last = bandRow + at.y * {0};
    vec3 reference = Colour(last);
    // Rows last - radius + i, which leave the window one after the other.
    vec3 leaving[{1}];
    vec3 offsets = vec3(0.0);
    float squares = 0.0;
    for (int i = 0; i < {1}; ++i) {{
        leaving[i] = Colour(last - radius + i) - reference;
        if (i < radius) {{
            offsets += leaving[i];
            squares += dot(leaving[i], leaving[i]);
        }}
    }}
    for (int j = last - radius + {1}; j < last; ++j) {{
        vec3 offset = Colour(j) - reference;
        offsets += offset;
        squares += dot(offset, offset);
    }}
    float count = float(radius) + 1.0;
    for (int i = 0; i < {0}; ++i) {{
        if (i > 0) {{
            vec3 entering = Colour(last + i) - reference;
            offsets += entering - leaving[i - 1];
            squares += dot(entering, entering) - dot(leaving[i - 1], leaving[i - 1]);
        }}
        statistics[i] = vec4(reference + offsets / count, squares - dot(offsets, offsets) / count);
    }}
}}
)glsl",
                       kLayers, kLayers - 1);
}

const ShaderSourceKeeper columnStatistics{"EffectOilPaintColumns", VShader::Id::FullFrame, ColumnStatisticsText(),
                                          "EffectOilPaint"};

// Texel a of the analysis frame holds the mean colour and the summed variance of the block of
// (radius + 1)^2 input texels that ends at input texel a, that is texels a - radius .. a: the
// column statistics of columns a.x - radius .. a.x merged. The analysis frame is radius larger
// than the input, so that the blocks after the last input texel exist too. It is drawn band by
// band; layer i of its texture holds, at texel (g, y), analysis texel (g kLayers + i, y).
std::string AnalysisText() {
    return fmt::format(R"glsl(
uniform sampler2DArray columns;
uniform int radius;
uniform int bandRow;
out vec4 statistics[{0}];

const float varianceFloor = 0.00001;

ivec3 at;
int right;

vec4 Column(int x) {{
    at.x = clamp(x, 0, right);
    return texelFetch(columns, at, 0);
}}

void main() {{
    ivec2 fragment = ivec2(gl_FragCoord.xy);
    int row = fragment.y - bandRow;
    at = ivec3(0, row / {0}, row % {0});
    right = textureSize(columns, 0).x - 1;
    int last = fragment.x * {0};
    vec4 reference = Column(last);
    // Columns last - radius + i, which leave the window one after the other: their mean's offset
    // from the reference and their own spread.
    vec4 leaving[{1}];
    vec3 offsets = vec3(0.0);
    float squares = 0.0;
    float spread = reference.a;
    for (int i = 0; i < {1}; ++i) {{
        vec4 column = Column(last - radius + i);
        leaving[i] = vec4(column.rgb - reference.rgb, column.a);
        if (i < radius) {{
            offsets += leaving[i].rgb;
            squares += dot(leaving[i].rgb, leaving[i].rgb);
            spread += leaving[i].a;
        }}
    }}
    for (int x = last - radius + {1}; x < last; ++x) {{
        vec4 column = Column(x);
        vec3 offset = column.rgb - reference.rgb;
        offsets += offset;
        squares += dot(offset, offset);
        spread += column.a;
    }}
    float side = float(radius) + 1.0;
    for (int i = 0; i < {0}; ++i) {{
        if (i > 0) {{
            vec4 column = Column(last + i);
            vec3 entering = column.rgb - reference.rgb;
            offsets += entering - leaving[i - 1].rgb;
            squares += dot(entering, entering) - dot(leaving[i - 1].rgb, leaving[i - 1].rgb);
            spread += column.a - leaving[i - 1].a;
        }}
        vec3 shift = offsets / side;
        float S0_2 = (spread + (squares - dot(offsets, shift)) * side) / (side * side);
        statistics[i] = vec4(reference.rgb + shift, S0_2 + varianceFloor);
    }}
}}
)glsl",
                       kLayers, kLayers - 1);
}

const ShaderSourceKeeper analysis{"EffectOilPaintAnalysis", VShader::Id::FullFrame, AnalysisText(), "EffectOilPaint"};

// Each pixel is the corner of four blocks; it takes the mean of the most uniform one, the first
// of equal ones, and keeps its own alpha.
std::string PaintText() {
    return fmt::format(R"glsl(
uniform sampler2DArray stat;
uniform sampler2D orign;
uniform int radius;
uniform ivec2 lastBlock;

vec4 Block(ivec2 block) {{
    block = min(block, lastBlock);
    return texelFetch(stat, ivec3(block.x / {0}, block.y, block.x % {0}), 0);
}}

void main() {{
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec4 blocks[4];
    blocks[0] = Block(pixel);
    blocks[1] = Block(pixel + ivec2(radius, 0));
    blocks[2] = Block(pixel + ivec2(0, radius));
    blocks[3] = Block(pixel + ivec2(radius, radius));
    float min_sigma2 = 1.0;
    vec3 result = vec3(0.0);
    for (int block = 0; block < 4; ++block) {{
        if (blocks[block].a < min_sigma2) {{
            min_sigma2 = blocks[block].a;
            result = blocks[block].rgb;
        }}
    }}
    gl_FragColor = vec4(result, texelFetch(orign, pixel, 0).a);
}}
)glsl",
                       kLayers);
}

const ShaderSourceKeeper paint{"EffectOilPaint", VShader::Id::FullFrame, PaintText(), "EffectOilPaint"};

constexpr uint32_t kBrushUnitsPerSide = 1000;
// Blocks are at most 255 texels a side: each pass's loop then runs at most 255 rounds, far below
// the software renderer's limit of 65,535, and the analysis frame is at most 254 texels larger
// than the input, and no larger than the GL holds.
constexpr uint32_t kLargestRadius = 254;
// The column statistics, four single floats a texel, are held for one band of the analysis
// frame's rows at a time, so that a frame of 3840 x 2160 needs them for half its rows; more bands
// would cost more time, since each waits for the statistics before it.
constexpr int kLargestBandRows = 1200;

int Layered(int side) {
    return (side + kLayers - 1) / kLayers;
}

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
    const TexturePtr statistics =
        Texture::CreateLayers(Layered(analysisInfo.width), analysisInfo.height, kLayers, GL_RGBA16F);
    const int bands = (analysisInfo.height + kLargestBandRows - 1) / kLargestBandRows;
    const int bandRows = (analysisInfo.height + bands - 1) / bands;
    const TexturePtr columns = Texture::CreateLayers(info.width, Layered(bandRows), kLayers, GL_RGBA32F);

    for (int band = 0; band < analysisInfo.height; band += bandRows) {
        Pass(storage, columnStatistics)
            .PerPixel("src", rgba)
            .Uniform("radius", border)
            .Uniform("bandRow", band)
            .DrawIntoLayers(*columns);
        const EnableState scissor(GL_SCISSOR_TEST);
        glScissor(0, band, statistics->Width(), bandRows);
        Pass(storage, analysis)
            .PerPixel("columns", columns)
            .Uniform("radius", border)
            .Uniform("bandRow", band)
            .DrawIntoLayers(*statistics);
    }
    Pass(storage, paint)
        .PerPixel("stat", statistics)
        .PerPixel("orign", rgba)
        .Uniform("radius", border)
        .Uniform("lastBlock", glm::ivec2(analysisInfo.width - 1, analysisInfo.height - 1))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
