#include "effects/filters/SlidingWindowBlur.h"

#include <string>

#include <fmt/format.h>

#include "framework/PackedLevels.h"

namespace Kelpin::Ogl {
namespace {

// As with the running sums, a pass sums one parity plane of its axis: plane p holds the pixels
// 2j + p, and beyond either end the frame's edge pixel. With the weights fitted as c0 + c1 i^2 the
// sum at plane sample k is c0 A + c1 Q, where over the window j = k - reach .. k + reach
//
//     A = sum P[j],   C = sum (j - k) P[j],   Q = sum (j - k)^2 P[j].
//
// A fragment sums them once at its first sample and then moves the centre one sample at a time:
// about the next centre Q' = Q - 2C + A and C' = C - A, less the sample that leaves and plus the one
// that enters. In 32-bit float A is exact; over the few dozen steps of a fragment C and Q gather an
// error that moves the result by well under a thousandth of a level even at the widest reach, and
// every fragment starts again from sums of the samples themselves.
//
// A fragment hands its outputs on as 8-bit levels packed four to a texel of each of kTargets
// unsigned integer textures (see PackedLevels.h): output m of a fragment goes to channel m % 4 of
// target m / 4, each pass's targets the layers of one array texture. The across pass's are of the
// frame's height, and their texel g of plane p (from p * groups) holds the samples from kSamples g
// on. The down pass works out each layer a of them into a strip of its own layers a kTargets-th as
// wide, in one draw: in strip a, column p * 4 groups + 4 g + c is pixel 2 (kSamples g + 4 a + c) + p
// of the frame. A last pass unpacks the down pass's layers into the frame.
constexpr int kChannels = 4;
constexpr int kTargets = 8;
constexpr int kSamples = kChannels * kTargets;
constexpr int kSampleShift = 5;
static_assert(1 << kSampleShift == kSamples && kTargets <= Surface::kMostTargets);
// Below the least reach the taps themselves cost less. The first window is summed from its samples
// up to kLeastBlockReach, where that costs about as much as the two passes that sum the blocks of
// kSamples samples (three float textures an axis); from there on from the sums of the blocks that
// it covers whole and the samples of the one it covers in part, and from kLeastRunReach on also
// from the sums of runs of kBlocksARun whole blocks (three more), so that its cost grows by three
// reads a fragment for every 128 taps a side. The parts of the window beyond the plane's ends, all
// the edge pixel, cost nothing to sum. Beyond the most reach, which only strips far longer than 3840
// reach, the running sums' cost, which does not grow, is the lower.
constexpr int kLeastSlidingReach = 6;
constexpr int kLeastBlockReach = 64;
constexpr int kBlocksARun = 8;
constexpr int kRunSamples = kBlocksARun * kSamples;
constexpr int kLeastRunReach = kRunSamples;
constexpr int kMostSlidingReach = 2000;
constexpr std::size_t kBlockSums = 3;

int Groups(int side) {
    const int plane = (side + 1) / 2;
    return (plane + kSamples - 1) / kSamples;
}

const char* const kSlidingVertex = R"glsl(
attribute vec4 vbo_xy_uv;
uniform int planeGroups;
uniform int planeRuns;
uniform int sourceGroups;
uniform int frameSide;
uniform int kernelReach;
uniform float constantTerm;
uniform float squareTerm;
flat out int groups;
flat out int runs;
flat out int acrossGroups;
flat out int side;
flat out int reach;
flat out float constantWeight;
flat out float squareWeight;

void main() {
    groups = planeGroups;
    runs = planeRuns;
    acrossGroups = sourceGroups;
    side = frameSide;
    reach = kernelReach;
    constantWeight = constantTerm;
    squareWeight = squareTerm;
    gl_Position = vec4(vbo_xy_uv.zw, 0.0, 1.0);
}
)glsl";

const char* const kFlats = R"glsl(
flat in int groups;
flat in int runs;
flat in int acrossGroups;
flat in int side;
flat in int reach;
flat in float constantWeight;
flat in float squareWeight;
)glsl";

