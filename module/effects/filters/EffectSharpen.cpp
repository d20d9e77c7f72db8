/*
 * Sharpens a frame with a one-dimensional filter run twice, first along rows into an intermediate
 * frame, then along columns into the output. The output's size picks the reach, which selects one
 * of three shader programs and scales the weights. Both passes share that program and one pair of
 * weights.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "effects/filters/FilterEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// The weighted centre less the weighted neighbours, `reach` taps to each side.
std::string SharpenShader(int reach) {
    // fmt turns the doubled braces into single ones and puts the reach in the lone pair, so the
    // loop bound is a constant of each program.
    return fmt::format(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform vec4 h0;
uniform vec4 h1;
uniform vec2 local_step;

const int reach = {};

void main() {{
    vec4 neighbours = vec4(0.0);
    for (int k = 1; k <= reach; ++k) {{
        vec2 offset = local_step * float(k);
        neighbours += texture2D(tex, TexCoord0 - offset);
        neighbours += texture2D(tex, TexCoord0 + offset);
    }}
    gl_FragColor = h0 * texture2D(tex, TexCoord0) + h1 * neighbours;
}}
)glsl",
                       reach);
}

const ShaderSourceKeeper sharpen3{"EffectSharpen_3x3", VShader::Id::FullFrame, [] { return SharpenShader(1); },
                                  "EffectSharpen"};
const ShaderSourceKeeper sharpen5{"EffectSharpen_5x5", VShader::Id::FullFrame, [] { return SharpenShader(2); },
                                  "EffectSharpen"};
const ShaderSourceKeeper sharpen7{"EffectSharpen_7x7", VShader::Id::FullFrame, [] { return SharpenShader(3); },
                                  "EffectSharpen"};
// Indexed by reach; slot 0 is null because SharpenReach returns at least 1.
const std::array<const ShaderSourceKeeper*, 4> programs{nullptr, &sharpen3, &sharpen5, &sharpen7};

constexpr int kSmallFrame = 640;
// The centre weight before normalisation, and the neighbours' weight per unit of amount (128/255
// and 40/255 of the 8-bit filter this one follows).
constexpr float kCentre = 0.5019608F;
constexpr float kNeighbour = 0.15686275F;
// At 1.6 the weights' sum 2R s reaches the centre weight and their normalisation divides by 0.
constexpr double kLargestAmount = 1.5;
// Keeps the colour weights' sum at 1 after rounding.
constexpr float kWeightBias = 7.6293945e-6F;

struct SharpenWeights {
    float centre;
    float neighbour;
};

// Dividing by the reach keeps the neighbours' total the same for every reach, and the gain brings
// the sum of all taps to 1. Amount 1 at reach 1 gives about 2.667 for the centre and -0.833 for
// each neighbour; amount 0 leaves the picture as it is. NaN is tested first because clamp would
// pass it through.
SharpenWeights MakeSharpenWeights(double amount, int reach) {
    const double safeAmount = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, kLargestAmount);
    const float step = static_cast<float>(safeAmount) * kNeighbour / static_cast<float>(reach);
    const float gain = 1.0F / (kCentre - static_cast<float>(2 * reach) * step) + kWeightBias;
    return {gain * kCentre, -gain * step};
}

}  // namespace

int SharpenReach(int width, int height) {
    const int longer = std::max(width, height);
    int size = 3;
    if (longer > kSmallFrame) {
        // Setting the low bit makes the size odd: 641 gives 4, then 5, so reach 2, which holds up
        // to 2240; 2241 gives 6, then 7, so reach 3.
        size = static_cast<int>(static_cast<uint32_t>(std::ceil((longer + 1760) / 800.0)) | 1U);
    }
    return std::clamp(size / 2, 1, 3);
}

void EffectSharpen::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                               const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const Conf::FrameInfo& info = dst->GetFrameInfo();
    const int reach = SharpenReach(info.width, info.height);
    const SharpenWeights weights = MakeSharpenWeights(settings.amount, reach);
    // The fourth components, 1 here and 0 for the neighbours, carry the centre pixel's alpha
    // through unsharpened.
    const glm::vec4 centre(weights.centre, weights.centre, weights.centre, 1.0F);
    const glm::vec4 neighbour(weights.neighbour, weights.neighbour, weights.neighbour, 0.0F);
    const ShaderSourceKeeper& program = *programs[static_cast<std::size_t>(reach)];
    const FramePtr horizontal = dst->AllocateIntermediate();

    Pass(storage, program)
        .PerPixel("tex", src)
        .Uniform("h0", centre)
        .Uniform("h1", neighbour)
        .Uniform("local_step", glm::vec2(1.0F / static_cast<float>(info.width), 0.0F))
        .DrawInto(*horizontal);
    // The weights are not set again: this pass relies on those the first left in the same program,
    // so it must follow it.
    Pass(storage, program)
        .PerPixel("tex", horizontal)
        .Uniform("local_step", glm::vec2(0.0F, 1.0F / static_cast<float>(info.height)))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
