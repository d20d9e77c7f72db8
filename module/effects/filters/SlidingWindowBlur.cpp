#include "effects/filters/SlidingWindowBlur.h"

#include <string>

#include <fmt/format.h>

#include "framework/PackedLevels.h"

namespace Kelpin::Ogl {
namespace {

// As with the running sums, the windows run along one parity plane of their axis: plane p holds the
// pixels 2j + p, and beyond either end the frame's edge pixel. With the weights fitted as c0 + c1 i^2
// the sum at plane sample k is c0 A + c1 Q, where over the window j = k - reach .. k + reach
//
//     A = sum P[j],   C = sum (j - k) P[j],   Q = sum (j - k)^2 P[j].
//
// A fragment sums them once at the plane's first sample and then moves the centre one sample at a
// time to its end: about the next centre Q' = Q - 2C + A and C' = C - A, less the sample that leaves
// and plus the one that enters, so that every output costs two reads. A and C are integers and kept
// exactly; Q, in float, takes one rounding a step, which over the longest plane moves a result by
// under a hundredth of a level.
//
// A fragment thus works out a whole line and writes it with imageStore, as 8-bit levels packed four
// to a texel of an unsigned integer texture (see PackedLevels.h). The pass across takes a row, both
// planes at once, and writes texel g of it with pixels 4 g .. 4 g + 3; the pass down takes the four
// columns of such a texel in one plane of the rows. The texels are kept in strips kStrip texels
// wide, one a layer of an array texture, so that a column's texels lie close together in memory;
// texel g of row y is texel g % kStrip of row y of layer g / kStrip. A last pass unpacks the pass
// down's texels into the frame.
constexpr int kPixelsATexel = 4;
constexpr int kStrip = 4;
// Below the least reach the taps themselves cost less; beyond the most, which only strips far
// longer than 3840 reach, the running sums' cost, which does not grow, is the lower.
constexpr int kLeastSlidingReach = 6;
constexpr int kMostSlidingReach = 2000;

// The fragments of a pass are its lines, laid over kTilesASide x kTilesASide tiles of the software
// renderer's kTileSide pixels (which it shades in parallel) in blocks of 4 x 4 lines (which it shades
// together): block b at rows 4 (b / tiles) of tile b % tiles, which holds at most kTileSide / 4 of
// them. The other fragments of the scratch target are discarded.
constexpr int kTileSide = 64;
constexpr int kTilesASide = 8;
constexpr int kLaneSide = kTileSide * kTilesASide;
constexpr int kMostLanes = kTilesASide * kTilesASide * kTileSide / 4 * 16;
static_assert(kMostLanes >= 16384, "a pass takes a line of each row or of each four columns of a frame 16384 wide");

int Groups(int side) {
    return (side + kPixelsATexel - 1) / kPixelsATexel;
}

const char* const kSlidingVertex = R"glsl(
attribute vec4 vbo_xy_uv;
uniform int frameSide;
uniform int kernelReach;
uniform int lineCount;
uniform float constantTerm;
uniform float squareTerm;
flat out int side;
flat out int reach;
flat out int lines;
flat out float constantWeight;
flat out float squareWeight;

void main() {
    side = frameSide;
    reach = kernelReach;
    lines = lineCount;
    constantWeight = constantTerm;
    squareWeight = squareTerm;
    gl_Position = vec4(vbo_xy_uv.zw, 0.0, 1.0);
}
)glsl";

// What both passes share: the fragment's line, the window's sums and the strips' texels.
std::string WindowSource() {
    return fmt::format(R"glsl(
flat in int side;
flat in int reach;
flat in int lines;
flat in float constantWeight;
flat in float squareWeight;
{0}

// The fragment's line, or -1 for a fragment that has none.
int Line() {{
    ivec2 at = ivec2(gl_FragCoord.xy);
    ivec2 inTile = at % {1};
    if (inTile.x >= 4) {{
        return -1;
    }}
    int block = (inTile.y / 4) * {2} + (at.y / {1}) * {3} + at.x / {1};
    int line = block * 16 + (inTile.y % 4) * 4 + inTile.x;
    return line < lines ? line : -1;
}}

ivec3 StripTexel(int group, int row) {{
    return ivec3(group % {4}, row, group / {4});
}}

struct Window {{
    ivec3 count;
    ivec3 moment;
    vec3 squares;
}};

int OffsetsTo(int last) {{
    return last * (last + 1) / 2;
}}

float SquaresTo(int last) {{
    float end = float(last);
    return end * (end + 1.0) * (2.0 * end + 1.0) / 6.0;
}}

// The window about sample 0 of a plane of `length` samples, less the samples 0 .. min(reach,
// length - 1) that Add adds; before the plane every sample is `low`, after it `high`.
Window Start(ivec3 low, ivec3 high, int length) {{
    Window window;
    window.count = low * reach;
    window.moment = -low * OffsetsTo(reach);
    window.squares = vec3(low) * SquaresTo(reach);
    if (reach >= length) {{
        window.count += high * (reach - length + 1);
        window.moment += high * (OffsetsTo(reach) - OffsetsTo(length - 1));
        window.squares += vec3(high) * (SquaresTo(reach) - SquaresTo(length - 1));
    }}
    return window;
}}

void Add(inout Window window, ivec3 level, int offset) {{
    window.count += level;
    window.moment += level * offset;
    window.squares += vec3(level) * float(offset * offset);
}}

// Moves the window's centre one sample on.
void Slide(inout Window window, ivec3 leaving, ivec3 entering) {{
    int near = reach;
    int far = reach + 1;
    window.squares += vec3(window.count - 2 * window.moment) + vec3(entering * (near * near) - leaving * (far * far));
    window.moment -= window.count;
    window.count += entering - leaving;
    window.moment += far * leaving + near * entering;
}}

uint Result(Window window) {{
    vec3 sum = constantWeight * vec3(window.count) + squareWeight * window.squares;
    return PackLevels(vec4(sum / kPackedLevelMaximum, 0.0));
}}

ivec3 Levels(uint pixel) {{
    return ivec3(uvec3(pixel, pixel >> 8, pixel >> 16) & uvec3(0xFFu));
}}
)glsl",
                       kPackedLevelsGlsl, kTileSide, kTilesASide * kTilesASide, kTilesASide, kStrip);
}

