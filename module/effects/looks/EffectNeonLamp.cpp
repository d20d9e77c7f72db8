#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "effects/looks/OverlayEffects.h"
#include "framework/OglCache.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Recolours the shape and brings it to linear light, where the glow adds up.
const ShaderSourceKeeper preprocessProgram{"NeonLampPreprocessShader", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform vec3 newColor;
uniform bool setColor;

const float kGamma = 2.2;
const float kInside = 1e-6;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    if (setColor && color.a > kInside) {
        color.rgb = newColor;
    }
    color.rgb = pow(color.rgb, vec3(kGamma));
    gl_FragColor = color;
}
)glsl",
                                           "EffectNeonLamp"};

// One direction of a separable Gaussian of `weights` (from the centre outwards), every tap written
// out with its weight a constant (printed to the float's last bit) and read on its texel centre: the
// software renderer runs a loop's body under a mask of the pixels still in it, which makes each
// round dearer than the tap it adds. The sum runs in the order of a loop over the taps.
std::string BlurText(const std::vector<float>& weights) {
    std::string taps;
    for (std::size_t i = 1; i < weights.size(); ++i) {
        taps += fmt::format(R"glsl(
    sum += texture2D(tex, TexCoord0 + direction * {0}.0).rgb * {1:.9e};
    sum += texture2D(tex, TexCoord0 - direction * {0}.0).rgb * {1:.9e};)glsl",
                            i, weights[i]);
    }
    return fmt::format(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform vec2 texelSize;
uniform bool horizontal;

void main() {{
    vec2 direction = horizontal ? vec2(texelSize.x, 0.0) : vec2(0.0, texelSize.y);
    vec3 sum = texture2D(tex, TexCoord0).rgb * {0:.9e};{1}
    gl_FragColor = vec4(sum, 1.0);
}}
)glsl",
                       weights[0], taps);
}

// One axis of a chain's map at its outputs: output k, at input min(k spacing, side - 1) of the axis,
// takes from the inputs within `reach` of it (clipped to the line), from the first of them on, with
// the weights of row k of `weights`, four to a texel (0 beyond the last input it reads).
std::string MapText(char axis) {
    return fmt::format(R"glsl(
uniform sampler2D tex;
uniform sampler2D weights;
uniform int side;
uniform int spacing;
uniform int reach;

void main() {{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    int node = texel.{0};
    int centre = min(node * spacing, side - 1);
    int first = max(centre - reach, 0);
    int quads = (min(centre + reach, side - 1) - first) / 4 + 1;
    int lastInput = side - 1;
    vec3 sum = vec3(0.0);
    ivec2 at = texel;
    for (int quad = 0; quad < quads; ++quad) {{
        vec4 weight = texelFetch(weights, ivec2(quad, node), 0);
        int read = first + 4 * quad;
        at.{0} = read;
        sum += texelFetch(tex, at, 0).rgb * weight.x;
        at.{0} = min(read + 1, lastInput);
        sum += texelFetch(tex, at, 0).rgb * weight.y;
        at.{0} = min(read + 2, lastInput);
        sum += texelFetch(tex, at, 0).rgb * weight.z;
        at.{0} = min(read + 3, lastInput);
        sum += texelFetch(tex, at, 0).rgb * weight.w;
    }}
    gl_FragColor = vec4(sum, 1.0);
}}
)glsl",
                       axis);
}

// GLSL: `vec3 Spread<name>(sampler2D tex, sampler2D cubic, int spacing, int nodes)`, the light at the
// fragment's pixel from the nodes of its axis in `tex`, by the cubic through the four nodes around
// the pixel (the first or last four at the ends), whose weights `cubic` holds for each pixel. The
// glow is smooth on the scale of the node spacing, and never below 0.
std::string SpreadFunction(const char* name, char axis) {
    return fmt::format(R"glsl(
vec3 Spread{0}(sampler2D tex, sampler2D cubic, int spacing, int nodes) {{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    int pixel = texel.{1};
    vec4 weight = texelFetch(cubic, ivec2(pixel, 0), 0);
    ivec2 at = texel;
    at.{1} = clamp(pixel / spacing - 1, 0, nodes - 4);
    vec3 sum = texelFetch(tex, at, 0).rgb * weight.x;
    at.{1} += 1;
    sum += texelFetch(tex, at, 0).rgb * weight.y;
    at.{1} += 1;
    sum += texelFetch(tex, at, 0).rgb * weight.z;
    at.{1} += 1;
    sum += texelFetch(tex, at, 0).rgb * weight.w;
    return max(sum, vec3(0.0));
}}
)glsl",
                       name, axis);
}