// GLSL: `vec3 LevelAt(int sample)`, the levels of sample `sample` of the fragment's plane, with
// what it needs set once by `void Locate(ivec2 texel, int parity)`.
const char* const kAcrossSource = R"glsl(
uniform sampler2D tex;

ivec2 planeAt;
int planeParity;

void Locate(ivec2 texel, int parity) {
    planeAt = texel;
    planeParity = parity;
}

vec3 LevelAt(int sample) {
    ivec2 at = planeAt;
    at.x = clamp(2 * sample + planeParity, 0, side - 1);
    return floor(texelFetch(tex, at, 0).rgb * kPackedLevelMaximum + 0.5);
}
)glsl";

std::string DownSource() {
    return fmt::format(R"glsl(
uniform usampler2DArray tex;

ivec3 planeAt;
int planeParity;
// All ones in the channel of the texel that holds the fragment's column, else zero.
uvec4 channelMask;

void Locate(ivec2 texel, int parity) {{
    int strip = 2 * {0} * acrossGroups;
    int layer = texel.x / strip;
    int column = texel.x - layer * strip;
    int columnParity = column >= {0} * acrossGroups ? 1 : 0;
    int rest = column - columnParity * {0} * acrossGroups;
    planeAt = ivec3(columnParity * acrossGroups + rest / {0}, 0, layer);
    channelMask = uvec4(equal(ivec4(0, 1, 2, 3), ivec4(rest % {0}))) * 0xFFFFFFFFu;
    planeParity = parity;
}}

vec3 LevelAt(int sample) {{
    ivec3 at = planeAt;
    at.y = clamp(2 * sample + planeParity, 0, side - 1);
    uvec4 picked = texelFetch(tex, at, 0) & channelMask;
    uint pixel = picked.x | picked.y | picked.z | picked.w;
    return vec3(uvec3(pixel, pixel >> 8, pixel >> 16) & uvec3(0xFFu));
}}
)glsl",
                       kChannels);
}

// GLSL: `AddSamples`, which adds to a window's sums about sample `first` those of the samples `from`
// .. `to` of the fragment's plane; after the reader.
const char* const kSamplesSource = R"glsl(
void AddSamples(int from, int to, int first, inout vec3 count, inout vec3 moment, inout vec3 squares) {
    for (int sample = from; sample <= to; ++sample) {
        vec3 level = LevelAt(sample);
        float offset = float(sample - first);
        count += level;
        moment += level * offset;
        squares += level * (offset * offset);
    }
}
)glsl";

// The window's sums at the fragment's first sample, from the samples themselves.
const char* const kDirectStart = R"glsl(
void Start(ivec2 texel, int parity, int first, out vec3 count, out vec3 moment, out vec3 squares) {
    count = vec3(0.0);
    moment = vec3(0.0);
    squares = vec3(0.0);
    AddSamples(first - reach, first + reach, first, count, moment, squares);
}
)glsl";

// GLSL: `AddUnits`, which adds to a window's sums about sample `first` those of the units (blocks or
// runs of `size` samples, kept about their own first) `from` .. `to` - 1, unit u in texel `base` + u
// along the axis of `at`.
std::string UnitsSource(char axis) {
    return fmt::format(R"glsl(
void AddUnits(sampler2D countSums, sampler2D momentSums, sampler2D squareSums, ivec2 at, int base, int from, int to, int size,
              int first, inout vec3 count, inout vec3 moment, inout vec3 squares) {{
    for (int unit = from; unit < to; ++unit) {{
        at.{0} = base + unit;
        vec3 unitCount = texelFetch(countSums, at, 0).rgb;
        vec3 unitMoment = texelFetch(momentSums, at, 0).rgb;
        vec3 unitSquares = texelFetch(squareSums, at, 0).rgb;
        float offset = float(unit * size - first);
        count += unitCount;
        moment += unitMoment + offset * unitCount;
        squares += unitSquares + 2.0 * offset * unitMoment + offset * offset * unitCount;
    }}
}}
)glsl",
                       axis);
}

