#include "effects/filters/EffectGaussianBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "effects/filters/RunningSumBlur.h"
#include "effects/filters/SlidingWindowBlur.h"
#include "framework/GaussianBlur.h"

namespace Kelpin::Ogl {
namespace {

// The blur's taps lie two texels apart, so the sum at a pixel reads only pixels of its own parity
// in each direction: it is a dense Gaussian over each of the frame's four parity planes, and the
// clamp to the frame's edge gives each plane the frame's edge pixel beyond its ends. Where the
// deviation is large the planes are blurred at a reduced resolution instead:
//
//   1. a pyramid: each level filters the previous one by [1 4 6 4 1] / 16 along each axis and keeps
//      every other sample, so that level l samples the planes every m = 2^l texels, smooth enough
//      by then that nothing folds back;
//   2. at the last level a sampled Gaussian whose variance, added to the pyramid's (m^2 - 1) / 3
//      and the upsampling's m^2 / 3, gives the kernel's own, cut off where the kernel is;
//   3. back to the frame by cubic B-spline approximation, across and then down.
//
// Within a level each axis holds the two parity planes side by side in blocks, each block with a
// margin of samples before its first and after its last; the filtering's reads beyond a block take
// its end sample, which by then equals every sample beyond (the frame's edge pixel filtered with
// itself). Levels are kept in 32-bit float, so that only the last step rounds to 8 bits: through
// half float the result came out darker by about half a level.

// The coarsest level keeps at least this many of its samples to the kernel's deviation: the
// upsampling is then within about a third of a level of the dense sum along each axis.
constexpr float kSamplesPerDeviation = 1.55F;
// From the fourth level on, where the smooth steps' own spread has grown to nearly the B-spline's,
// they blurred the kernel's sharp cut-off at three deviations enough with 1.55 samples that a hard
// edge came out two levels off at that distance, just past the start of each depth; those levels
// keep at least 2 samples to a deviation, and the result is within one level there. The coarse
// passes at such a level cover a 256th of the frame or less, so the extra taps cost next to nothing.
constexpr int kFirstWideLevel = 4;
constexpr float kWideSamplesPerDeviation = 2.0F;
// The coarse Gaussian reaches three deviations of fewer than four samples (the level before the
// fourth is kept up to that), and the upsampling one more before and two after.
constexpr int kCoarseReach = 12;
constexpr int kBlockMargin = kCoarseReach + 2;
constexpr int kBlockExtra = 2 * kBlockMargin + 1;
// The one-axis reductions keep the levels of a frame of 8 bits in 16-bit fixed point, half the
// bytes of float and 256 steps to a level: through half float, whose steps near white are an
// eighth of a level, the bars of ramps beside hard edges came out two levels dark. A float frame
// may hold values beyond 0 to 1, which fixed point would clamp: its levels are float.
GLenum ReductionFormat(const Frame& frame) {
    const GLenum source = frame.GetFirstTexture().InternalFormat();
    return source == GL_RGBA8 || source == GL_RGB8 ? GL_RGBA16 : GL_RGBA32F;
}

// Where a pass finds sample c of parity plane p along its axis: at
// p * block + clamp(step * c + p * parityShift + offset, 0, last). The frame itself interleaves its
// planes (step 2, parity shift 1); the levels hold them in blocks (step 1, offset the margin).
struct AxisLayout {
    int block;
    int step;
    int parityShift;
    int offset;
    int last;
};

AxisLayout FrameAxis(int size) {
    return {0, 2, 1, 0, size - 1};
}

/// The samples of one parity plane at level `level`: ceil of half the side over 2^level.
int LevelSamples(int side, int level) {
    const int plane = (side + 1) / 2;
    return (plane + (1 << level) - 1) >> level;
}

AxisLayout LevelAxis(int side, int level) {
    const int samples = LevelSamples(side, level);
    return {samples + kBlockExtra, 1, 0, kBlockMargin, samples + kBlockExtra - 1};
}

int LevelWidth(int side, int level) {
    return 2 * LevelAxis(side, level).block;
}

// Every pass of the reduction draws into the top left corner of a texture that may be larger:
// `region` is the share of the target, across and down, that it covers.
constexpr const char* kRegionPosition = "gl_Position = vec4((vbo_xy_uv.zw + 1.0) * region - 1.0, 0.0, 1.0);";

// The layouts reach the fragments as flat values: the software renderer reads a flat value once a
// triangle, where it reads a uniform again for every few pixels and every use.
std::string LayoutVertex() {
    return fmt::format(R"glsl(
attribute vec4 vbo_xy_uv;
uniform vec2 region;
uniform ivec4 source;
uniform int sourceLast;
uniform int targetBlock;
varying vec2 TexCoord0;
flat out ivec4 sourceLayout;
flat out int lastIndex;
flat out int blockSize;

void main() {{
    TexCoord0 = vbo_xy_uv.xy;
    sourceLayout = source;
    lastIndex = sourceLast;
    blockSize = targetBlock;
    {0}
}}
)glsl",
                       kRegionPosition);
}

const char* const kLayoutFragment = R"glsl(
uniform sampler2D tex;
flat in ivec4 sourceLayout;
flat in int lastIndex;
flat in int blockSize;
)glsl";

