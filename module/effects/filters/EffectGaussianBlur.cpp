#include "effects/filters/EffectGaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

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

// The coarse Gaussian reaches at most 10 samples (three deviations of at most 3.1 samples, and a
// share of one more), and the upsampling one more before and two after.
constexpr int kBlockMargin = 12;
constexpr int kBlockExtra = 2 * kBlockMargin + 1;
// The coarsest level keeps at least this many of its samples to the kernel's deviation: the
// upsampling is then within about a third of a level of the dense sum along each axis.
constexpr float kSamplesPerDeviation = 1.55F;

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

// The layouts reach the fragments as flat values: the software renderer reads a flat value once a
// triangle, where it reads a uniform again for every few pixels and every use.
const char* const kLayoutVertex = R"glsl(
attribute vec4 vbo_xy_uv;
uniform ivec4 source;
uniform int sourceLast;
uniform int targetBlock;
varying vec2 TexCoord0;
flat out ivec4 sourceLayout;
flat out int lastIndex;
flat out int blockSize;

void main() {
    TexCoord0 = vbo_xy_uv.xy;
    sourceLayout = source;
    lastIndex = sourceLast;
    blockSize = targetBlock;
    gl_Position = vec4(vbo_xy_uv.zw, 0.0, 1.0);
}
)glsl";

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

// Every level keeps more samples beyond its ends than the coarse Gaussian reaches, so that its taps
// need no clamp to the block; only the texture's own bounds, for the margins' texels, which nothing
// reads afterwards.
std::string CoarseText(char axis) {
    return fmt::format(R"glsl(
uniform sampler2D tex;
uniform int reach;
uniform float exponent;
uniform float lastShare;
uniform float norm;

void main() {{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    int last = textureSize(tex, 0).{0} - 1;
    vec4 sum = texelFetch(tex, texel, 0);
    ivec2 forward = texel;
    ivec2 backward = texel;
    // A dozen taps at most: the running product stays within a few units of float precision.
    float ratio = exp(exponent);
    float growth = ratio * ratio;
    float weight = 1.0;
    for (int i = 1; i < reach; ++i) {{
        weight *= ratio;
        ratio *= growth;
        forward.{0} = min(texel.{0} + i, last);
        backward.{0} = max(texel.{0} - i, 0);
        sum += (texelFetch(tex, forward, 0) + texelFetch(tex, backward, 0)) * weight;
    }}
    weight *= ratio * lastShare;
    forward.{0} = min(texel.{0} + reach, last);
    backward.{0} = max(texel.{0} - reach, 0);
    sum += (texelFetch(tex, forward, 0) + texelFetch(tex, backward, 0)) * weight;
    gl_FragColor = sum * norm;
}}
)glsl",
                       axis);
}

// The cubic B-spline's four weights at fraction f, with its four samples read by texel (cheaper
// here than two linearly filtered reads of a float texture): first across into the frame's width
// at the level's rows, then down into the frame, where alpha is the input's.
std::string UpText(char axis, bool last) {
    return fmt::format(R"glsl(
uniform sampler2D coarse;
uniform sampler2D tex;
flat in int block;
flat in float inverseSpacing;

void main() {{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    int pixel = texel.{0};
    float position = float(pixel >> 1) * inverseSpacing;
    float base = floor(position);
    float f = position - base;
    float f2 = f * f;
    float f3 = f2 * f;
    float w0 = (1.0 - 3.0 * f + 3.0 * f2 - f3) / 6.0;
    float w1 = (4.0 - 6.0 * f2 + 3.0 * f3) / 6.0;
    float w3 = f3 / 6.0;
    float w2 = 1.0 - w0 - w1 - w3;
    ivec2 at = texel;
    at.{0} = (pixel & 1) * block + int(base) + {1} - 1;
    vec4 sum = texelFetch(coarse, at, 0) * w0;
    at.{0} += 1;
    sum += texelFetch(coarse, at, 0) * w1;
    at.{0} += 1;
    sum += texelFetch(coarse, at, 0) * w2;
    at.{0} += 1;
    sum += texelFetch(coarse, at, 0) * w3;
    {2}
}}
)glsl",
                       axis, kBlockMargin,
                       last ? "gl_FragColor = vec4(sum.rgb, texelFetch(tex, texel, 0).a);" : "gl_FragColor = sum;");
}

const char* const kUpVertex = R"glsl(
attribute vec4 vbo_xy_uv;
uniform int levelBlock;
uniform float spacingInverse;
varying vec2 TexCoord0;
flat out int block;
flat out float inverseSpacing;

void main() {
    TexCoord0 = vbo_xy_uv.xy;
    block = levelBlock;
    inverseSpacing = spacingInverse;
    gl_Position = vec4(vbo_xy_uv.zw, 0.0, 1.0);
}
)glsl";

const ShaderSourceKeeper downAcross{"EffectBlur_downAcross", std::string(kLayoutVertex), [] { return DownText('x'); },
                                    "EffectGaussianBlur"};
const ShaderSourceKeeper downDown{"EffectBlur_downDown", std::string(kLayoutVertex), [] { return DownText('y'); },
                                  "EffectGaussianBlur"};
const ShaderSourceKeeper coarseAcross{"EffectBlur_coarseAcross", VShader::Id::FullFrame, [] { return CoarseText('x'); },
                                      "EffectGaussianBlur"};
const ShaderSourceKeeper coarseDown{"EffectBlur_coarseDown", VShader::Id::FullFrame, [] { return CoarseText('y'); },
                                    "EffectGaussianBlur"};