// From the nodes across to every pixel across.
std::string SpreadAcrossText() {
    return SpreadFunction("Across", 'x') + R"glsl(
uniform sampler2D tex;
uniform sampler2D cubic;
uniform int spacing;
uniform int nodes;

void main() {
    gl_FragColor = vec4(SpreadAcross(tex, cubic, spacing, nodes), 1.0);
}
)glsl";
}

const ShaderSourceKeeper mapAcross{"NeonLampMapShader_across", VShader::Id::FullFrame, [] { return MapText('x'); },
                                   "EffectNeonLamp"};
const ShaderSourceKeeper mapDown{"NeonLampMapShader_down", VShader::Id::FullFrame, [] { return MapText('y'); },
                                 "EffectNeonLamp"};
const ShaderSourceKeeper spreadAcross{"NeonLampSpreadShader_across", VShader::Id::FullFrame,
                                      [] { return SpreadAcrossText(); }, "EffectNeonLamp"};

// The glow is strongest inside the shape; tone mapping keeps the added light below white, and the
// alpha follows the brightness so that the glow fades out around the shape. The glow of a chain
// worked out at nodes is spread here from the nodes of its columns to the rows between them (bit c
// of `spread` for chain c), by the cubic whose weights `cubicN` holds for each row.
std::string PostprocessText(unsigned spread) {
    std::string reads;
    for (int chain = 0; chain < 3; ++chain) {
        const bool fromNodes = (spread >> chain & 1U) != 0;
        reads += fmt::format(fmt::runtime(fromNodes ? R"glsl(
uniform sampler2D cubic{0};
uniform int spacing{0};
uniform int nodes{0};

vec3 Glow{0}() {{
    return SpreadDown(blurTex{0}, cubic{0}, spacing{0}, nodes{0});
}}
)glsl"
                                                    : R"glsl(
vec3 Glow{0}() {{
    return texture2D(blurTex{0}, TexCoord0).rgb;
}}
)glsl"),
                             chain);
    }
    return fmt::format(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D image;
uniform sampler2D blurTex0;
uniform sampler2D blurTex1;
uniform sampler2D blurTex2;
uniform float maskAmp;
uniform float blurAmp;
uniform float alphaFactor;

const float kInside = 1e-6;
const float kExposure = 1.0;
const float kGamma = 2.2;
const vec3 kAlphaWeights = vec3(2.0, 1.0, 3.0);
const float kAlphaWeightSum = 6.0;
// Nearer 0 than this, 1 - exp(-x) is summed from its series: in float, exp(-x) of the faintest light
// rounds to the float below 1, which the gamma and the alpha's power would lift to a few levels.
const float kFaintLight = 0.01;
{1}{0}
// 1 - exp(-x), also for the faintest light.
vec3 ToneMapped(vec3 light) {{
    vec3 series = light * (1.0 - light * (0.5 - light * (1.0 / 6.0 - light * (1.0 / 24.0))));
    return mix(1.0 - exp(-light), series, vec3(lessThan(abs(light), vec3(kFaintLight))));
}}

void main() {{
    vec4 color = texture2D(image, TexCoord0);
    vec3 glow = Glow0() + Glow1() + Glow2();
    if (color.a > kInside) {{
        glow *= maskAmp;
    }}
    glow *= blurAmp;
    color.rgb += glow;
    color.rgb = ToneMapped(color.rgb * kExposure);
    color.rgb = pow(color.rgb, vec3(1.0 / kGamma));
    color.a = dot(color.rgb, kAlphaWeights) / kAlphaWeightSum;
    color.a = pow(color.a, alphaFactor);
    gl_FragColor = color;
}}
)glsl",
                       reads, SpreadFunction("Down", 'y'));
}