std::string DownText(char axis) {
    return kLayoutFragment + fmt::format(R"glsl(
const float kOuter = 1.0 / 16.0;
const float kInner = 4.0 / 16.0;
const float kCentre = 6.0 / 16.0;

void main() {{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    int parity = texel.{0} / blockSize;
    int sample = 2 * (texel.{0} - parity * blockSize - {1});
    // Where the five taps lie (see AxisLayout), with what they share worked out once.
    int start = parity * sourceLayout.x;
    int centre = sourceLayout.y * sample + parity * sourceLayout.z + sourceLayout.w;
    int step = sourceLayout.y;
    int twoSteps = step + step;
    ivec2 at = texel;
    at.{0} = start + clamp(centre - twoSteps, 0, lastIndex);
    vec4 sum = texelFetch(tex, at, 0) * kOuter;
    at.{0} = start + clamp(centre - step, 0, lastIndex);
    sum += texelFetch(tex, at, 0) * kInner;
    at.{0} = start + clamp(centre, 0, lastIndex);
    sum += texelFetch(tex, at, 0) * kCentre;
    at.{0} = start + clamp(centre + step, 0, lastIndex);
    sum += texelFetch(tex, at, 0) * kInner;
    at.{0} = start + clamp(centre + twoSteps, 0, lastIndex);
    sum += texelFetch(tex, at, 0) * kOuter;
    gl_FragColor = sum;
}}
)glsl",
                                         axis, kBlockMargin);
}

// A reduction along one axis filters the frame straight to its first kept level, up to this one,
// with the smooth steps of the levels before it composed into one kernel: those larger levels are
// never stored, and the composed sum reads about as many texels as their steps would. The bars of
// frames wider than 3840 reach the fifth level, which then needs no texture of the fourth's size.
constexpr int kMostDirectLevels = 5;

/// The [1 4 6 4 1] / 16 steps of `levels` levels composed, in samples of one parity plane of the
/// frame: 4 (2^levels - 1) + 1 weights, the middle one for the sample itself.
std::vector<double> ComposedSteps(int levels) {
    constexpr std::array<double, 5> kStep{1.0 / 16, 4.0 / 16, 6.0 / 16, 4.0 / 16, 1.0 / 16};
    std::vector<double> kernel{1.0};
    for (int level = 0; level < levels; ++level) {
        const std::size_t spacing = std::size_t{1} << level;
        std::vector<double> next(kernel.size() + 4 * spacing, 0.0);
        for (std::size_t k = 0; k < kernel.size(); ++k) {
            for (std::size_t j = 0; j < kStep.size(); ++j) {
                next[k + j * spacing] += kernel[k] * kStep[j];
            }
        }
        kernel = std::move(next);
    }
    return kernel;
}