// A row of the source, into texels of four pixels: pixel 4 g + 2 i + p is sample 2 g + i of plane p.
std::string AcrossText() {
    return fmt::format(R"glsl(
{0}
uniform sampler2D tex;
writeonly uniform uimage2DArray sums;

int row;

ivec3 PixelAt(int x) {{
    return ivec3(texelFetch(tex, ivec2(clamp(x, 0, side - 1), row), 0).rgb * kPackedLevelMaximum + 0.5);
}}

void SlideBoth(inout Window even, inout Window odd, int centre) {{
    Slide(even, PixelAt(2 * (centre - reach)), PixelAt(2 * (centre + reach + 1)));
    Slide(odd, PixelAt(2 * (centre - reach) + 1), PixelAt(2 * (centre + reach + 1) + 1));
}}

void main() {{
    row = Line();
    if (row < 0) {{
        discard;
    }}
    ivec3 low = PixelAt(0);
    ivec3 high = PixelAt(side - 1);
    Window even = Start(low, high, (side + 1) / 2);
    Window odd = Start(low, high, side / 2);
    int lastOdd = min(reach, side / 2 - 1);
    for (int sample = 0; sample <= min(reach, (side + 1) / 2 - 1); ++sample) {{
        Add(even, PixelAt(2 * sample), sample);
        if (sample <= lastOdd) {{
            Add(odd, PixelAt(2 * sample + 1), sample);
        }}
    }}
    int groups = (side + 3) / 4;
    for (int group = 0; group < groups; ++group) {{
        uvec4 texel;
        texel.x = Result(even);
        texel.y = Result(odd);
        SlideBoth(even, odd, 2 * group);
        texel.z = Result(even);
        texel.w = Result(odd);
        SlideBoth(even, odd, 2 * group + 1);
        imageStore(sums, StripTexel(group, row), texel);
    }}
    gl_FragColor = vec4(0.0);
}}
)glsl",
                       WindowSource());
}

