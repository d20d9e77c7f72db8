#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "effects/geometry/BackgroundEffects.h"
#include "framework/GaussianBlur.h"
#include "framework/Pass.h"
#include "framework/Quads.h"

namespace Kelpin::Ogl {
namespace {

using Proc::SettingsEffectFillBlurredBackground;

// The blur's taps lie one texel apart, each read on a texel centre; colour is blurred and alpha is
// the centre's. The second pass also lays the input over the blur by its alpha, as the toolkit's
// overlay does at scale 1, so that the blurred frame is never stored; its colour is rounded as
// that frame would hold it (`levels`, 0 for half floats), which keeps the mix of nearly
// transparent pixels where it was.
//
// The software renderer runs a loop's body under a mask of the pixels still in it, which makes
// every sum carried from round to round dearer than the tap it adds. Kernels up to
// kLargestWrittenOut taps a side therefore have programs of their own, with every tap written out
// and its weight a constant: at 24 taps about three quarters of the cost of the loop below. Building
// such a program takes time that grows with its taps (without the driver's disk cache about a third
// of a second at 24, half a second at 64, nine seconds at 256), so larger kernels share one program
// that sums blocks of taps in a loop.
constexpr int kLargestWrittenOut = 64;
constexpr int kBlockTaps = 8;

enum class BlurStep { Across, DownAndOver };

char Axis(BlurStep step) {
    return step == BlurStep::Across ? 'x' : 'y';
}

/// GLSL that lays the picture (`picture` at TexCoord0) over the blur (`blurred`) by its alpha, as
/// the toolkit's overlay does at scale 1, and writes the result.
constexpr const char* kOverText = R"glsl(
    vec4 above = texture2D(picture, TexCoord0);
    float coverage = clamp(above.a, 0.0, 1.0);
    float alpha = coverage + blurred.a * (1.0 - coverage);
    vec3 color = blurred.rgb;
    if (alpha > 0.0) {
        color = (above.rgb * coverage + blurred.rgb * blurred.a * (1.0 - coverage)) / alpha;
    }
    gl_FragColor = vec4(color, alpha);)glsl";

/// What a pass writes once `blurred` holds its blurred colour and the centre's alpha.
std::string Finish(BlurStep step) {
    if (step == BlurStep::Across) {
        return "gl_FragColor = blurred;";
    }
    return std::string("blurred.rgb = levels > 0.0 ? floor(blurred.rgb * levels + 0.5) / levels : blurred.rgb;") +
           kOverText;
}

/// The program of one road's pass for kernel size k, made from its text: the storage finds it again
/// for the same text and lets it go a while after the last frame that drew with it, so that a kernel
/// animated over the range holds only the programs of the sizes drawn last (each costs megabytes).
ShaderSources SizedProgram(const char* acrossName, const char* downName, std::string (*text)(int, BlurStep), int k,
                           BlurStep step) {
    return ShaderSources::FromText(fmt::format("{}{}", step == BlurStep::Across ? acrossName : downName, k),
                                   VShader::FullFrameWithFlat("texelSize", "spacing"), text(k, step),
                                   "EffectFillBlurredBackground");
}

/// The taps `distance` texels either side of the centre, weighed by `weight`, added to `sum`.
std::string Taps(char axis, const std::string& name, const std::string& distance, const std::string& weight,
                 const std::string& sum) {
    return fmt::format(R"glsl(
    vec2 forward{1} = TexCoord0;
    vec2 backward{1} = TexCoord0;
    forward{1}.{0} += {2} * spacing;
    backward{1}.{0} -= {2} * spacing;
    {4} += (texture2D(tex, forward{1}).rgb + texture2D(tex, backward{1}).rgb) * {3};)glsl",
                       axis, name, distance, weight, sum);
}