// Every weight is a whole number over 16^levels, exact in float.
std::string DirectText(char axis, int levels) {
    const std::vector<double> kernel = ComposedSteps(levels);
    const int reach = static_cast<int>(kernel.size() / 2);
    std::string taps;
    for (int k = -reach; k <= reach; ++k) {
        taps += fmt::format(R"glsl(
    at.{0} = start + clamp(centre + step * {1}, 0, lastIndex);
    sum += texelFetch(tex, at, 0) * {2:.9e};)glsl",
                            axis, k, kernel[static_cast<std::size_t>(k + reach)]);
    }
    return kLayoutFragment + fmt::format(R"glsl(
void main() {{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    int parity = texel.{0} / blockSize;
    int sample = (texel.{0} - parity * blockSize - {1}) * {2};
    int start = parity * sourceLayout.x;
    int centre = sourceLayout.y * sample + parity * sourceLayout.z + sourceLayout.w;
    int step = sourceLayout.y;
    ivec2 at = texel;
    vec4 sum = vec4(0.0);{3}
    gl_FragColor = sum;
}}
)glsl",
                                         axis, kBlockMargin, 1 << levels, taps);
}

std::string CoarseVertex() {
    return fmt::format(R"glsl(
attribute vec4 vbo_xy_uv;
uniform vec2 region;
uniform int reach;
uniform int last;
uniform float exponent;
uniform float lastShare;
uniform float norm;
varying vec2 TexCoord0;
flat out int taps;
flat out int lastIndex;
flat out float ratio;
flat out float lastWeightShare;
flat out float scale;

void main() {{
    TexCoord0 = vbo_xy_uv.xy;
    taps = reach;
    lastIndex = last;
    ratio = exp(exponent);
    lastWeightShare = lastShare;
    scale = norm;
    {0}
}}
)glsl",
                       kRegionPosition);
}

// Every level keeps more samples beyond its ends than the coarse Gaussian reaches, so that its taps
// need no clamp to the block; only the level's own bounds, for the margins' texels, which nothing
// reads afterwards.
std::string CoarseText(char axis) {
    return fmt::format(R"glsl(
uniform sampler2D tex;
flat in int taps;
flat in int lastIndex;
flat in float ratio;
flat in float lastWeightShare;
flat in float scale;

void main() {{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 sum = texelFetch(tex, texel, 0);
    ivec2 forward = texel;
    ivec2 backward = texel;
    // A dozen taps at most: the running product stays within a few units of float precision.
    float step = ratio;
    float growth = ratio * ratio;
    float weight = 1.0;
    for (int i = 1; i < taps; ++i) {{
        weight *= step;
        step *= growth;
        forward.{0} = min(texel.{0} + i, lastIndex);
        backward.{0} = max(texel.{0} - i, 0);
        sum += (texelFetch(tex, forward, 0) + texelFetch(tex, backward, 0)) * weight;
    }}
    weight *= step * lastWeightShare;
    forward.{0} = min(texel.{0} + taps, lastIndex);
    backward.{0} = max(texel.{0} - taps, 0);
    sum += (texelFetch(tex, forward, 0) + texelFetch(tex, backward, 0)) * weight;
    gl_FragColor = sum * scale;
}}
)glsl",
                       axis);
}

/// GLSL: `vec4 splineSum(ivec2 at, float f)`, the cubic B-spline through the four samples of
/// `coarse` from `at` on along the axis, at fraction f past the second.
std::string SplineSumText(char axis) {
    return fmt::format(R"glsl(
vec4 splineSum(ivec2 at, float f) {{
    float f2 = f * f;
    float f3 = f2 * f;
    float w0 = (1.0 - 3.0 * f + 3.0 * f2 - f3) / 6.0;
    float w1 = (4.0 - 6.0 * f2 + 3.0 * f3) / 6.0;
    float w3 = f3 / 6.0;
    float w2 = 1.0 - w0 - w1 - w3;
    vec4 sum = texelFetch(coarse, at, 0) * w0;
    at.{0} += 1;
    sum += texelFetch(coarse, at, 0) * w1;
    at.{0} += 1;
    sum += texelFetch(coarse, at, 0) * w2;
    at.{0} += 1;
    return sum + texelFetch(coarse, at, 0) * w3;
}}
)glsl",
                       axis);
}