// The same from the sums of the blocks of kSamples samples and of the runs of kBlocksARun blocks
// that the window covers whole, the samples of the block that it covers in part, and the parts
// beyond the blocks, where every sample is the edge pixel. The blocks are laid kernel.size %
// kSamples samples back from the fragments' groups, so that every window starts a block: block t
// holds the samples from kSamples t - shift on, for t = 0 .. groups, in texel t of the fragment's
// own plane in the block textures; run t likewise in the run textures, of which there are `runs` a
// plane, none when the reach is below kLeastRunReach.
std::string BlockStart(char axis) {
    return fmt::format(R"glsl(
uniform sampler2D blockCounts;
uniform sampler2D blockMoments;
uniform sampler2D blockSquares;
uniform sampler2D runCounts;
uniform sampler2D runMoments;
uniform sampler2D runSquares;
{0}

// The sums of the offsets and of their squares from 1 to `last` (less those from `last` + 1 to 0
// when it is negative).
float OffsetsTo(float last) {{
    return last * (last + 1.0) * 0.5;
}}

float SquaresTo(float last) {{
    return last * (last + 1.0) * (2.0 * last + 1.0) / 6.0;
}}

// Samples of level `level` at the offsets `from` .. `to`.
void AddEdge(vec3 level, int from, int to, inout vec3 count, inout vec3 moment, inout vec3 squares) {{
    float low = float(from) - 1.0;
    float high = float(to);
    count += level * (high - low);
    moment += level * (OffsetsTo(high) - OffsetsTo(low));
    squares += level * (SquaresTo(high) - SquaresTo(low));
}}

void Start(ivec2 texel, int parity, int first, out vec3 count, out vec3 moment, out vec3 squares) {{
    count = vec3(0.0);
    moment = vec3(0.0);
    squares = vec3(0.0);
    int shift = reach % {1};
    int blocks = groups + 1;
    int spanLow = -shift;
    int spanEnd = blocks * {1} - shift;
    int low = first - reach;
    int high = first + reach;
    if (low < spanLow) {{
        AddEdge(LevelAt(-1), low - first, spanLow - 1 - first, count, moment, squares);
    }}
    if (high >= spanEnd) {{
        AddEdge(LevelAt(spanEnd), spanEnd - first, high - first, count, moment, squares);
    }}
    int inHigh = min(high, spanEnd - 1);
    int blockLow = (max(low, spanLow) + shift) / {1};
    int blockHigh = (inHigh + 1 + shift) / {1};
    AddSamples(blockHigh * {1} - shift, inHigh, first, count, moment, squares);
    // The blocks that runs cover: runLow .. runHigh - 1.
    int runLow = blockHigh;
    int runHigh = blockHigh;
    if (runs > 0 && (blockLow + {2} - 1) / {2} < blockHigh / {2}) {{
        runLow = (blockLow + {2} - 1) / {2} * {2};
        runHigh = blockHigh / {2} * {2};
        AddUnits(runCounts, runMoments, runSquares, texel, parity * runs, runLow / {2}, runHigh / {2}, {3},
                 first + shift, count, moment, squares);
    }}
    AddUnits(blockCounts, blockMoments, blockSquares, texel, parity * blocks, blockLow, runLow, {1}, first + shift,
             count, moment, squares);
    AddUnits(blockCounts, blockMoments, blockSquares, texel, parity * blocks, runHigh, blockHigh, {1}, first + shift,
             count, moment, squares);
}}
)glsl",
                       UnitsSource(axis), kSamples, kBlocksARun, kRunSamples);
}

// The sums of each block of kSamples samples about its first, into three float targets: block t
// from sample kSamples t - shift on, as above.
std::string BlockText(char axis, const std::string& reader) {
    return fmt::format(R"glsl(
{1}
out vec4 sums[3];
const float kPackedLevelMaximum = 255.0;
{2}
{4}
void main() {{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    int blocks = groups + 1;
    int parity = texel.{0} >= blocks ? 1 : 0;
    int first = (texel.{0} - parity * blocks) * {3} - reach % {3};
    Locate(texel, parity);
    vec3 count = vec3(0.0);
    vec3 moment = vec3(0.0);
    vec3 squares = vec3(0.0);
    AddSamples(first, first + {3} - 1, first, count, moment, squares);
    sums[0] = vec4(count, 0.0);
    sums[1] = vec4(moment, 0.0);
    sums[2] = vec4(squares, 0.0);
}}
)glsl",
                       axis, kFlats, reader, kSamples, kSamplesSource);
}