// Four columns of the pass across's texels in one plane of the rows: line 2 g + p takes texel g of
// the rows 2 k + p.
std::string DownText() {
    return fmt::format(R"glsl(
{0}
uniform usampler2DArray tex;
writeonly uniform uimage2DArray sums;

int group;
int parity;

uvec4 TexelAt(int sample) {{
    return texelFetch(tex, StripTexel(group, clamp(2 * sample + parity, 0, side - 1)), 0);
}}

void main() {{
    int line = Line();
    if (line < 0) {{
        discard;
    }}
    group = line / 2;
    parity = line % 2;
    int length = (side - parity + 1) / 2;
    uvec4 low = TexelAt(-1);
    uvec4 high = TexelAt(length);
    Window first = Start(Levels(low.x), Levels(high.x), length);
    Window second = Start(Levels(low.y), Levels(high.y), length);
    Window third = Start(Levels(low.z), Levels(high.z), length);
    Window fourth = Start(Levels(low.w), Levels(high.w), length);
    int last = min(reach, length - 1);
    for (int sample = 0; sample <= last; ++sample) {{
        uvec4 texel = TexelAt(sample);
        Add(first, Levels(texel.x), sample);
        Add(second, Levels(texel.y), sample);
        Add(third, Levels(texel.z), sample);
        Add(fourth, Levels(texel.w), sample);
    }}
    for (int centre = 0; centre < length; ++centre) {{
        imageStore(sums, StripTexel(group, 2 * centre + parity),
                   uvec4(Result(first), Result(second), Result(third), Result(fourth)));
        uvec4 leaving = TexelAt(centre - reach);
        uvec4 entering = TexelAt(centre + reach + 1);
        Slide(first, Levels(leaving.x), Levels(entering.x));
        Slide(second, Levels(leaving.y), Levels(entering.y));
        Slide(third, Levels(leaving.z), Levels(entering.z));
        Slide(fourth, Levels(leaving.w), Levels(entering.w));
    }}
    gl_FragColor = vec4(0.0);
}}
)glsl",
                       WindowSource());
}

std::string UnpackText() {
    return fmt::format(R"glsl(
{0}
uniform usampler2DArray blurred;
uniform sampler2D tex;

void main() {{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    int group = texel.x / 4;
    uint pixel = texelFetch(blurred, ivec3(group % {1}, texel.y, group / {1}), 0)[texel.x % 4];
    gl_FragColor = vec4(UnpackLevels(pixel).rgb, texelFetch(tex, texel, 0).a);
}}
)glsl",
                       kPackedLevelsGlsl, kStrip);
}

constexpr const char* kImageWrites = "#extension GL_ARB_shader_image_load_store : require\n";

const ShaderSourceKeeper slideAcross{"EffectBlur_slideAcross", kSlidingVertex, [] { return AcrossText(); },
                                     "SlidingWindowBlur", kImageWrites};
const ShaderSourceKeeper slideDown{"EffectBlur_slideDown", kSlidingVertex, [] { return DownText(); },
                                   "SlidingWindowBlur", kImageWrites};
const ShaderSourceKeeper unpack{"EffectBlur_slideUnpack", VShader::Id::FullFrame, [] { return UnpackText(); },
                                "SlidingWindowBlur"};

}  // namespace

bool UsesSlidingWindows(const GaussianKernel& kernel, const Frame& frame) {
    const GLenum format = frame.GetFirstTexture().InternalFormat();
    const Conf::FrameInfo& info = frame.GetFrameInfo();
    return kernel.size >= kLeastSlidingReach && kernel.size <= kMostSlidingReach &&
           (format == GL_RGBA8 || format == GL_RGB8) && info.height <= kMostLanes &&
           2 * Groups(info.width) <= kMostLanes;
}

void SlidingWindowBlur::Run(const FramePtr& source, const Frame& target, const GaussianKernel& kernel,
                            const ShaderStorage& storage) {
    const int width = source->GetFrameInfo().width;
    const int height = source->GetFrameInfo().height;
    const int groups = Groups(width);
    const int strips = (groups + kStrip - 1) / kStrip;
    FitTexture(across_, kStrip, height, GL_RGBA32UI, strips);
    NearestSampled(across_);
    FitTexture(down_, kStrip, height, GL_RGBA32UI, strips);
    NearestSampled(down_);
    FitTexture(lanes_, kLaneSide, kLaneSide, GL_R8);
    const FlatKernelFit fit = FitFlatKernel(kernel);
    const auto slide = [&](const ShaderSourceKeeper& program, const TexturePtr& from, const TexturePtr& into, int side,
                           int lines) {
        Pass(storage, program)
            .PerPixel("tex", from)
            .Writes("sums", into)
            .Uniform("frameSide", side)
            .Uniform("kernelReach", kernel.size)
            .Uniform("lineCount", lines)
            .Uniform("constantTerm", static_cast<float>(fit.constant))
            .Uniform("squareTerm", static_cast<float>(fit.square))
            .DrawInto(*lanes_);
    };
    slide(slideAcross, TexturePtr(&source->GetFirstTexture()), across_, width, height);
    slide(slideDown, across_, down_, height, 2 * groups);
    Pass(storage, unpack).PerPixel("blurred", down_).PerPixel("tex", source).DrawInto(target.GetFirstTexture());
}

void SlidingWindowBlur::Release() {
    across_.reset();
    down_.reset();
    lanes_.reset();
}

}  // namespace Kelpin::Ogl