// The cubic B-spline's four weights at fraction f, with its four samples read by texel (cheaper
// here than two linearly filtered reads of a float texture): first down into the frame's height
// at the level's columns, then across into the frame, where alpha is the input's.
std::string UpText(char axis, bool last) {
    return fmt::format(R"glsl(
uniform sampler2D coarse;
uniform sampler2D tex;
flat in int block;
flat in float inverseSpacing;
{3}
void main() {{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    int pixel = texel.{0};
    float position = float(pixel >> 1) * inverseSpacing;
    float base = floor(position);
    ivec2 at = texel;
    at.{0} = (pixel & 1) * block + int(base) + {1} - 1;
    vec4 sum = splineSum(at, position - base);
    {2}
}}
)glsl",
                       axis, kBlockMargin,
                       last ? "gl_FragColor = vec4(sum.rgb, texelFetch(tex, texel, 0).a);" : "gl_FragColor = sum;",
                       SplineSumText(axis));
}

std::string UpVertex() {
    return fmt::format(R"glsl(
attribute vec4 vbo_xy_uv;
uniform vec2 region;
uniform int levelBlock;
uniform float spacingInverse;
varying vec2 TexCoord0;
flat out int block;
flat out float inverseSpacing;

void main() {{
    TexCoord0 = vbo_xy_uv.xy;
    block = levelBlock;
    inverseSpacing = spacingInverse;
    {0}
}}
)glsl",
                       kRegionPosition);
}

const ShaderSourceKeeper downAcross{"EffectBlur_downAcross", LayoutVertex(), [] { return DownText('x'); },
                                    "EffectGaussianBlur"};
const ShaderSourceKeeper downDown{"EffectBlur_downDown", LayoutVertex(), [] { return DownText('y'); },
                                  "EffectGaussianBlur"};
const ShaderSourceKeeper coarseAcross{"EffectBlur_coarseAcross", CoarseVertex(), [] { return CoarseText('x'); },
                                      "EffectGaussianBlur"};
const ShaderSourceKeeper coarseDown{"EffectBlur_coarseDown", CoarseVertex(), [] { return CoarseText('y'); },
                                    "EffectGaussianBlur"};
const ShaderSourceKeeper upDown{"EffectBlur_upDown", UpVertex(), [] { return UpText('y', false); },
                                "EffectGaussianBlur"};
const ShaderSourceKeeper upAcross{"EffectBlur_upAcross", UpVertex(), [] { return UpText('x', true); },
                                  "EffectGaussianBlur"};

const ShaderSourceKeeper directAcross[kMostDirectLevels]{
    {"EffectBlur_directAcross1", LayoutVertex(), [] { return DirectText('x', 1); }, "EffectGaussianBlur"},
    {"EffectBlur_directAcross2", LayoutVertex(), [] { return DirectText('x', 2); }, "EffectGaussianBlur"},
    {"EffectBlur_directAcross3", LayoutVertex(), [] { return DirectText('x', 3); }, "EffectGaussianBlur"},
    {"EffectBlur_directAcross4", LayoutVertex(), [] { return DirectText('x', 4); }, "EffectGaussianBlur"},
    {"EffectBlur_directAcross5", LayoutVertex(), [] { return DirectText('x', 5); }, "EffectGaussianBlur"}};
