#include "effects/filters/RunningSumBlur.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

namespace Kelpin::Ogl {
namespace {

// Taps two texels apart read only pixels of the centre's parity along the axis, so that each pass is
// a sum over one of the axis's two parity planes: plane p holds the pixels 2j + p, clamped to the
// frame, and beyond either end the frame's edge pixel. The kernel is nearly flat with sharp ends,
// which a smooth reduction cannot keep; a sum between two ends is exact as a difference of running
// sums. Its weights c0 + c1 i^2 (within a thousandth of the Gaussian's own, which fall only to
// exp(-1/8) at the ends) make the sum at plane sample k
//
//     c0 sum P[j] + c1 sum (j - k)^2 P[j],   j from k - reach to k + reach,
//
// so three running sums are kept: of P[j], J P[j] and J^2 P[j], where J = j >> shift. They are of
// 8-bit levels, integers, summed in 32-bit unsigned arithmetic: what wraps round cancels in the
// differences, and the moments about k are exact as long as they stay below 2^32, which the shift
// (a bucket of 2^shift samples) sees to on wide kernels. Within a bucket the samples' own offsets are
// taken at their mean and spread, which is within a hundredth of a level.
//
// The running sums are kept before every block of kBlock samples at the first level, whose blocks
// are summed in turn by kFan at each level above until one level has at most kFan blocks; the
// sum before any sample is then that of its block and the few samples between it and the block's
// start or the next block's. Each level holds the two planes side by side along the axis, plane p
// from p * stride, with stride one more than its count of blocks for the sum after the last.
// Blocks of 16 keep the four textures of an axis's first level within one 8-bit frame's bytes
// together; groups of 4 above keep the steps back down to the first level short.
constexpr int kBlock = 16;
constexpr int kBlockShift = 4;
constexpr int kFan = 4;
constexpr int kFanShift = 2;
// Kernels of fewer taps a side are summed tap by tap, which then costs less: the running sums cost
// about as much as 34 taps a side. The blur takes the sliding windows before them wherever those
// cost less, which leaves the running sums the widest kernels of the longest strips.
constexpr int kLeastReach = 34;

std::string Axis(BlurAxis axis) {
    return axis == BlurAxis::Across ? "x" : "y";
}

std::string FirstLevelText(BlurAxis axis) {
    return fmt::format(R"glsl(
uniform sampler2D tex;
uniform int stride;
uniform int count;
uniform int side;
uniform int moment;
uniform int shift;
out uvec4 result;

void main() {{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    int parity = texel.{0} >= stride ? 1 : 0;
    int block = texel.{0} - parity * stride;
    uvec3 sum = uvec3(0u);
    if (block < count) {{
        ivec2 at = texel;
        for (int i = 0; i < {1}; ++i) {{
            int sample = block * {1} + i;
            at.{0} = min(2 * sample + parity, side - 1);
            uvec3 level = uvec3(texelFetch(tex, at, 0).rgb * 255.0 + 0.5);
            uint bucket = uint(sample >> shift);
            uint factor = moment == 0 ? 1u : (moment == 1 ? bucket : bucket * bucket);
            sum += level * factor;
        }}
    }}
    result = uvec4(sum, 0u);
}}
)glsl",
                       Axis(axis), kBlock);
}

std::string UpText(BlurAxis axis) {
    return fmt::format(R"glsl(
uniform usampler2D sums;
uniform int sourceStride;
uniform int sourceCount;
uniform int stride;
uniform int count;
out uvec4 result;

void main() {{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    int parity = texel.{0} >= stride ? 1 : 0;
    int block = texel.{0} - parity * stride;
    uvec4 sum = uvec4(0u);
    int first = block * {1};
    int end = block < count ? min(first + {1}, sourceCount) : first;
    ivec2 at = texel;
    for (int i = first; i < end; ++i) {{
        at.{0} = parity * sourceStride + i;
        sum += texelFetch(sums, at, 0);
    }}
    result = sum;
}}
)glsl",
                       Axis(axis), kFan);
}

// The running sum before block b of a level: that before its group of blocks, from the level
// above, and the blocks of the group before it; at the top level, all the blocks before it.
std::string DownText(BlurAxis axis) {
    return fmt::format(R"glsl(
uniform usampler2D sums;
uniform usampler2D above;
uniform int stride;
uniform int aboveStride;
uniform bool top;
out uvec4 result;

void main() {{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    int parity = texel.{0} >= stride ? 1 : 0;
    int block = texel.{0} - parity * stride;
    ivec2 at = texel;
    uvec4 sum = uvec4(0u);
    int first = 0;
    if (!top) {{
        at.{0} = parity * aboveStride + (block >> {1});
        sum = texelFetch(above, at, 0);
        first = block & ~{2};
    }}
    for (int i = first; i < block; ++i) {{
        at.{0} = parity * stride + i;
        sum += texelFetch(sums, at, 0);
    }}
    result = sum;
}}
)glsl",
                       Axis(axis), kFanShift, kFan - 1);
}