ShaderSourceKeeper PostprocessKeeper(unsigned spread) {
    return {spread == 0 ? std::string("NeonLampPostprocessShader")
                        : fmt::format("NeonLampPostprocessShader_spread{}", spread),
            VShader::Id::FullFrame, [spread] { return PostprocessText(spread); }, "EffectNeonLamp"};
}

const std::array<ShaderSourceKeeper, 8> kPostprocessPrograms{
    PostprocessKeeper(0), PostprocessKeeper(1), PostprocessKeeper(2), PostprocessKeeper(3),
    PostprocessKeeper(4), PostprocessKeeper(5), PostprocessKeeper(6), PostprocessKeeper(7)};

/// n weights of a Gaussian of mean 0, from the centre outwards, not renormalised.
std::vector<float> BuildGaussianKernel(int count, double sigma) {
    std::vector<float> weights;
    weights.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        weights.push_back(static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)) / (sigma * std::sqrt(2 * M_PI))));
    }
    return weights;
}

struct BlurChain {
    std::vector<float> weights;
    double sigma;
    double passesPerIntensity;
    const char* name;
    // When worked out at nodes (see below), the chain's deviation over its node spacing, at least:
    // the widest chain's tails are the glow's outer edge, where the steep gamma near black shows
    // the cubic between the nodes most; the others' tails lie under its light.
    double deviationsPerNode;
};

const std::array<BlurChain, 3> kChains{{
    {BuildGaussianKernel(5, 1.0), 1.0, 5.0, "NeonLampBlurShader_narrow", 1.8},
    {BuildGaussianKernel(10, 2.5), 2.5, 10.0, "NeonLampBlurShader_medium", 1.8},
    {BuildGaussianKernel(32, 10.0), 10.0, 25.0, "NeonLampBlurShader_wide", 2.5},
}};

ShaderSourceKeeper BlurKeeper(const BlurChain& chain) {
    return {chain.name, VShader::Id::FullFrame, [&chain] { return BlurText(chain.weights); }, "EffectNeonLamp"};
}

const std::array<ShaderSourceKeeper, 3> kBlurPrograms{BlurKeeper(kChains[0]), BlurKeeper(kChains[1]),
                                                      BlurKeeper(kChains[2])};

// Along one axis, the rounds of a chain are one linear map of the line, which a chain of many rounds
// spreads smoothly over tens to hundreds of pixels. Such a chain is worked out at nodes a few pixels
// apart and spread from them to the pixels between by a cubic: its first round at the nodes from the
// pixels, as the round itself reads them, and its other rounds, with the cubic between the nodes
// that they read, from the nodes to the nodes (or, where that costs more, all its rounds at once
// from the pixels). The weights are summed in double precision: away from the line's ends the
// rounds' map is the table convolved with itself once for each round; within the reach of an end,
// where each round reads the end pixel beyond it, it is worked out round by round.

// The share of the light that an output may leave unread at the far ends of its reach: at the
// glow's highest gain and the alpha's steepest root, still below a level.
constexpr double kUnreadShare = 1e-13;
// The nodes lie no further apart than the table's deviation times kFirstRoundSpacing, so that the
// first round's light between them is smooth enough for the other rounds, and than the chain's
// deviation over its deviationsPerNode, so that the cubic between them stays well within a level of
// the chain; and close enough for kSpreadNodes of them on each axis.
constexpr double kFirstRoundSpacing = 1.2;
constexpr int kSpreadNodes = 4;

/// The table from its one end to the other.
std::vector<double> WholeTable(const std::vector<float>& weights) {
    const std::size_t reach = weights.size() - 1;
    std::vector<double> whole(2 * reach + 1);
    for (std::size_t i = 0; i <= reach; ++i) {
        whole[reach + i] = weights[i];
        whole[reach - i] = weights[i];
    }
    return whole;
}