const ShaderSourceKeeper directDown[kMostDirectLevels]{
    {"EffectBlur_directDown1", LayoutVertex(), [] { return DirectText('y', 1); }, "EffectGaussianBlur"},
    {"EffectBlur_directDown2", LayoutVertex(), [] { return DirectText('y', 2); }, "EffectGaussianBlur"},
    {"EffectBlur_directDown3", LayoutVertex(), [] { return DirectText('y', 3); }, "EffectGaussianBlur"},
    {"EffectBlur_directDown4", LayoutVertex(), [] { return DirectText('y', 4); }, "EffectGaussianBlur"},
    {"EffectBlur_directDown5", LayoutVertex(), [] { return DirectText('y', 5); }, "EffectGaussianBlur"}};

class EffectBlurOGLCache final : public OglCache {
public:
    // The frame between the two passes of a blur summed tap by tap; none while the blur is reduced.
    FramePtr horizontal;
    // The reduction's float textures, which its passes take in turn, each drawing into the top left
    // corner: `wide` holds each level filtered across (level 1 the frame's height at half its width,
    // the largest), the coarse blur half way and the coarse level upsampled down; `narrow` each level
    // filtered down and the coarse blur. Made for the frame's size when a radius first needs them,
    // and let go when a frame sums tap by tap.
    TexturePtr wide;
    TexturePtr narrow;
    // The fast rule's running sums and sliding windows, while frames use them.
    RunningSumBlur runningSums;
    SlidingWindowBlur slidingWindows;
};

/// Draws into the top left `width` x `height` texels of `target`.
void DrawRegion(Pass& pass, const Texture& target, int width, int height) {
    pass.Uniform("region", glm::vec2(static_cast<float>(width) / static_cast<float>(target.Width()),
                                     static_cast<float>(height) / static_cast<float>(target.Height())))
        .DrawInto(target);
}

Pass& Layout(Pass& pass, const AxisLayout& source, const AxisLayout& target) {
    return pass.Uniform("source", glm::ivec4(source.block, source.step, source.parityShift, source.offset))
        .Uniform("sourceLast", source.last)
        .Uniform("targetBlock", target.block);
}

void MakeLevelTextures(EffectBlurOGLCache& cache, int width, int height) {
    const int levelWidth = LevelWidth(width, 1);
    const int levelHeight = LevelWidth(height, 1);
    // On frames of a few rows the levels' margins are taller than the frame.
    const int wideHeight = std::max(height, levelHeight);
    if (cache.wide && cache.wide->Width() == levelWidth && cache.wide->Height() == wideHeight) {
        return;
    }
    cache.wide = Texture::Create(levelWidth, wideHeight, GL_RGBA32F);
    cache.narrow = Texture::Create(levelWidth, levelHeight, GL_RGBA32F);
}

void PyramidBlur(const FramePtr& dst, const FramePtr& rgba, const CoarseGaussian& coarse, EffectBlurOGLCache& cache,
                 const ShaderStorage& storage) {
    const int width = rgba->GetFrameInfo().width;
    const int height = rgba->GetFrameInfo().height;
    MakeLevelTextures(cache, width, height);
    const Texture& wide = *cache.wide;
    const Texture& narrow = *cache.narrow;
    TexturePtr previous(&rgba->GetFirstTexture());
    AxisLayout previousX = FrameAxis(width);
    AxisLayout previousY = FrameAxis(height);
    int rows = height;
    for (int level = 1; level <= coarse.levels; ++level) {
        const AxisLayout x = LevelAxis(width, level);
        const AxisLayout y = LevelAxis(height, level);
        Pass across(storage, downAcross);
        DrawRegion(Layout(across.PerPixel("tex", previous), previousX, x), wide, 2 * x.block, rows);
        Pass down(storage, downDown);
        DrawRegion(Layout(down.PerPixel("tex", cache.wide), previousY, y), narrow, 2 * x.block, 2 * y.block);
        previous = cache.narrow;
        previousX = x;
        previousY = y;
        rows = 2 * y.block;
    }
    const int columns = 2 * previousX.block;
    for (const bool alongX : {true, false}) {
        Pass blur(storage, alongX ? coarseAcross : coarseDown);
        blur.PerPixel("tex", alongX ? cache.narrow : cache.wide)
            .Uniform("reach", coarse.reach)
            .Uniform("last", (alongX ? columns : rows) - 1)
            .Uniform("exponent", coarse.exponent)
            .Uniform("lastShare", coarse.lastShare)
            .Uniform("norm", coarse.norm);
        DrawRegion(blur, alongX ? wide : narrow, columns, rows);
    }
    const float inverseSpacing = 1.0F / static_cast<float>(1 << coarse.levels);
    Pass up(storage, upDown);
    up.PerPixel("coarse", cache.narrow)
        .Uniform("levelBlock", previousY.block)
        .Uniform("spacingInverse", inverseSpacing);
    DrawRegion(up, wide, columns, height);
    Pass back(storage, upAcross);
    back.PerPixel("coarse", cache.wide)
        .PerPixel("tex", rgba)
        .Uniform("levelBlock", previousX.block)
        .Uniform("spacingInverse", inverseSpacing);
    DrawRegion(back, dst->GetFirstTexture(), width, height);
}

}  // namespace