// The sums of each run of kBlocksARun blocks about its first sample, from the blocks' sums, into
// three float targets.
std::string RunText(char axis) {
    return fmt::format(R"glsl(
{1}
uniform sampler2D blockCounts;
uniform sampler2D blockMoments;
uniform sampler2D blockSquares;
out vec4 sums[3];
{2}
void main() {{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    int parity = texel.{0} >= runs ? 1 : 0;
    int firstBlock = (texel.{0} - parity * runs) * {3};
    vec3 count = vec3(0.0);
    vec3 moment = vec3(0.0);
    vec3 squares = vec3(0.0);
    AddUnits(blockCounts, blockMoments, blockSquares, texel, parity * (groups + 1), firstBlock, firstBlock + {3}, {4},
             firstBlock * {4}, count, moment, squares);
    sums[0] = vec4(count, 0.0);
    sums[1] = vec4(moment, 0.0);
    sums[2] = vec4(squares, 0.0);
}}
)glsl",
                       axis, kFlats, UnitsSource(axis), kBlocksARun, kSamples);
}

std::string SlidingText(char axis, const std::string& reader, const std::string& start) {
    std::string outputs;
    for (int m = 0; m < kSamples; ++m) {
        outputs += fmt::format(R"glsl(
    outputs[{0}] = PackLevels(vec4((constantWeight * count + squareWeight * squares) / kPackedLevelMaximum, 0.0));)glsl",
                               m % kChannels);
        if (m % kChannels == kChannels - 1) {
            outputs += fmt::format(R"glsl(
    results[{0}] = outputs;)glsl",
                                   m / kChannels);
        }
        if (m + 1 < kSamples) {
            outputs += fmt::format(R"glsl(
    Slide(first + {0}, count, moment, squares);)glsl",
                                   m);
        }
    }
    return fmt::format(R"glsl(
{1}
out uvec4 results[{2}];
{3}
{4}
{8}
{7}
// Moves the window's sums from centre `centre` to the next.
void Slide(int centre, inout vec3 count, inout vec3 moment, inout vec3 squares) {{
    float near = float(reach);
    float far = near + 1.0;
    vec3 leaving = LevelAt(centre - reach);
    vec3 entering = LevelAt(centre + reach + 1);
    squares += count - 2.0 * moment;
    moment -= count;
    count += entering - leaving;
    moment += far * leaving + near * entering;
    squares += near * near * entering - far * far * leaving;
}}

void main() {{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    int parity = texel.{0} >= groups ? 1 : 0;
    int first = (texel.{0} - parity * groups) * {5};
    Locate(texel, parity);
    vec3 count;
    vec3 moment;
    vec3 squares;
    Start(texel, parity, first, count, moment, squares);
    uvec4 outputs;{6}
}}
)glsl",
                       axis, kFlats, kTargets, kPackedLevelsGlsl, reader, kSamples, outputs, start, kSamplesSource);
}

// Pixel (x, y) of the frame: x in the down pass's strip and column (see above), y in its row of
// layer (y >> 3) % kTargets.
std::string UnpackText() {
    return fmt::format(R"glsl(
{0}
uniform usampler2DArray blurred;
uniform sampler2D tex;
{1}
void main() {{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    int column = texel.x >> 1;
    int across = column % {2};
    int x = (across / {3}) * {4} * acrossGroups + (texel.x & 1) * {3} * acrossGroups + (column / {2}) * {3} +
            across % {3};
    int row = texel.y >> 1;
    ivec3 at = ivec3(x, (texel.y & 1) * groups + row / {2}, (row / {3}) % {5});
    uint pixel = texelFetch(blurred, at, 0)[row % {3}];
    gl_FragColor = vec4(UnpackLevels(pixel).rgb, texelFetch(tex, texel, 0).a);
}}
)glsl",
                       kFlats, kPackedLevelsGlsl, kSamples, kChannels, 2 * kChannels, kTargets);
}