const ShaderSourceKeeper upAcross{"EffectBlur_upAcross", std::string(kUpVertex), [] { return UpText('x', false); },
                                  "EffectGaussianBlur"};
const ShaderSourceKeeper upDown{"EffectBlur_upDown", std::string(kUpVertex), [] { return UpText('y', true); },
                                "EffectGaussianBlur"};

/// The textures of one pyramid level: filtered across, then down, the coarse blur's half way, and
/// the level upsampled across to the frame's width.
struct Level {
    TexturePtr across;
    TexturePtr down;
    TexturePtr blurred;
    TexturePtr up;
};

class EffectBlurOGLCache final : public OglCache {
public:
    FramePtr horizontal = Frame::Create();
    // The levels that the largest radius needs for the current frame size, made on the first frame
    // of the normal rule at that size, so that a radius that changes from frame to frame makes no
    // textures.
    std::vector<Level> levels;
    int width = 0;
    int height = 0;
};

Pass& Layout(Pass& pass, const AxisLayout& source, const AxisLayout& target) {
    return pass.Uniform("source", glm::ivec4(source.block, source.step, source.parityShift, source.offset))
        .Uniform("sourceLast", source.last)
        .Uniform("targetBlock", target.block);
}

void MakeLevels(EffectBlurOGLCache& cache, int width, int height) {
    const int longer = std::max(width, height);
    const int levels = PyramidLevels(BlurDeviation(static_cast<float>(longer), 1));
    cache.levels.clear();
    int rows = height;
    for (int level = 1; level <= levels; ++level) {
        const int levelWidth = LevelWidth(width, level);
        const int levelHeight = LevelWidth(height, level);
        cache.levels.push_back(
            {Texture::Create(levelWidth, rows, GL_RGBA32F), Texture::Create(levelWidth, levelHeight, GL_RGBA32F),
             Texture::Create(levelWidth, levelHeight, GL_RGBA32F), Texture::Create(width, levelHeight, GL_RGBA32F)});
        rows = levelHeight;
    }
    cache.width = width;
    cache.height = height;
}

void PyramidBlur(const FramePtr& dst, const FramePtr& rgba, const CoarseGaussian& coarse, EffectBlurOGLCache& cache,
                 const ShaderStorage& storage) {
    const int width = rgba->GetFrameInfo().width;
    const int height = rgba->GetFrameInfo().height;
    TexturePtr previous(&rgba->GetFirstTexture());
    AxisLayout previousX = FrameAxis(width);
    AxisLayout previousY = FrameAxis(height);
    for (int level = 1; level <= coarse.levels; ++level) {
        const Level& textures = cache.levels[static_cast<std::size_t>(level - 1)];
        const AxisLayout x = LevelAxis(width, level);
        const AxisLayout y = LevelAxis(height, level);
        Pass across(storage, downAcross);
        Layout(across.PerPixel("tex", previous), previousX, x).DrawInto(*textures.across);
        Pass down(storage, downDown);
        Layout(down.PerPixel("tex", textures.across), previousY, y).DrawInto(*textures.down);
        previous = textures.down;
        previousX = x;
        previousY = y;
    }
    const Level& last = cache.levels[static_cast<std::size_t>(coarse.levels - 1)];
    for (const bool alongX : {true, false}) {
        Pass blur(storage, alongX ? coarseAcross : coarseDown);
        blur.PerPixel("tex", alongX ? last.down : last.blurred)
            .Uniform("reach", coarse.reach)
            .Uniform("exponent", coarse.exponent)
            .Uniform("lastShare", coarse.lastShare)
            .Uniform("norm", coarse.norm)
            .DrawInto(alongX ? *last.blurred : *last.down);
    }
    const float inverseSpacing = 1.0F / static_cast<float>(1 << coarse.levels);
    Pass(storage, upAcross)
        .PerPixel("coarse", last.down)
        .Uniform("levelBlock", previousX.block)
        .Uniform("spacingInverse", inverseSpacing)
        .DrawInto(*last.up);
    Pass(storage, upDown)
        .PerPixel("coarse", last.up)
        .PerPixel("tex", rgba)
        .Uniform("levelBlock", previousY.block)
        .Uniform("spacingInverse", inverseSpacing)
        .DrawInto(*dst);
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
    while (static_cast<float>(2 << levels) * kSamplesPerDeviation <= deviation) {
        ++levels;
    }
    return levels;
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
    blurCache.horizontal->Allocate(rgba->GetColorSpace(), rgba->GetPixelFormat(), info);

    // The fast rule's kernel is nearly flat out to its sharp ends, which no smooth reduction keeps:
    // it is always summed tap by tap, as are kernels too narrow to gain from the pyramid.
    if (!settings.fastImpl) {
        if (blurCache.width != info.width || blurCache.height != info.height) {
            MakeLevels(blurCache, info.width, info.height);
        }
        const CoarseGaussian coarse = MakeCoarseGaussian(kernel.size, BlurDeviation(longer, settings.radius));
        if (coarse.levels > 0) {
            PyramidBlur(dst, rgba, coarse, blurCache, storage);
            return;
        }
    }

    // Taps two texels apart, every one on a texel centre; colour is blurred, alpha is the centre's.
    GaussianPass(storage, kernel, BlurAxis::Across, 2.0F / static_cast<float>(info.width), BlurredChannels::Colour)
        .PerPixel("tex", rgba)
        .DrawInto(*blurCache.horizontal);
    GaussianPass(storage, kernel, BlurAxis::Down, 2.0F / static_cast<float>(info.height), BlurredChannels::Colour)
        .PerPixel("tex", blurCache.horizontal)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