/// The table convolved with itself once for each round after the first.
std::vector<double> Composed(const std::vector<double>& whole, int rounds) {
    std::vector<double> composed = whole;
    for (int round = 1; round < rounds; ++round) {
        std::vector<double> wider(composed.size() + whole.size() - 1);
        for (std::size_t i = 0; i < composed.size(); ++i) {
            for (std::size_t j = 0; j < whole.size(); ++j) {
                wider[i + j] += composed[i] * whole[j];
            }
        }
        composed = std::move(wider);
    }
    return composed;
}

/// How far from its centre `composed` holds all but kUnreadShare of its light.
int ReachOf(const std::vector<double>& composed) {
    const int centre = static_cast<int>(composed.size() / 2);
    double unread = 0;
    for (int reach = centre; reach > 0; --reach) {
        unread += 2 * composed[static_cast<std::size_t>(centre + reach)];
        if (unread > kUnreadShare) {
            return reach;
        }
    }
    return 0;
}

/// What pixel `at` of a line of `side` pixels takes from each of them after `rounds` rounds of
/// `whole`, each reading the line's end pixel beyond its ends.
std::vector<double> RowNearTheEnds(int side, int at, const std::vector<double>& whole, int rounds) {
    const int reach = static_cast<int>(whole.size() / 2);
    std::vector<double> row(static_cast<std::size_t>(side));
    std::vector<double> next(row.size());
    row[static_cast<std::size_t>(at)] = 1;
    int low = at;
    int high = at;
    for (int round = 0; round < rounds; ++round) {
        const int nextLow = std::max(low - reach, 0);
        const int nextHigh = std::min(high + reach, side - 1);
        std::fill(next.begin() + nextLow, next.begin() + nextHigh + 1, 0.0);
        for (int from = low; from <= high; ++from) {
            const double share = row[static_cast<std::size_t>(from)];
            for (int tap = -reach; tap <= reach; ++tap) {
                next[static_cast<std::size_t>(std::clamp(from + tap, 0, side - 1))] +=
                    share * whole[static_cast<std::size_t>(tap + reach)];
            }
        }
        std::swap(row, next);
        low = nextLow;
        high = nextHigh;
    }
    return row;
}

/// What pixel `at` takes from pixels `at - reach` to `at + reach` (0 beyond the line) after `rounds`
/// rounds, `composed` being the table convolved with itself for them.
std::vector<double> RoundsRow(int side, int at, const std::vector<double>& whole, const std::vector<double>& composed,
                              int rounds, int reach) {
    const int centre = static_cast<int>(composed.size() / 2);
    std::vector<double> row(static_cast<std::size_t>(2 * reach + 1));
    if (at >= reach && side - 1 - at >= reach) {
        for (int offset = -reach; offset <= reach; ++offset) {
            row[static_cast<std::size_t>(offset + reach)] = composed[static_cast<std::size_t>(centre + offset)];
        }
        return row;
    }
    const std::vector<double> wholeRow = RowNearTheEnds(side, at, whole, rounds);
    for (int pixel = std::max(at - reach, 0); pixel <= std::min(at + reach, side - 1); ++pixel) {
        row[static_cast<std::size_t>(pixel - at + reach)] = wholeRow[static_cast<std::size_t>(pixel)];
    }
    return row;
}

int NodeCount(int side, int spacing) {
    return (side - 1 + spacing - 1) / spacing + 1;
}

int NodePosition(int node, int side, int spacing) {
    return std::min(node * spacing, side - 1);
}

/// The cubic from the nodes to pixel `pixel`: its first node and the weights of it and the next
/// three. The spread programs work out the same.
std::pair<int, std::array<double, kSpreadNodes>> SpreadWeights(int pixel, int side, int spacing) {
    const int nodes = NodeCount(side, spacing);
    const int firstNode = std::clamp(pixel / spacing - 1, 0, nodes - kSpreadNodes);
    std::array<double, kSpreadNodes> weights{};
    for (int j = 0; j < kSpreadNodes; ++j) {
        double weight = 1;
        for (int m = 0; m < kSpreadNodes; ++m) {
            if (m != j) {
                weight *= static_cast<double>(pixel - NodePosition(firstNode + m, side, spacing)) /
                          static_cast<double>(NodePosition(firstNode + j, side, spacing) -
                                              NodePosition(firstNode + m, side, spacing));
            }
        }
        weights[static_cast<std::size_t>(j)] = weight;
    }
    return {firstNode, weights};
}