std::string FinalText(BlurAxis axis) {
    return fmt::format(R"glsl(
uniform sampler2D tex;
uniform usampler2D before0;
uniform usampler2D before1;
uniform usampler2D before2;
flat in int stride;
flat in int extent;
flat in int side;
flat in int reach;
flat in int shift;
flat in float constantWeight;
flat in float squareWeight;
flat in float reachSquares;

const float kLevels = 255.0;

uvec3 LevelAt(ivec2 at) {{
    return uvec3(texelFetch(tex, at, 0).rgb * kLevels + 0.5);
}}

// The three running sums before sample `position` of plane `parity`: from the block it lies in
// when it is nearer that block's start, else from the next block, less the samples between.
void SumsBefore(int position, int parity, ivec2 texel, out uvec3 sum0, out uvec3 sum1, out uvec3 sum2) {{
    int block = position >> {1};
    int rest = position & {2};
    bool forward = rest <= {3};
    ivec2 at = texel;
    at.{0} = parity * stride + (forward ? block : block + 1);
    sum0 = texelFetch(before0, at, 0).rgb;
    sum1 = texelFetch(before1, at, 0).rgb;
    sum2 = texelFetch(before2, at, 0).rgb;
    int first = forward ? position - rest : position;
    int samples = forward ? rest : {4} - rest;
    uvec3 part0 = uvec3(0u);
    uvec3 part1 = uvec3(0u);
    uvec3 part2 = uvec3(0u);
    for (int i = 0; i < samples; ++i) {{
        int sample = first + i;
        at.{0} = min(2 * sample + parity, side - 1);
        uvec3 level = LevelAt(at);
        uint bucket = uint(sample >> shift);
        part0 += level;
        part1 += level * bucket;
        part2 += level * (bucket * bucket);
    }}
    if (forward) {{
        sum0 += part0;
        sum1 += part1;
        sum2 += part2;
    }} else {{
        sum0 -= part0;
        sum1 -= part1;
        sum2 -= part2;
    }}
}}

// A difference of running sums that is known to lie within the signed range.
vec3 Signed(uvec3 value) {{
    bvec3 negative = greaterThanEqual(value, uvec3(0x80000000u));
    return mix(vec3(value), -vec3(~value + 1u), negative);
}}

float SumOfSquares(int last) {{
    float n = float(last);
    return n * (n + 1.0) * (2.0 * n + 1.0) / 6.0;
}}

void main() {{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 centre = texelFetch(tex, texel, 0);
    int parity = texel.{0} & 1;
    int k = texel.{0} >> 1;
    uvec3 first0;
    uvec3 first1;
    uvec3 first2;
    uvec3 end0;
    uvec3 end1;
    uvec3 end2;
    SumsBefore(max(k - reach, 0), parity, texel, first0, first1, first2);
    SumsBefore(min(k + reach + 1, extent), parity, texel, end0, end1, end2);
    uvec3 sum0 = end0 - first0;
    uvec3 sum1 = end1 - first1;
    uvec3 sum2 = end2 - first2;
    uint bucket = uint(k >> shift);
    vec3 count = vec3(sum0);
    vec3 bucketMoment = Signed(sum1 - bucket * sum0);
    vec3 bucketSquares = vec3(sum2 - 2u * bucket * sum1 + bucket * bucket * sum0);
    float scale = float(1 << shift);
    float offset = (scale - 1.0) * 0.5 - float(k - (k >> shift << shift));
    float spread = (scale * scale - 1.0) / 12.0;
    vec3 squares = scale * scale * bucketSquares + 2.0 * scale * offset * bucketMoment + (offset * offset + spread) * count;
    int below = reach - k;
    if (below > 0) {{
        ivec2 at = texel;
        at.{0} = 0;
        vec3 edge = vec3(LevelAt(at));
        count += float(below) * edge;
        squares += (reachSquares - SumOfSquares(k)) * edge;
    }}
    int beyond = k + reach + 1 - extent;
    if (beyond > 0) {{
        ivec2 at = texel;
        at.{0} = side - 1;
        vec3 edge = vec3(LevelAt(at));
        count += float(beyond) * edge;
        squares += (reachSquares - SumOfSquares(extent - k - 1)) * edge;
    }}
    vec3 blurred = (constantWeight * count + squareWeight * squares) / kLevels;
    gl_FragColor = vec4(blurred, centre.a);
}}
)glsl",
                       Axis(axis), kBlockShift, kBlock - 1, kBlock / 2, kBlock);
}