float BlurDeviation(float longerSide, double radius) {
    // Radii beyond the range would only cost time; a NaN blurs least.
    const float clamped = std::isnan(radius) ? 0.0F : static_cast<float>(std::clamp(radius, 0.0, 1.0));
    return std::max(longerSide * clamped / 3.0F, kMinimumGaussianDeviation);
}

GaussianKernel MakeBlurKernel(float longerSide, double radius, bool fast) {
    const float s = BlurDeviation(longerSide, radius);
    const int size = static_cast<int>(fast ? 1.5F * s : 3.0F * s);
    return MakeGaussianKernel(size, fast ? 3.0F * s : s);
}

int PyramidLevels(float deviation) {
    int levels = 0;
    for (;;) {
        const int next = levels + 1;
        const float samples = next >= kFirstWideLevel ? kWideSamplesPerDeviation : kSamplesPerDeviation;
        if (static_cast<float>(2 << levels) * samples > deviation) {
            return levels;
        }
        levels = next;
    }
}

CoarseGaussian MakeCoarseGaussian(int size, float deviation) {
    CoarseGaussian coarse{PyramidLevels(deviation), 0, 0, 1, 1};
    if (coarse.levels == 0) {
        return coarse;
    }
    const double spacing = std::ldexp(1.0, coarse.levels);
    const double d = deviation;
    // Each level's [1 4 6 4 1] / 16 has a variance of one of its own samples squared.
    const double pyramid = (spacing * spacing - 1) / 3;
    const double upsampling = spacing * spacing / 3;
    const double variance = (d * d - pyramid - upsampling) / (spacing * spacing);
    // The kernel covers the texels up to `size` each side: in level samples, up to this far.
    const double extent = (size + 0.5) / spacing;
    coarse.reach = static_cast<int>(std::ceil(extent - 0.5));
    coarse.lastShare = static_cast<float>(extent - (coarse.reach - 0.5));
    coarse.exponent = static_cast<float>(-0.5 / variance);
    double sum = 1;
    for (int i = 1; i <= coarse.reach; ++i) {
        const double weight = std::exp(static_cast<double>(coarse.exponent) * i * i);
        sum += 2 * weight * (i == coarse.reach ? coarse.lastShare : 1.0F);
    }
    coarse.norm = static_cast<float>(1 / sum);
    return coarse;
}