std::string WrittenOutText(int k, BlurStep step) {
    const GaussianKernel kernel = MakeGaussianKernel(k, static_cast<float>(k));
    const double norm = kernel.norm;
    std::string taps;
    for (int i = 1; i <= k; ++i) {
        const double weight = std::exp(static_cast<double>(kernel.sigma) * i * i) * norm;
        taps += Taps(Axis(step), std::to_string(i), fmt::format("{}.0", i), fmt::format("{:.9e}", weight), "sum");
    }
    return fmt::format(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform sampler2D picture;
uniform float levels;
flat in float spacing;

void main() {{
    vec4 centre = texture2D(tex, TexCoord0);
    vec3 sum = centre.rgb * {0:.9e};{1}
    vec4 blurred = vec4(sum, centre.a);
    {2}
}}
)glsl",
                       norm, taps, Finish(step));
}

// The kernel reaches the fragments as flat values: the software renderer reads a flat value once a
// triangle, where it reads a uniform again for every few pixels and every tap.
std::string LoopVertex() {
    return fmt::format(R"glsl(
attribute vec4 vbo_xy_uv;
uniform int size;
uniform float sigma;
uniform float norm;
uniform float texelSize;
varying vec2 TexCoord0;
flat out int taps;
flat out int blocks;
flat out float exponent;
flat out float growth;
flat out float scale;
flat out float spacing;

void main() {{
    TexCoord0 = vbo_xy_uv.xy;
    taps = size;
    blocks = size / {0};
    exponent = sigma;
    growth = exp(2.0 * sigma);
    scale = norm;
    spacing = texelSize;
    gl_Position = vec4(vbo_xy_uv.zw, 0.0, 1.0);
}}
)glsl",
                       kBlockTaps);
}

// Each block works out the weight of its first tap and the ratio to the next one, and steps both
// along its taps: weight(i + 1) = weight(i) exp(sigma (2i + 1)), the ratio growing by exp(2 sigma);
// over a block's few steps that keeps within a few units of float precision. Only the block's sum
// is carried from round to round.
std::string LoopText(BlurStep step) {
    std::string block = R"glsl(
    float weight0 = exp(exponent * first * first);
    float ratio0 = exp(exponent * (2.0 * first + 1.0));)glsl";
    for (int u = 1; u < kBlockTaps; ++u) {
        block += fmt::format(R"glsl(
    float weight{0} = weight{1} * ratio{1};
    float ratio{0} = ratio{1} * growth;)glsl",
                             u, u - 1);
    }
    block += "\n    vec3 part = vec3(0.0);";
    for (int u = 0; u < kBlockTaps; ++u) {
        block +=
            Taps(Axis(step), std::to_string(u), fmt::format("(first + {}.0)", u), fmt::format("weight{}", u), "part");
    }
    return fmt::format(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform sampler2D picture;
uniform float levels;
flat in int taps;
flat in int blocks;
flat in float exponent;
flat in float growth;
flat in float scale;
flat in float spacing;

void main() {{
    vec4 centre = texture2D(tex, TexCoord0);
    vec3 sum = centre.rgb;
    for (int b = 0; b < blocks; ++b) {{
    float first = float(b * {0} + 1);{1}
    sum += part;
    }}
    for (int i = blocks * {0} + 1; i <= taps; ++i) {{
    float distance = float(i);{2}
    }}
    vec4 blurred = vec4(sum * scale, centre.a);
    {3}
}}
)glsl",
                       kBlockTaps, block,
                       Taps(Axis(step), "", "distance", "exp(exponent * distance * distance)", "sum"), Finish(step));
}

const ShaderSourceKeeper loopAcross{"EffectFillBackground_Blur", LoopVertex(),
                                    [] { return LoopText(BlurStep::Across); }, "EffectFillBlurredBackground"};
const ShaderSourceKeeper loopDownOver{"EffectFillBackground_BlurOver", LoopVertex(),
                                      [] { return LoopText(BlurStep::DownAndOver); }, "EffectFillBlurredBackground"};

/// The program of a pass of the blur for kernel size k: every tap written out up to
/// kLargestWrittenOut, blocks of taps in a loop beyond.
ShaderSources BlurProgram(int k, BlurStep step) {
    if (k <= kLargestWrittenOut) {
        return SizedProgram("EffectFillBackground_Blur", "EffectFillBackground_BlurOver", WrittenOutText, k, step);
    }
    return (step == BlurStep::Across ? loopAcross : loopDownOver).Sources();
}