/// A linear map from a line of `inputs` samples to `outputs`: output k reads the inputs within
/// `reach` of input min(k spacing, inputs - 1), with the weights of row k of `weights` from the
/// first input it reads on.
struct LineMap {
    int inputs = 0;
    int outputs = 0;
    int spacing = 1;
    int reach = 0;
    TexturePtr weights;
};

LineMap MakeLineMap(int inputs, int spacing, int reach, const std::function<std::vector<double>(int)>& row) {
    LineMap map{inputs, NodeCount(inputs, spacing), spacing, reach, nullptr};
    constexpr std::size_t kTapsPerTexel = 4;
    const auto taps = (static_cast<std::size_t>(2 * reach + 1) + kTapsPerTexel - 1) / kTapsPerTexel * kTapsPerTexel;
    std::vector<float> table(taps * static_cast<std::size_t>(map.outputs));
    for (int output = 0; output < map.outputs; ++output) {
        const int centre = NodePosition(output, inputs, spacing);
        const int first = std::max(centre - reach, 0);
        const std::vector<double> weights = row(output);
        for (int input = first; input <= std::min(centre + reach, inputs - 1); ++input) {
            table[static_cast<std::size_t>(output) * taps + static_cast<std::size_t>(input - first)] =
                static_cast<float>(weights[static_cast<std::size_t>(input - centre + reach)]);
        }
    }
    map.weights = Texture::Create(static_cast<int>(taps / kTapsPerTexel), map.outputs, GL_RGBA32F);
    map.weights->Upload(GL_RGBA, GL_FLOAT, table.data());
    return map;
}

/// One axis of a chain worked out at nodes: from the pixels to the nodes, then, when the rounds are
/// split, from the nodes to the nodes.
struct ChainAxis {
    int side = 0;
    int rounds = 0;
    int spacing = 0;
    LineMap fromPixels;
    std::optional<LineMap> fromNodes;
    // The cubic's weights for each pixel (none for nodes one pixel apart).
    TexturePtr cubic;

    bool Fits(int axisSide, int axisRounds, int axisSpacing) const {
        return fromPixels.weights && side == axisSide && rounds == axisRounds && spacing == axisSpacing;
    }
};

ChainAxis MakeChainAxis(const BlurChain& chain, int rounds, int side, int spacing) {
    const std::vector<double> whole = WholeTable(chain.weights);
    const int tableReach = static_cast<int>(whole.size() / 2);
    const std::vector<double> composed = Composed(whole, rounds);
    const int reach = ReachOf(composed);
    ChainAxis axis{side, rounds, spacing, {}, std::nullopt, nullptr};
    if (spacing > 1) {
        std::vector<float> cubic;
        cubic.reserve(static_cast<std::size_t>(side) * kSpreadNodes);
        for (int pixel = 0; pixel < side; ++pixel) {
            for (const double weight : SpreadWeights(pixel, side, spacing).second) {
                cubic.push_back(static_cast<float>(weight));
            }
        }
        axis.cubic = Texture::Create(side, 1, GL_RGBA32F);
        axis.cubic->Upload(GL_RGBA, GL_FLOAT, cubic.data());
    }
    // Split, the first round reads 2 R + 1 pixels and the others 2 r + 1 nodes, r covering their
    // reach and the cubic's four nodes; at once, all rounds read 2 reach + 1 pixels.
    const std::vector<double> rest = Composed(whole, std::max(rounds - 1, 1));
    const int restReach = ReachOf(rest);
    const int nodeReach = (restReach + spacing - 1) / spacing + kSpreadNodes / 2;
    const bool split = spacing > 1 && rounds > 1 && 2 * tableReach + 2 * nodeReach + 2 < 2 * reach + 1;
    if (!split) {
        axis.fromPixels = MakeLineMap(side, spacing, reach, [&](int node) {
            return RoundsRow(side, NodePosition(node, side, spacing), whole, composed, rounds, reach);
        });
        return axis;
    }
    axis.fromPixels = MakeLineMap(side, spacing, tableReach, [&](int node) {
        return RoundsRow(side, NodePosition(node, side, spacing), whole, whole, 1, tableReach);
    });
    const int nodes = NodeCount(side, spacing);
    axis.fromNodes = MakeLineMap(nodes, 1, nodeReach, [&](int node) {
        // The other rounds' row of the node's pixel, read through the cubic between the nodes.
        const int position = NodePosition(node, side, spacing);
        const std::vector<double> row = RoundsRow(side, position, whole, rest, rounds - 1, restReach);
        std::vector<double> weights(static_cast<std::size_t>(2 * nodeReach + 1));
        for (int pixel = std::max(position - restReach, 0); pixel <= std::min(position + restReach, side - 1);
             ++pixel) {
            const double share = row[static_cast<std::size_t>(pixel - position + restReach)];
            const auto [firstNode, cubic] = SpreadWeights(pixel, side, spacing);
            for (int j = 0; j < kSpreadNodes; ++j) {
                weights.at(static_cast<std::size_t>(firstNode + j - node + nodeReach)) +=
                    share * cubic[static_cast<std::size_t>(j)];
            }
        }
        return weights;
    });
    return axis;
}