// The layout and the weights reach the fragments as flat values: the software renderer reads a flat
// value once a triangle, where it reads a uniform again for every few pixels and every use.
const std::string kFinalVertex = VShader::FullFrameWithFlats({{"int", "planeStride", "stride"},
                                                              {"int", "planeExtent", "extent"},
                                                              {"int", "frameSide", "side"},
                                                              {"int", "kernelReach", "reach"},
                                                              {"int", "bucketShift", "shift"},
                                                              {"float", "constantTerm", "constantWeight"},
                                                              {"float", "squareTerm", "squareWeight"},
                                                              {"float", "reachSquareSum", "reachSquares"}});

const ShaderSourceKeeper firstAcross{"EffectBlur_sumsFirstAcross", VShader::Id::FullFrame,
                                     [] { return FirstLevelText(BlurAxis::Across); }, "RunningSumBlur"};
const ShaderSourceKeeper firstDown{"EffectBlur_sumsFirstDown", VShader::Id::FullFrame,
                                   [] { return FirstLevelText(BlurAxis::Down); }, "RunningSumBlur"};
const ShaderSourceKeeper upAcross{"EffectBlur_sumsUpAcross", VShader::Id::FullFrame,
                                  [] { return UpText(BlurAxis::Across); }, "RunningSumBlur"};
const ShaderSourceKeeper upDown{"EffectBlur_sumsUpDown", VShader::Id::FullFrame, [] { return UpText(BlurAxis::Down); },
                                "RunningSumBlur"};
const ShaderSourceKeeper beforeAcross{"EffectBlur_sumsBeforeAcross", VShader::Id::FullFrame,
                                      [] { return DownText(BlurAxis::Across); }, "RunningSumBlur"};
const ShaderSourceKeeper beforeDown{"EffectBlur_sumsBeforeDown", VShader::Id::FullFrame,
                                    [] { return DownText(BlurAxis::Down); }, "RunningSumBlur"};
const ShaderSourceKeeper finalAcross{"EffectBlur_sumsAcross", std::string(kFinalVertex),
                                     [] { return FinalText(BlurAxis::Across); }, "RunningSumBlur"};
const ShaderSourceKeeper finalDown{"EffectBlur_sumsDown", std::string(kFinalVertex),
                                   [] { return FinalText(BlurAxis::Down); }, "RunningSumBlur"};

/// The least shift for which the moments about any sample stay below 2^32: at most 2 reach + 1
/// samples of 255, each at most reach / 2^shift + 2 buckets away.
int BucketShift(int reach) {
    constexpr double kLimit = 4294967295.0;
    int shift = 0;
    for (;;) {
        const double buckets = std::ldexp(reach, -shift) + 2;
        if (255.0 * (2.0 * reach + 1) * buckets * buckets < kLimit) {
            return shift;
        }
        ++shift;
    }
}

/// A texture of `along` texels along the axis and the frame's other side across it, reused when it
/// has that size.
void Fit(TexturePtr& texture, BlurAxis axis, int along, int width, int height) {
    const bool alongX = axis == BlurAxis::Across;
    FitTexture(texture, alongX ? along : width, alongX ? height : along, GL_RGBA32UI);
}

}  // namespace

FlatKernelFit FitFlatKernel(const GaussianKernel& kernel) {
    // In the variable t = (i / size)^2, which keeps the normal equations well conditioned.
    const int size = std::max(kernel.size, 1);
    double taps = 0;
    double t1 = 0;
    double t2 = 0;
    double w = 0;
    double wt = 0;
    for (int i = -kernel.size; i <= kernel.size; ++i) {
        const double t = static_cast<double>(i) * i / (static_cast<double>(size) * size);
        const double weight = std::exp(static_cast<double>(kernel.sigma) * i * i);
        taps += 1;
        t1 += t;
        t2 += t * t;
        w += weight;
        wt += weight * t;
    }
    const double determinant = taps * t2 - t1 * t1;
    const double c0 = determinant != 0 ? (w * t2 - wt * t1) / determinant : 1;
    const double c1 = determinant != 0 ? (taps * wt - t1 * w) / determinant : 0;
    // A least-squares fit with a constant term sums to the weights' own sum.
    const double total = c0 * taps + c1 * t1;
    return {c0 / total, c1 / total / (static_cast<double>(size) * size)};
}