const ShaderSourceKeeper slideAcross{"EffectBlur_slideAcross", kSlidingVertex,
                                     [] { return SlidingText('x', kAcrossSource, kDirectStart); }, "SlidingWindowBlur"};
const ShaderSourceKeeper slideDown{"EffectBlur_slideDown", kSlidingVertex,
                                   [] { return SlidingText('y', DownSource(), kDirectStart); }, "SlidingWindowBlur"};
const ShaderSourceKeeper slideAcrossFromBlocks{"EffectBlur_slideAcrossFromBlocks", kSlidingVertex,
                                               [] { return SlidingText('x', kAcrossSource, BlockStart('x')); },
                                               "SlidingWindowBlur"};
const ShaderSourceKeeper slideDownFromBlocks{"EffectBlur_slideDownFromBlocks", kSlidingVertex,
                                             [] { return SlidingText('y', DownSource(), BlockStart('y')); },
                                             "SlidingWindowBlur"};
const ShaderSourceKeeper blocksAcross{"EffectBlur_blocksAcross", kSlidingVertex,
                                      [] { return BlockText('x', kAcrossSource); }, "SlidingWindowBlur"};
const ShaderSourceKeeper blocksDown{"EffectBlur_blocksDown", kSlidingVertex,
                                    [] { return BlockText('y', DownSource()); }, "SlidingWindowBlur"};
const ShaderSourceKeeper runSumsAcross{"EffectBlur_runsAcross", kSlidingVertex, [] { return RunText('x'); },
                                       "SlidingWindowBlur"};
const ShaderSourceKeeper runSumsDown{"EffectBlur_runsDown", kSlidingVertex, [] { return RunText('y'); },
                                     "SlidingWindowBlur"};
const ShaderSourceKeeper unpack{"EffectBlur_slideUnpack", kSlidingVertex, [] { return UnpackText(); },
                                "SlidingWindowBlur"};

// The three float textures of the sums of blocks or of runs of them.
void FitSums(std::vector<TexturePtr>& textures, int width, int height) {
    textures.resize(kBlockSums);
    for (TexturePtr& texture : textures) {
        FitTexture(texture, width, height, GL_RGBA32F);
        NearestSampled(texture);
    }
}

}  // namespace

bool UsesSlidingWindows(const GaussianKernel& kernel, const Frame& frame) {
    const GLenum format = frame.GetFirstTexture().InternalFormat();
    return kernel.size >= kLeastSlidingReach && kernel.size <= kMostSlidingReach &&
           (format == GL_RGBA8 || format == GL_RGB8);
}