/// The node spacing for a chain of `rounds` rounds on a frame of that size; below 2 the rounds are
/// drawn one by one.
int NodeSpacing(const BlurChain& chain, int rounds, int width, int height) {
    const double deviation = chain.sigma * std::sqrt(static_cast<double>(rounds));
    const double widest = std::min({chain.sigma * kFirstRoundSpacing, deviation / chain.deviationsPerNode,
                                    static_cast<double>((std::min(width, height) - 1) / (kSpreadNodes - 1))});
    return std::max(static_cast<int>(widest), 1);
}

// A map whose nodes are the pixels keeps a row of weights for every pixel: only short ones are.
constexpr int kMostPixelMapTaps = 64;

/// Whether a chain of `rounds` rounds whose nodes are its pixels costs less through its map, which
/// reads 2 reach + 1 pixels on each axis, than round by round: its map reads each weight as well, a
/// quarter of a read more for each pixel.
bool MapCostsLess(std::size_t chain, int rounds) {
    // The reach of each chain's rounds, from none to the most, worked out at the first frame.
    static const std::array<std::vector<int>, 3> reaches = [] {
        std::array<std::vector<int>, 3> all;
        for (std::size_t c = 0; c < kChains.size(); ++c) {
            const std::vector<double> whole = WholeTable(kChains[c].weights);
            all[c] = {0};
            for (int n = 1; n <= static_cast<int>(kChains[c].passesPerIntensity); ++n) {
                all[c].push_back(ReachOf(Composed(whole, n)));
            }
        }
        return all;
    }();
    const int taps = 2 * reaches[chain][static_cast<std::size_t>(rounds)] + 1;
    const auto tableTaps = static_cast<int>(2 * kChains[chain].weights.size() - 1);
    return taps <= kMostPixelMapTaps && taps * 5 / 4 < rounds * tableTaps;
}

/// The float buffers of the glow, made again when the frame size changes: the picture in linear
/// light, the pairs of the chains drawn at every pixel and the nodes of those worked out at nodes.
class NeonLampOGLCache final : public OglCache {
public:
    struct Pair {
        TexturePtr first;
        TexturePtr second;
    };
    // A chain worked out through its maps: the maps along each axis and, for nodes further apart
    // than a pixel, in turn the nodes of each column and the nodes of both axes.
    struct ChainMaps {
        ChainAxis across;
        ChainAxis down;
        std::array<TexturePtr, 2> columns;
        std::array<TexturePtr, 2> nodes;
    };

    void InitTextures(int width, int height) { FitTexture(working, width, height, GL_RGBA32F); }

    /// The pair of a chain that is drawn at every pixel, of the working texture's size; a chain
    /// worked out at nodes keeps none.
    const Pair& FittedPair(std::size_t chain) {
        Pair& pair = pairs[chain];
        FitTexture(pair.first, working->Width(), working->Height(), GL_RGBA32F);
        FitTexture(pair.second, working->Width(), working->Height(), GL_RGBA32F);
        return pair;
    }