/// A pass of `program`, the blur for kernel size k along a side of `side` texels; the caller binds
/// `tex` (and `picture` for the second) and keeps `program` while the pass lives.
Pass BlurPass(const ShaderStorage& storage, const ShaderSources& program, int k, int side) {
    const GaussianKernel kernel = MakeGaussianKernel(k, static_cast<float>(k));
    Pass pass(storage, program);
    pass.Uniform("size", kernel.size)
        .Uniform("sigma", kernel.sigma)
        .Uniform("norm", kernel.norm)
        .Uniform("texelSize", 1.0F / static_cast<float>(side));
    return pass;
}

// Frames of 8-bit levels take a quicker road. The software renderer spends most of a pass per
// fragment and per texel read, so each fragment there works out four neighbouring pixels of a row
// and hands them on as the 8-bit levels a frame would hold, in one texel of an unsigned integer
// texture: its first component holds the four reds, pixel j in byte j, the others the greens,
// blues and alphas. The stretch writes the background so, the pass across reads each texel once
// for all four pixels it works out, the pass down blurs four columns with every read, and a last
// pass lays the picture over the blur. The rows reach kPacked * PadTexels(k) pixels beyond either
// side of the frame, holding the edge pixel repeated, so that the taps of the pass across that
// reach past the frame read it as a clamped read would; both textures have that size, so the pass
// down writes into the first and the road holds two frames' bytes and the padding. The passes read the
// integer texels by sampling on texel centres, which the renderer does quicker than fetching them
// by index.
constexpr int kPacked = 4;

int PadTexels(int k) {
    return (k + kPacked - 1) / kPacked;
}

int PackedWidth(int width, int k) {
    return (width + kPacked - 1) / kPacked + 2 * PadTexels(k);
}

const ShaderSourceKeeper packedStretch{"EffectFillBackground_PackedStretch", VShader::Id::FullFrame, R"glsl(
uniform sampler2D tex;
uniform vec4 rect;
uniform vec2 frameSize;
uniform float padPixels;
out uvec4 result;

const float kLevelMaximum = 255.0;

void main() {
    float v = rect.y + (rect.w - rect.y) * gl_FragCoord.y / frameSize.y;
    float first = floor(gl_FragCoord.x) * 4.0 - padPixels;
    float scale = (rect.z - rect.x) / frameSize.x;
    float lastPixel = frameSize.x - 1.0;
    result = uvec4(0u);
    for (int m = 0; m < 4; ++m) {
        float x = clamp(first + float(m), 0.0, lastPixel) + 0.5;
        vec4 color = texture2D(tex, vec2(rect.x + scale * x, v));
        result |= uvec4(clamp(color, 0.0, 1.0) * kLevelMaximum + 0.5) << uint(8 * m);
    }
}
)glsl",
                                       "EffectFillBlurredBackground"};

/// What the two blur passes of this road declare, and how they hand on their four pixels' sums in
/// levels with the centres' alphas.
constexpr const char* kPackedHeader = R"glsl(
varying vec2 TexCoord0;
uniform usampler2D tex;
flat in float spacing;
out uvec4 result;

const uvec3 kLevel = uvec3(0xFFu);
)glsl";
constexpr const char* kPackedResult = R"glsl(
    uvec3 levels = uvec3(sum0 + 0.5) | (uvec3(sum1 + 0.5) << 8u) | (uvec3(sum2 + 0.5) << 16u) | (uvec3(sum3 + 0.5) << 24u);
    result = uvec4(levels, centre.a);
)glsl";

/// The weight of a tap `distance` texels from the centre, the normalisation included.
double TapWeight(const GaussianKernel& kernel, int distance) {
    // With no taps the deviation is 0 and the centre's weight is the normalisation alone.
    return distance == 0 ? kernel.norm
                         : std::exp(static_cast<double>(kernel.sigma) * distance * distance) * kernel.norm;
}