void SlidingWindowBlur::Run(const FramePtr& source, const Frame& target, const GaussianKernel& kernel,
                            const ShaderStorage& storage) {
    const int width = source->GetFrameInfo().width;
    const int height = source->GetFrameInfo().height;
    const int groupsAcross = Groups(width);
    const int groupsDown = Groups(height);
    const int strip = 2 * kChannels * groupsAcross;
    FitTexture(across_, 2 * groupsAcross, height, GL_RGBA32UI, kTargets);
    NearestSampled(across_);
    FitTexture(down_, kTargets * strip, 2 * groupsDown, GL_RGBA32UI, kTargets);
    NearestSampled(down_);
    const FlatKernelFit fit = FitFlatKernel(kernel);
    const auto weights = [&](Pass& pass) -> Pass& {
        return pass.Uniform("kernelReach", kernel.size)
            .Uniform("constantTerm", static_cast<float>(fit.constant))
            .Uniform("squareTerm", static_cast<float>(fit.square));
    };
    const bool fromBlocks = kernel.size >= kLeastBlockReach;
    // Runs a plane along each axis, none when the windows do not use them.
    const bool fromRuns = kernel.size >= kLeastRunReach;
    const int runsAcross = fromRuns ? (groupsAcross + 1) / kBlocksARun : 0;
    const int runsDown = fromRuns ? (groupsDown + 1) / kBlocksARun : 0;
    if (fromBlocks) {
        // A block more than groups a plane, as the blocks lie a little back from them.
        FitSums(acrossBlocks_, 2 * (groupsAcross + 1), height);
        FitSums(downBlocks_, kTargets * strip, 2 * (groupsDown + 1));
        Pass blocks(storage, blocksAcross);
        blocks.PerPixel("tex", source)
            .Uniform("kernelReach", kernel.size)
            .Uniform("planeGroups", groupsAcross)
            .Uniform("sourceGroups", 0)
            .Uniform("frameSide", width)
            .DrawInto(acrossBlocks_);
    } else {
        acrossBlocks_.clear();
        downBlocks_.clear();
    }
    // Sums the runs of blocks along one axis from its blocks.
    const auto sumRuns = [&](const ShaderSourceKeeper& program, const std::vector<TexturePtr>& blocks,
                             const std::vector<TexturePtr>& runs, int groups, int runCount) {
        Pass(storage, program)
            .PerPixel("blockCounts", blocks[0])
            .PerPixel("blockMoments", blocks[1])
            .PerPixel("blockSquares", blocks[2])
            .Uniform("planeGroups", groups)
            .Uniform("planeRuns", runCount)
            .DrawInto(runs);
    };
    if (runsAcross > 0) {
        FitSums(acrossRuns_, 2 * runsAcross, height);
        sumRuns(runSumsAcross, acrossBlocks_, acrossRuns_, groupsAcross, runsAcross);
    } else {
        acrossRuns_.clear();
    }
    const auto bindBlocks = [&](Pass& pass, const std::vector<TexturePtr>& blocks, const std::vector<TexturePtr>& runs,
                                int runCount) -> Pass& {
        if (!fromBlocks) {
            return pass;
        }
        // Without runs the blocks stand in for them, unread: an unbound sampler would read unit 0,
        // which may hold a texture of another kind, and the draw would fail.
        const std::vector<TexturePtr>& runSums = runCount > 0 ? runs : blocks;
        return pass.PerPixel("blockCounts", blocks[0])
            .PerPixel("blockMoments", blocks[1])
            .PerPixel("blockSquares", blocks[2])
            .PerPixel("runCounts", runSums[0])
            .PerPixel("runMoments", runSums[1])
            .PerPixel("runSquares", runSums[2])
            .Uniform("planeRuns", runCount);
    };
    Pass first(storage, fromBlocks ? slideAcrossFromBlocks : slideAcross);
    weights(bindBlocks(first.PerPixel("tex", source), acrossBlocks_, acrossRuns_, runsAcross))
        .Uniform("planeGroups", groupsAcross)
        .Uniform("sourceGroups", 0)
        .Uniform("frameSide", width)
        .DrawIntoLayers(*across_);
    if (fromBlocks) {
        Pass blocks(storage, blocksDown);
        blocks.PerPixel("tex", across_)
            .Uniform("kernelReach", kernel.size)
            .Uniform("planeGroups", groupsDown)
            .Uniform("sourceGroups", groupsAcross)
            .Uniform("frameSide", height)
            .DrawInto(downBlocks_);
    }
    if (runsDown > 0) {
        FitSums(downRuns_, kTargets * strip, 2 * runsDown);
        sumRuns(runSumsDown, downBlocks_, downRuns_, groupsDown, runsDown);
    } else {
        downRuns_.clear();
    }
    Pass second(storage, fromBlocks ? slideDownFromBlocks : slideDown);
    weights(bindBlocks(second.PerPixel("tex", across_), downBlocks_, downRuns_, runsDown))
        .Uniform("planeGroups", groupsDown)
        .Uniform("sourceGroups", groupsAcross)
        .Uniform("frameSide", height)
        .DrawIntoLayers(*down_);
    Pass(storage, unpack)
        .PerPixel("blurred", down_)
        .PerPixel("tex", source)
        .Uniform("planeGroups", groupsDown)
        .Uniform("sourceGroups", groupsAcross)
        .DrawInto(target.GetFirstTexture());
}

void SlidingWindowBlur::Release() {
    across_.reset();
    down_.reset();
    acrossBlocks_.clear();
    downBlocks_.clear();
    acrossRuns_.clear();
    downRuns_.clear();
}

}  // namespace Kelpin::Ogl