    TexturePtr working;
    std::array<Pair, 3> pairs;
    std::array<ChainMaps, 3> maps;
};

/// Blurs `source` by `passes` horizontal and vertical rounds and returns the texture that holds
/// the result: the source itself for no rounds.
TexturePtr RunBlurChain(const TexturePtr& source, const NeonLampOGLCache::Pair& pair, const ShaderSourceKeeper& program,
                        uint64_t passes, const ShaderStorage& storage) {
    const glm::vec2 texelSize{1.0 / source->Width(), 1.0 / source->Height()};
    TexturePtr result = source;
    for (uint64_t round = 0; round < passes; ++round) {
        Pass(storage, program)
            .PerPixel("tex", result)
            .Uniform("texelSize", texelSize)
            .Uniform("horizontal", true)
            .DrawInto(*pair.second);
        Pass(storage, program)
            .PerPixel("tex", pair.second)
            .Uniform("texelSize", texelSize)
            .Uniform("horizontal", false)
            .DrawInto(*pair.first);
        result = pair.first;
    }
    return result;
}

/// Draws `line` along the axis of `program` from `from` into `into`.
void DrawMap(const ShaderStorage& storage, const ShaderSourceKeeper& program, const TexturePtr& from,
             const LineMap& line, const TexturePtr& into) {
    Pass(storage, program)
        .PerPixel("tex", from)
        .PerPixel("weights", line.weights)
        .Uniform("side", line.inputs)
        .Uniform("spacing", line.spacing)
        .Uniform("reach", line.reach)
        .DrawInto(*into);
}

/// The maps of a chain of `rounds` rounds on `source`'s axes, with nodes `spacing` pixels apart.
void FitMaps(NeonLampOGLCache::ChainMaps& maps, const TexturePtr& source, const BlurChain& chain, int rounds,
             int spacing) {
    if (!maps.across.Fits(source->Width(), rounds, spacing)) {
        maps.across = MakeChainAxis(chain, rounds, source->Width(), spacing);
    }
    if (!maps.down.Fits(source->Height(), rounds, spacing)) {
        maps.down = MakeChainAxis(chain, rounds, source->Height(), spacing);
    }
}

/// Blurs `source` by the chain's maps with the pixels as nodes, down and then across through
/// `pair`, and returns the texture that holds the result.
TexturePtr RunMapsAtPixels(const TexturePtr& source, const NeonLampOGLCache::Pair& pair,
                           NeonLampOGLCache::ChainMaps& maps, const BlurChain& chain, int rounds,
                           const ShaderStorage& storage) {
    FitMaps(maps, source, chain, rounds, 1);
    maps.columns = {};
    maps.nodes = {};
    DrawMap(storage, mapDown, source, maps.down.fromPixels, pair.second);
    DrawMap(storage, mapAcross, pair.second, maps.across.fromPixels, pair.first);
    return pair.first;
}

/// The same with nodes `spacing` pixels apart, more than one: returns the glow of every column at
/// the nodes down it, which the postprocess spreads to the rows between.
TexturePtr RunMapsAtNodes(const TexturePtr& source, NeonLampOGLCache::ChainMaps& maps, const BlurChain& chain,
                          int rounds, int spacing, const ShaderStorage& storage) {
    FitMaps(maps, source, chain, rounds, spacing);
    const int nodesAcross = maps.across.fromPixels.outputs;
    const int nodesDown = maps.down.fromPixels.outputs;
    for (std::size_t i = 0; i < 2; ++i) {
        FitTexture(maps.columns[i], source->Width(), nodesDown, GL_RGBA32F);
        FitTexture(maps.nodes[i], nodesAcross, nodesDown, GL_RGBA32F);
    }
    // The maps of the two axes act on different axes and so in either order: the first round of
    // each reads the pixels along its axis, the other rounds of both the nodes of both axes.
    DrawMap(storage, mapDown, source, maps.down.fromPixels, maps.columns[0]);
    DrawMap(storage, mapAcross, maps.columns[0], maps.across.fromPixels, maps.nodes[0]);
    if (maps.across.fromNodes && maps.down.fromNodes) {
        DrawMap(storage, mapAcross, maps.nodes[0], *maps.across.fromNodes, maps.nodes[1]);
        DrawMap(storage, mapDown, maps.nodes[1], *maps.down.fromNodes, maps.nodes[0]);
    }
    Pass(storage, spreadAcross)
        .PerPixel("tex", maps.nodes[0])
        .PerPixel("cubic", maps.across.cubic)
        .Uniform("spacing", spacing)
        .Uniform("nodes", nodesAcross)
        .DrawInto(*maps.columns[1]);
    return maps.columns[1];
}

}  // namespace