bool UsesRunningSums(const GaussianKernel& kernel, const Frame& frame) {
    const GLenum format = frame.GetFirstTexture().InternalFormat();
    return kernel.size >= kLeastReach && (format == GL_RGBA8 || format == GL_RGB8);
}

void RunningSumBlur::Run(const FramePtr& source, const FramePtr& between, const Frame& target,
                         const GaussianKernel& kernel, const ShaderStorage& storage) {
    RunAxis(source, between->GetFirstTexture(), BlurAxis::Across, kernel, across_, storage);
    RunAxis(between, target.GetFirstTexture(), BlurAxis::Down, kernel, down_, storage);
}

void RunningSumBlur::Release() {
    across_ = {};
    down_ = {};
}

void RunningSumBlur::RunAxis(const FramePtr& source, const Texture& target, BlurAxis axis, const GaussianKernel& kernel,
                             AxisTextures& textures, const ShaderStorage& storage) {
    const bool alongX = axis == BlurAxis::Across;
    const int width = source->GetFrameInfo().width;
    const int height = source->GetFrameInfo().height;
    const int side = alongX ? width : height;
    const int plane = (side + 1) / 2;
    // Blocks at each level, the first of kBlock plane samples, each above of kFan blocks below.
    std::vector<int> counts{(plane + kBlock - 1) / kBlock};
    while (counts.back() > kFan) {
        counts.push_back((counts.back() + kFan - 1) / kFan);
    }
    const auto levels = static_cast<int>(counts.size());
    const auto stride = [&](int level) { return counts[static_cast<std::size_t>(level)] + 1; };
    textures.sums.resize(counts.size());
    textures.before.resize(counts.size());
    for (int level = 0; level < levels; ++level) {
        Fit(textures.sums[static_cast<std::size_t>(level)], axis, 2 * stride(level), width, height);
        if (level > 0) {
            Fit(textures.before[static_cast<std::size_t>(level)], axis, 2 * stride(level), width, height);
        }
    }
    for (TexturePtr& before : textures.firstBefore) {
        Fit(before, axis, 2 * stride(0), width, height);
    }
    const int shift = BucketShift(kernel.size);

    for (int moment = 0; moment < 3; ++moment) {
        Pass first(storage, alongX ? firstAcross : firstDown);
        first.PerPixel("tex", source)
            .Uniform("stride", stride(0))
            .Uniform("count", counts[0])
            .Uniform("side", side)
            .Uniform("moment", moment)
            .Uniform("shift", shift)
            .DrawInto(*textures.sums[0]);
        for (int level = 1; level < levels; ++level) {
            const auto index = static_cast<std::size_t>(level);
            Pass up(storage, alongX ? upAcross : upDown);
            up.PerPixel("sums", NearestSampled(textures.sums[index - 1]))
                .Uniform("sourceStride", stride(level - 1))
                .Uniform("sourceCount", counts[index - 1])
                .Uniform("stride", stride(level))
                .Uniform("count", counts[index])
                .DrawInto(*textures.sums[index]);
        }
        for (int level = levels - 1; level >= 0; --level) {
            const auto index = static_cast<std::size_t>(level);
            const bool top = level == levels - 1;
            const TexturePtr& into =
                level == 0 ? textures.firstBefore[static_cast<std::size_t>(moment)] : textures.before[index];
            Pass down(storage, alongX ? beforeAcross : beforeDown);
            down.PerPixel("sums", NearestSampled(textures.sums[index]))
                .PerPixel("above", NearestSampled(top ? textures.sums[index] : textures.before[index + 1]))
                .Uniform("stride", stride(level))
                .Uniform("aboveStride", top ? 0 : stride(level + 1))
                .Uniform("top", top)
                .DrawInto(*into);
        }
    }

    const FlatKernelFit fit = FitFlatKernel(kernel);
    const double reach = kernel.size;
    Pass last(storage, alongX ? finalAcross : finalDown);
    last.PerPixel("tex", source)
        .PerPixel("before0", NearestSampled(textures.firstBefore[0]))
        .PerPixel("before1", NearestSampled(textures.firstBefore[1]))
        .PerPixel("before2", NearestSampled(textures.firstBefore[2]))
        .Uniform("planeStride", stride(0))
        .Uniform("planeExtent", counts[0] * kBlock)
        .Uniform("frameSide", side)
        .Uniform("kernelReach", kernel.size)
        .Uniform("bucketShift", shift)
        .Uniform("constantTerm", static_cast<float>(fit.constant))
        .Uniform("squareTerm", static_cast<float>(fit.square))
        .Uniform("reachSquareSum", static_cast<float>(reach * (reach + 1) * (2 * reach + 1) / 6))
        .DrawInto(target);
}

}  // namespace Kelpin::Ogl