/// The pass across: pixel j of a texel sums the pixels j + e for e in -k..k; pixel e of the
/// neighbourhood lies in the texel floor(e / 4) away, at place e mod 4. Sums are in levels; the
/// alphas, the centres', are those of the texel itself.
std::string PackedAcrossText(int k) {
    const GaussianKernel kernel = MakeGaussianKernel(k, static_cast<float>(k));
    const auto floorDiv = [](int a) { return a >= 0 ? a / kPacked : -((-a + kPacked - 1) / kPacked); };
    std::string body;
    for (int r = floorDiv(-k); r <= floorDiv(k + kPacked - 1); ++r) {
        body += r == 0 ? "\n    centre = texture(tex, TexCoord0);\n    texels = centre.rgb;"
                       : fmt::format(
                             "\n    texels = texture(tex, vec2(TexCoord0.x + {}.0 * spacing, TexCoord0.y)).rgb;", r);
        for (int m = 0; m < kPacked; ++m) {
            const int e = r * kPacked + m;
            std::string uses;
            for (int j = 0; j < kPacked; ++j) {
                const int distance = std::abs(e - j);
                if (distance <= k) {
                    uses += fmt::format("\n    sum{} += pixel * {:.9e};", j, TapWeight(kernel, distance));
                }
            }
            if (!uses.empty()) {
                body += fmt::format("\n    pixel = vec3((texels >> {}u) & kLevel);{}", 8 * m, uses);
            }
        }
    }
    return fmt::format(R"glsl(
{header}
void main() {{
    vec3 sum0 = vec3(0.0);
    vec3 sum1 = vec3(0.0);
    vec3 sum2 = vec3(0.0);
    vec3 sum3 = vec3(0.0);
    uvec4 centre;
    uvec3 texels;
    vec3 pixel;{0}
{result}}}
)glsl",
                       body, fmt::arg("header", kPackedHeader), fmt::arg("result", kPackedResult));
}

/// The pass down: every read brings the same row of four columns, weighed alike. The two reads at
/// a distance either side are added before they are weighed, pixels 0 and 2 (and 1 and 3) in the
/// 16-bit halves of one integer, where 2 x 255 cannot overflow.
std::string PackedDownText(int k) {
    const GaussianKernel kernel = MakeGaussianKernel(k, static_cast<float>(k));
    std::string body;
    for (int i = 1; i <= k; ++i) {
        body += fmt::format(R"glsl(
    below = texture(tex, vec2(TexCoord0.x, TexCoord0.y - {0}.0 * spacing)).rgb;
    above = texture(tex, vec2(TexCoord0.x, TexCoord0.y + {0}.0 * spacing)).rgb;
    even = (below & kHalves) + (above & kHalves);
    odd = ((below >> 8u) & kHalves) + ((above >> 8u) & kHalves);
    sum0 += vec3(even & kHalf) * {1:.9e};
    sum2 += vec3(even >> 16u) * {1:.9e};
    sum1 += vec3(odd & kHalf) * {1:.9e};
    sum3 += vec3(odd >> 16u) * {1:.9e};)glsl",
                            i, TapWeight(kernel, i));
    }
    return fmt::format(R"glsl(
{header}const uvec3 kHalves = uvec3(0x00FF00FFu);
const uvec3 kHalf = uvec3(0xFFFFu);

void main() {{
    uvec4 centre = texture(tex, TexCoord0);
    vec3 sum0 = vec3(centre.rgb & kLevel) * {1:.9e};
    vec3 sum1 = vec3((centre.rgb >> 8u) & kLevel) * {1:.9e};
    vec3 sum2 = vec3((centre.rgb >> 16u) & kLevel) * {1:.9e};
    vec3 sum3 = vec3(centre.rgb >> 24u) * {1:.9e};
    uvec3 below;
    uvec3 above;
    uvec3 even;
    uvec3 odd;{0}
{result}}}
)glsl",
                       body, TapWeight(kernel, 0), fmt::arg("header", kPackedHeader),
                       fmt::arg("result", kPackedResult));
}

std::string PackedText(int k, BlurStep step) {
    return step == BlurStep::Across ? PackedAcrossText(k) : PackedDownText(k);
}

/// The two blur passes of this road for kernel size k; the pass down leaves laying the picture
/// over the blur to the last pass.
ShaderSources PackedProgram(int k, BlurStep step) {
    return SizedProgram("EffectFillBackground_PackedAcross", "EffectFillBackground_PackedDown", PackedText, k, step);
}