void AxisReduction::Run(const Frame& frame, BlurAxis axis, const CoarseGaussian& coarse, const ShaderStorage& storage) {
    const bool alongX = axis == BlurAxis::Across;
    const int width = frame.GetFrameInfo().width;
    const int height = frame.GetFrameInfo().height;
    const int side = alongX ? width : height;
    const int direct = std::min(coarse.levels, kMostDirectLevels);
    // The first level kept goes to the first texture, the next to the second and so on in turn,
    // the coarse blur to the other one than the last level's: the second is never asked for more
    // than the level after the first, or the first's when there is none.
    const GLenum format = ReductionFormat(frame);
    const auto make = [&](TexturePtr& texture, int level) {
        const int levelSide = LevelWidth(side, level);
        FitTexture(texture, alongX ? levelSide : width, alongX ? height : levelSide, format);
    };
    make(first_, direct);
    make(second_, coarse.levels == direct ? direct : direct + 1);
    const auto region = [&](Pass& pass, const Texture& target, int along) {
        DrawRegion(pass, target, alongX ? along : width, alongX ? height : along);
    };
    AxisLayout previousLayout = LevelAxis(side, direct);
    Pass first(storage, (alongX ? directAcross : directDown)[direct - 1]);
    region(Layout(first.PerPixel("tex", TexturePtr(&frame.GetFirstTexture())), FrameAxis(side), previousLayout),
           *first_, 2 * previousLayout.block);
    TexturePtr previous = first_;
    TexturePtr target = second_;
    for (int level = direct + 1; level <= coarse.levels; ++level) {
        const AxisLayout layout = LevelAxis(side, level);
        Pass down(storage, alongX ? downAcross : downDown);
        region(Layout(down.PerPixel("tex", previous), previousLayout, layout), *target, 2 * layout.block);
        previous = target;
        previousLayout = layout;
        target = target == first_ ? second_ : first_;
    }
    Pass blur(storage, alongX ? coarseAcross : coarseDown);
    blur.PerPixel("tex", previous)
        .Uniform("reach", coarse.reach)
        .Uniform("last", 2 * previousLayout.block - 1)
        .Uniform("exponent", coarse.exponent)
        .Uniform("lastShare", coarse.lastShare)
        .Uniform("norm", coarse.norm);
    region(blur, *target, 2 * previousLayout.block);
    coarse_ = target;
    block_ = previousLayout.block;
    inverseSpacing_ = 1.0F / static_cast<float>(1 << coarse.levels);
}

Pass& AxisReduction::Bind(Pass& pass, std::string_view sampler) const {
    return pass.PerPixel(sampler, coarse_).Uniform("block", block_).Uniform("inverseSpacing", inverseSpacing_);
}

std::string AxisReduction::SampleText(BlurAxis axis) {
    const char along = axis == BlurAxis::Across ? 'x' : 'y';
    return fmt::format(R"glsl(
uniform sampler2D coarse;
uniform int block;
uniform float inverseSpacing;
{3}
vec4 blurredAt(int k, int other) {{
    float position = float(k >> 1) * inverseSpacing;
    float base = floor(position);
    ivec2 at;
    at.{1} = other;
    at.{0} = (k & 1) * block + int(base) + {2} - 1;
    return splineSum(at, position - base);
}}
)glsl",
                       along, axis == BlurAxis::Across ? 'y' : 'x', kBlockMargin, SplineSumText(along));
}

OglCache* EffectGaussianBlur::CreateCache() {
    return new EffectBlurOGLCache();
}