OglCache* EffectNeonLamp::CreateCache() {
    return new NeonLampOGLCache();
}

void EffectNeonLamp::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    // The chains are meant for 0 to 1; beyond, they would only grow slower without looking better.
    const double intensity = settings.GetIntensity() > 0 ? std::min(settings.GetIntensity(), 1.0) : 0.0;
    const Proc::Color color = settings.GetColor();
    const bool ownColors = color.r == 0 && color.g == 0 && color.b == 0 && color.a == 255;

    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    auto& neonCache = GetCache<NeonLampOGLCache>(cache);
    neonCache.InitTextures(rgba->GetFrameInfo().width, rgba->GetFrameInfo().height);
    const Proc::ColorF newColor = color.ToColorF();
    Pass(storage, preprocessProgram)
        .PerPixel("tex", rgba)
        .Uniform("newColor", glm::vec3(newColor.r, newColor.g, newColor.b))
        .Uniform("setColor", !ownColors)
        .DrawInto(*neonCache.working);

    std::array<TexturePtr, 3> blurred;
    std::array<int, 3> spacings{};
    unsigned spread = 0;
    const int width = neonCache.working->Width();
    const int height = neonCache.working->Height();
    for (std::size_t chain = 0; chain < kChains.size(); ++chain) {
        const auto passes = static_cast<uint64_t>(intensity * kChains[chain].passesPerIntensity);
        const auto rounds = static_cast<int>(passes);
        NeonLampOGLCache::ChainMaps& maps = neonCache.maps[chain];
        spacings[chain] = rounds > 0 ? NodeSpacing(kChains[chain], rounds, width, height) : 1;
        if (spacings[chain] > 1) {
            neonCache.pairs[chain] = {};
            blurred[chain] = RunMapsAtNodes(neonCache.working, maps, kChains[chain], rounds, spacings[chain], storage);
            spread |= 1U << chain;
        } else if (rounds == 0) {
            neonCache.pairs[chain] = {};
            maps = {};
            blurred[chain] = neonCache.working;
        } else if (rounds > 1 && MapCostsLess(chain, rounds)) {
            blurred[chain] =
                RunMapsAtPixels(neonCache.working, neonCache.FittedPair(chain), maps, kChains[chain], rounds, storage);
        } else {
            maps = {};
            blurred[chain] =
                RunBlurChain(neonCache.working, neonCache.FittedPair(chain), kBlurPrograms[chain], passes, storage);
        }
    }

    Pass post(storage, kPostprocessPrograms[spread]);
    post.PerPixel("image", rgba)
        .PerPixel("blurTex0", blurred[0])
        .PerPixel("blurTex1", blurred[1])
        .PerPixel("blurTex2", blurred[2]);
    for (std::size_t chain = 0; chain < kChains.size(); ++chain) {
        if (spacings[chain] > 1) {
            const ChainAxis& down = neonCache.maps[chain].down;
            post.PerPixel(fmt::format("cubic{}", chain), down.cubic)
                .Uniform(fmt::format("spacing{}", chain), spacings[chain])
                .Uniform(fmt::format("nodes{}", chain), down.fromPixels.outputs);
        }
    }
    post.Uniform("maskAmp", std::max(1.0, 2 * intensity))
        .Uniform("blurAmp", std::max(1.0, 10 * intensity))
        .Uniform("alphaFactor", 1 - 0.5 * intensity)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