const ShaderSourceKeeper packedOver{"EffectFillBackground_PackedOver", VShader::Id::FullFrame,
                                    [] {
                                        return std::string(R"glsl(
varying vec2 TexCoord0;
uniform usampler2D blur;
uniform sampler2D picture;
uniform int padPixels;

const float kLevelMaximum = 255.0;

void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    int place = at.x + padPixels;
    uvec4 texel = texelFetch(blur, ivec2(place / 4, at.y), 0);
    vec4 blurred = vec4((texel >> uint(8 * (place % 4))) & uvec4(0xFFu)) / kLevelMaximum;)glsl") +
                                               kOverText + "\n}\n";
                                    },
                                    "EffectFillBlurredBackground"};

void DrawPacked(const ShaderStorage& storage, const FramePtr& rgba, const FramePtr& dst, int k,
                const std::array<double, 4>& rect) {
    const Conf::FrameInfo& info = rgba->GetFrameInfo();
    const int width = PackedWidth(info.width, k);
    const TexturePtr first = Texture::Create(width, info.height, GL_RGBA32UI);
    const TexturePtr second = Texture::Create(width, info.height, GL_RGBA32UI);
    const int padPixels = kPacked * PadTexels(k);
    Pass(storage, packedStretch)
        .Sampled("tex", rgba)
        .Uniform("rect", glm::vec4(rect[0], rect[1], rect[2], rect[3]))
        .Uniform("frameSize", glm::vec2(info.width, info.height))
        .Uniform("padPixels", static_cast<float>(padPixels))
        .DrawInto(*first);
    const ShaderSources across = PackedProgram(k, BlurStep::Across);
    const ShaderSources down = PackedProgram(k, BlurStep::DownAndOver);
    Pass(storage, across)
        .PerPixel("tex", NearestSampled(first))
        .Uniform("texelSize", 1.0F / static_cast<float>(width))
        .DrawInto(*second);
    Pass(storage, down)
        .PerPixel("tex", NearestSampled(second))
        .Uniform("texelSize", 1.0F / static_cast<float>(info.height))
        .DrawInto(*first);
    Pass(storage, packedOver)
        .PerPixel("blur", NearestSampled(first))
        .PerPixel("picture", rgba)
        .Uniform("padPixels", padPixels)
        .DrawInto(*dst);
}

}  // namespace

void EffectFillBlurredBackground::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                             const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    const Conf::FrameInfo& info = rgba->GetFrameInfo();
    // A negative size blurs as little as 0; beyond the range the taps would only cost time.
    const int k = std::clamp(settings.kernelSize, 0, SettingsEffectFillBlurredBackground::kMaxKernelSize);
    if (rgba->GetPixelFormat() != PixFmt::RGBAHalf && k <= kLargestWrittenOut) {
        const auto [a, b, c, d] = settings.backgroundRect;
        DrawPacked(storage, rgba, dst, k, {a, b, c, d});
        return;
    }

    // The chosen rectangle stretched over the whole frame.
    const FramePtr background = rgba->AllocateIntermediate();
    {
        const auto [a, b, c, d] = settings.backgroundRect;
        PackedMesh mesh;
        uint32_t next = 0;
        AppendQuad(static_cast<float>(a), static_cast<float>(b), -1, -1, static_cast<float>(c), static_cast<float>(d),
                   1, 1, mesh.vertices, mesh.indices, next);
        const Quad quad(mesh, GL_STREAM_DRAW);
        storage.FBO().Attach(background->GetFirstTexture());
        rgba->Draw(quad, storage);
    }

    const FramePtr horizontal = rgba->AllocateIntermediate();
    const ShaderSources across = BlurProgram(k, BlurStep::Across);
    const ShaderSources down = BlurProgram(k, BlurStep::DownAndOver);
    BlurPass(storage, across, k, info.width).PerPixel("tex", background).DrawInto(*horizontal);
    BlurPass(storage, down, k, info.height)
        .PerPixel("tex", horizontal)
        .PerPixel("picture", rgba)
        .Uniform("levels", rgba->GetPixelFormat() == PixFmt::RGBAHalf ? 0.0F : 255.0F)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