void EffectGaussianBlur::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                    const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    auto& blurCache = GetCache<EffectBlurOGLCache>(cache);
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    const Conf::FrameInfo& info = rgba->GetFrameInfo();
    const auto longer = static_cast<float>(std::max(info.width, info.height));
    const GaussianKernel kernel = MakeBlurKernel(longer, settings.radius, settings.fastImpl);

    // The fast rule's kernel is nearly flat out to its sharp ends, which no smooth reduction keeps:
    // it is summed by sliding windows, from running sums or tap by tap, whichever costs least at
    // its reach. Kernels too narrow to gain from the pyramid are summed tap by tap too.
    const CoarseGaussian coarse = settings.fastImpl
                                      ? CoarseGaussian{0, 0, 0, 1, 1}
                                      : MakeCoarseGaussian(kernel.size, BlurDeviation(longer, settings.radius));
    const bool slidingWindows = settings.fastImpl && UsesSlidingWindows(kernel, *rgba);
    const bool runningSums = settings.fastImpl && !slidingWindows && UsesRunningSums(kernel, *rgba);
    if (!runningSums) {
        blurCache.runningSums.Release();
    }
    if (slidingWindows) {
        blurCache.horizontal.reset();
        blurCache.wide.reset();
        blurCache.narrow.reset();
        blurCache.slidingWindows.Run(rgba, *dst, kernel, storage);
        return;
    }
    blurCache.slidingWindows.Release();
    if (coarse.levels > 0) {
        blurCache.horizontal.reset();
        PyramidBlur(dst, rgba, coarse, blurCache, storage);
        return;
    }
    if (runningSums) {
        blurCache.runningSums.Run(rgba, Between(rgba, blurCache), *dst, kernel, storage);
        return;
    }
    const AcrossPass across = SumAcross(rgba, kernel, blurCache, storage);
    GaussianPass(storage, kernel, BlurAxis::Down, across.spacing, BlurredChannels::Colour)
        .PerPixel("tex", across.frame)
        .DrawInto(*dst);
}

FramePtr EffectGaussianBlur::Between(const FramePtr& rgba, OglCache& cache) {
    auto& blurCache = static_cast<EffectBlurOGLCache&>(cache);
    blurCache.wide.reset();
    blurCache.narrow.reset();
    if (!blurCache.horizontal) {
        blurCache.horizontal = Frame::Create();
    }
    const Conf::FrameInfo& info = rgba->GetFrameInfo();
    // An RGB frame's alpha reads as 1, which the pass keeps: in RGBA, frames of both kinds, such as
    // the two pictures of a transition, share the one texture.
    const PixFmt format = rgba->GetPixelFormat() == PixFmt::RGB ? PixFmt::RGBA : rgba->GetPixelFormat();
    blurCache.horizontal->Allocate(rgba->GetColorSpace(), format, info);
    return blurCache.horizontal;
}

EffectGaussianBlur::AcrossPass EffectGaussianBlur::SumAcross(const FramePtr& rgba, const GaussianKernel& kernel,
                                                             OglCache& cache, const ShaderStorage& storage) {
    const FramePtr between = Between(rgba, cache);
    const Conf::FrameInfo& info = rgba->GetFrameInfo();
    // Taps two texels apart, every one on a texel centre; colour is blurred, alpha is the centre's.
    GaussianPass(storage, kernel, BlurAxis::Across, 2.0F / static_cast<float>(info.width), BlurredChannels::Colour)
        .PerPixel("tex", rgba)
        .DrawInto(*between);
    return {between, kernel, 2.0F / static_cast<float>(info.height)};
}

bool EffectGaussianBlur::SumsTapByTap(const Conf::FrameInfo& info) const {
    const auto settings = CopySettings();
    const auto longer = static_cast<float>(std::max(info.width, info.height));
    const GaussianKernel kernel = MakeBlurKernel(longer, settings.radius, settings.fastImpl);
    return settings.fastImpl || MakeCoarseGaussian(kernel.size, BlurDeviation(longer, settings.radius)).levels == 0;
}

EffectGaussianBlur::AcrossPass EffectGaussianBlur::BlurAcross(DataVideoPtr& src, const ShaderStorage& storage,
                                                              OglCache* cache) {
    const auto settings = CopySettings();
    auto& blurCache = GetCache<EffectBlurOGLCache>(cache);
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    const Conf::FrameInfo& info = rgba->GetFrameInfo();
    if (!SumsTapByTap(info)) {
        throw std::logic_error("The blur's across pass alone is only for radii summed tap by tap");
    }
    const auto longer = static_cast<float>(std::max(info.width, info.height));
    return SumAcross(rgba, MakeBlurKernel(longer, settings.radius, settings.fastImpl), blurCache, storage);
}

}  // namespace Kelpin::Ogl
