/*
 * Makes a fixed table of colour looks and writes a chosen one as shader text. A look is a 4x4
 * matrix that mixes the channels and a tone curve for each of red, green and blue. Most looks are
 * computed from short recipes by FromRecipe, which samples Shape at even steps; the first and the
 * last hold written-out numbers. The table is built on first use, and an id is a position in it: 0
 * the plain look, 1 to 34 the recipes, 35 the grey.
 */
#include "effects/color/ColorFilterLooks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

namespace Kelpin::Ogl {
namespace {

/// A tone curve: black goes to `lift`, white to `gain`; `gamma` above 1 darkens the middle, and
/// `contrast` (-1 to 2) bends it into an S (above 0) or flattens it (below 0).
struct Tone {
    float lift;
    float gain;
    // Has to be above 0, so that the power of 0 is 0 and the curve starts at lift. A gamma of 1.25
    // takes 0.5 down to about 0.42, one of 0.75 up to about 0.59.
    float gamma;
    // Acts on the value after gamma. The recipes stay between -0.20 and 0.50, where the curve
    // keeps rising.
    float contrast;
};

/// A look from three tones and the six cross terms of its matrix: into red from green and blue,
/// into green from red and blue, into blue from red and green.
struct Recipe {
    Tone red;
    Tone green;
    Tone blue;
    // FromRecipe sets the diagonal to 1, so it has no entry here. An empty {} makes all six 0 and
    // the matrix an identity.
    std::array<float, 6> cross;
};

// clang-format off
constexpr std::array<Recipe, 34> kRecipes{{
    // 1 warm glow
    {{0.02F, 1.00F, 0.92F, 0.10F}, {0.01F, 0.97F, 1.00F, 0.10F}, {0.00F, 0.88F, 1.08F, 0.10F}, {0.03F, 0.00F, 0.02F, 0.00F, -0.03F, 0.00F}},
    // 2 cool morning
    {{0.00F, 0.92F, 1.08F, 0.05F}, {0.01F, 0.98F, 1.00F, 0.05F}, {0.05F, 1.00F, 0.90F, 0.05F}, {0.00F, 0.00F, 0.00F, 0.02F, 0.00F, 0.04F}},
    // 3 faded film
    {{0.10F, 0.94F, 1.00F, -0.10F}, {0.09F, 0.92F, 1.00F, -0.10F}, {0.12F, 0.88F, 1.00F, -0.10F}, {0.04F, 0.02F, 0.03F, 0.02F, 0.02F, 0.04F}},
    // 4 teal and orange
    {{0.00F, 1.00F, 0.95F, 0.25F}, {0.03F, 0.97F, 1.00F, 0.15F}, {0.10F, 0.85F, 1.12F, 0.15F}, {0.05F, -0.05F, 0.00F, 0.03F, -0.06F, 0.06F}},
    // 5 punch
    {{0.00F, 1.00F, 0.97F, 0.45F}, {0.00F, 1.00F, 1.00F, 0.42F}, {0.00F, 1.00F, 1.03F, 0.40F}, {-0.05F, -0.03F, -0.04F, -0.03F, -0.03F, -0.05F}},
    // 6 matte shadows
    {{0.12F, 1.00F, 1.00F, 0.15F}, {0.11F, 0.98F, 1.00F, 0.15F}, {0.13F, 0.96F, 1.00F, 0.15F}, {0.02F, 0.01F, 0.01F, 0.01F, 0.01F, 0.02F}},
    // 7 vintage yellow
    {{0.06F, 1.00F, 0.90F, 0.05F}, {0.05F, 0.97F, 0.95F, 0.05F}, {0.02F, 0.78F, 1.10F, 0.00F}, {0.05F, 0.00F, 0.05F, 0.00F, 0.03F, 0.03F}},
    // 8 cross process
    {{0.00F, 1.00F, 1.00F, 0.30F}, {0.04F, 1.00F, 0.85F, 0.20F}, {0.18F, 0.80F, 1.00F, -0.20F}, {0.00F, 0.03F, 0.00F, -0.04F, 0.06F, 0.00F}},
    // 9 bleached
    {{0.02F, 0.86F, 1.05F, 0.50F}, {0.01F, 0.87F, 1.05F, 0.50F}, {0.03F, 0.84F, 1.05F, 0.48F}, {0.11F, 0.08F, 0.10F, 0.06F, 0.10F, 0.11F}},
    // 10 rose
    {{0.05F, 1.00F, 0.90F, 0.10F}, {0.00F, 0.92F, 1.05F, 0.10F}, {0.04F, 0.95F, 0.95F, 0.10F}, {0.00F, 0.04F, 0.00F, 0.00F, 0.05F, 0.00F}},
    // 11 lavender
    {{0.04F, 0.96F, 0.97F, 0.05F}, {0.00F, 0.90F, 1.06F, 0.05F}, {0.08F, 1.00F, 0.88F, 0.05F}, {0.00F, 0.05F, 0.00F, 0.00F, 0.04F, 0.00F}},
    // 12 golden hour
    {{0.03F, 1.00F, 0.85F, 0.15F}, {0.02F, 0.95F, 0.92F, 0.15F}, {0.00F, 0.80F, 1.10F, 0.10F}, {0.06F, 0.00F, 0.04F, 0.00F, -0.05F, 0.00F}},
    // 13 arctic
    {{0.00F, 0.85F, 1.12F, 0.10F}, {0.03F, 0.95F, 1.02F, 0.10F}, {0.08F, 1.00F, 0.85F, 0.10F}, {0.00F, 0.00F, 0.00F, 0.04F, 0.03F, 0.05F}},
    // 14 pastel
    {{0.15F, 0.92F, 0.95F, -0.20F}, {0.14F, 0.93F, 0.95F, -0.20F}, {0.16F, 0.94F, 0.95F, -0.20F}, {0.05F, 0.05F, 0.05F, 0.05F, 0.05F, 0.05F}},
    // 15 moody
    {{0.00F, 0.85F, 1.25F, 0.30F}, {0.00F, 0.88F, 1.20F, 0.30F}, {0.03F, 0.90F, 1.10F, 0.30F}, {-0.03F, 0.00F, 0.00F, 0.00F, 0.00F, 0.00F}},
    // 16 airy
    {{0.06F, 1.00F, 0.75F, -0.05F}, {0.05F, 1.00F, 0.77F, -0.05F}, {0.08F, 1.00F, 0.72F, -0.05F}, {0.02F, 0.02F, 0.02F, 0.02F, 0.02F, 0.02F}},
    // 17 sepia tone
    {{0.08F, 1.00F, 0.90F, 0.10F}, {0.05F, 0.90F, 1.00F, 0.10F}, {0.02F, 0.72F, 1.15F, 0.10F}, {0.10F, 0.05F, 0.10F, 0.04F, 0.08F, 0.10F}},
    // 18 emerald
    {{0.00F, 0.90F, 1.10F, 0.15F}, {0.03F, 1.00F, 0.88F, 0.15F}, {0.02F, 0.93F, 1.05F, 0.15F}, {0.00F, 0.00F, 0.04F, 0.04F, 0.00F, 0.03F}},
    // 19 copper
    {{0.04F, 1.00F, 0.82F, 0.20F}, {0.02F, 0.88F, 1.02F, 0.20F}, {0.00F, 0.76F, 1.15F, 0.20F}, {0.04F, 0.00F, 0.00F, 0.00F, 0.00F, 0.00F}},
    // 20 night
    {{0.00F, 0.75F, 1.30F, 0.20F}, {0.00F, 0.82F, 1.25F, 0.20F}, {0.06F, 0.95F, 1.05F, 0.20F}, {0.00F, 0.00F, 0.00F, 0.00F, 0.03F, 0.05F}},
    // 21 instant photo
    {{0.08F, 0.97F, 0.92F, 0.05F}, {0.06F, 0.96F, 0.94F, 0.05F}, {0.10F, 0.90F, 1.00F, 0.00F}, {0.03F, 0.00F, 0.02F, 0.02F, 0.00F, 0.03F}},
    // 22 warm contrast
    {{0.00F, 1.00F, 0.90F, 0.35F}, {0.00F, 0.97F, 0.98F, 0.35F}, {0.00F, 0.90F, 1.08F, 0.35F}, {0.02F, -0.02F, 0.00F, 0.00F, -0.03F, 0.00F}},
    // 23 magenta fade
    {{0.08F, 0.98F, 0.95F, -0.05F}, {0.02F, 0.90F, 1.05F, -0.05F}, {0.09F, 0.96F, 0.95F, -0.05F}, {0.00F, 0.03F, 0.00F, 0.00F, 0.03F, 0.00F}},
    // 24 split tone: blue shadows, warm highlights
    {{0.00F, 1.00F, 0.88F, 0.10F}, {0.03F, 0.97F, 1.00F, 0.10F}, {0.12F, 0.86F, 1.20F, 0.10F}, {0.02F, 0.00F, 0.00F, 0.02F, 0.00F, 0.03F}},
    // 25 desert
    {{0.05F, 1.00F, 0.88F, 0.15F}, {0.04F, 0.95F, 0.95F, 0.15F}, {0.03F, 0.80F, 1.05F, 0.05F}, {0.06F, 0.00F, 0.05F, -0.02F, 0.00F, 0.00F}},
    // 26 forest
    {{0.00F, 0.90F, 1.10F, 0.20F}, {0.02F, 0.98F, 0.95F, 0.20F}, {0.00F, 0.85F, 1.10F, 0.20F}, {0.00F, 0.00F, 0.05F, 0.00F, 0.00F, 0.06F}},
    // 27 candle light
    {{0.05F, 1.00F, 0.78F, 0.10F}, {0.02F, 0.90F, 0.95F, 0.10F}, {0.00F, 0.76F, 1.15F, 0.10F}, {0.08F, 0.00F, 0.05F, 0.00F, -0.04F, 0.00F}},
    // 28 steel
    {{0.02F, 0.90F, 1.10F, 0.40F}, {0.03F, 0.95F, 1.05F, 0.40F}, {0.06F, 1.00F, 0.95F, 0.40F}, {0.08F, 0.08F, 0.08F, 0.08F, 0.08F, 0.08F}},
    // 29 autumn
    {{0.03F, 1.00F, 0.85F, 0.20F}, {0.02F, 0.90F, 1.05F, 0.20F}, {0.00F, 0.78F, 1.10F, 0.15F}, {0.05F, 0.00F, 0.03F, 0.00F, -0.02F, 0.00F}},
    // 30 crisp
    {{0.00F, 1.00F, 1.00F, 0.30F}, {0.00F, 1.00F, 0.96F, 0.30F}, {0.02F, 1.00F, 0.95F, 0.30F}, {}},
    // 31 blue hour
    {{0.00F, 0.88F, 1.10F, 0.10F}, {0.02F, 0.94F, 1.00F, 0.10F}, {0.10F, 1.00F, 0.85F, 0.10F}, {}},
    // 32 lemonade
    {{0.03F, 1.00F, 0.92F, 0.05F}, {0.04F, 1.00F, 0.88F, 0.05F}, {0.00F, 0.85F, 1.05F, 0.00F}, {}},
    // 33 retro pink
    {{0.10F, 1.00F, 0.88F, 0.00F}, {0.04F, 0.90F, 1.05F, 0.00F}, {0.10F, 0.95F, 0.95F, 0.00F}, {}},
    // 34 deep
    {{0.00F, 0.96F, 1.15F, 0.45F}, {0.00F, 0.96F, 1.12F, 0.45F}, {0.02F, 0.98F, 1.08F, 0.45F}, {}},
}};

// The plain warm look that every invalid choice shows.
const Look kLookZero{
    {1.0F, 0.00405402F, 0.0123242F, 0.0F, -0.00398774F, 1.0F, 0.00082624F, 0.0F, -0.0015614F, -0.000102672F, 1.0F,
     0.0F, 0.0F, 0.0F, 0.0F, 1.0F},
    {{{0.0658209F, 0.171833F, 0.214478F, 0.250452F, 0.286426F, 0.30501F, 0.330979F, 0.356948F, 0.38359F, 0.39812F,
       0.412651F, 0.438925F, 0.460539F, 0.482153F, 0.492251F, 0.537943F, 0.583635F, 0.626166F, 0.666666F, 0.707167F,
       0.735643F, 0.799119F, 0.862594F, 0.9124F, 0.959491F},
      {0.0670733F, 0.14666F, 0.192312F, 0.233851F, 0.27539F, 0.292426F, 0.315448F, 0.338471F, 0.371287F, 0.383026F,
       0.394766F, 0.415711F, 0.436584F, 0.457457F, 0.469569F, 0.514141F, 0.558713F, 0.594825F, 0.646715F, 0.698605F,
       0.720393F, 0.788055F, 0.855717F, 0.924064F, 0.965743F},
      {0.0835527F, 0.164926F, 0.212032F, 0.251139F, 0.290245F, 0.307937F, 0.334705F, 0.361473F, 0.38829F, 0.401031F,
       0.413771F, 0.437002F, 0.458151F, 0.479301F, 0.490444F, 0.545457F, 0.600471F, 0.636366F, 0.675476F, 0.714586F,
       0.737539F, 0.801055F, 0.864571F, 0.912485F, 0.968238F}}}};

// A toned grey.
constexpr std::array<float, kCurvePoints> kGreyCurve{
    0.201F, 0.200F, 0.203F, 0.222F, 0.241F, 0.271F, 0.321F, 0.369F, 0.499F, 0.583F, 0.667F, 0.691F, 0.732F,
    0.773F, 0.795F, 0.819F, 0.843F, 0.860F, 0.879F, 0.898F, 0.922F, 0.939F, 0.957F, 0.976F, 1.000F};
// The three colour rows are equal and their weights, 0.2125 + 0.7154 + 0.0721, add up to 1, so all
// channels get the same brightness; the shared curve keeps them equal. The final true prints the
// curves with three decimals, which is all their numbers have.
const Look kLookGrey{{0.2125F, 0.7154F, 0.0721F, 0.0F, 0.2125F, 0.7154F, 0.0721F, 0.0F, 0.2125F, 0.7154F, 0.0721F, 0.0F,
                      0.0F, 0.0F, 0.0F, 1.0F},
                     {kGreyCurve, kGreyCurve, kGreyCurve},
                     true};
// clang-format on

constexpr int kFirstPlainMatrix = 30;

float Shape(const Tone& tone, double t) {
    const double x = std::pow(t, static_cast<double>(tone.gamma));
    // With gamma 1 and contrast 0.30, t = 0.25 gives 0.25 + 0.30 * 0.25 * 0.75 * -0.5 = 0.221875,
    // and t = 0.75 gives 0.778125. The added term is 0 at x = 0, 0.5 and 1, so contrast moves
    // neither the ends nor the middle.
    const double bent = x + tone.contrast * x * (1 - x) * (2 * x - 1);
    return static_cast<float>(tone.lift + (tone.gain - tone.lift) * bent);
}

// Control points sampled evenly from a smooth curve make Bezier segments that follow it.
Look FromRecipe(const Recipe& recipe, bool threeDecimals) {
    Look look{};
    look.threeDecimals = threeDecimals;
    const std::array<const Tone*, 3> tones{&recipe.red, &recipe.green, &recipe.blue};
    for (std::size_t channel = 0; channel < 3; ++channel) {
        for (std::size_t point = 0; point < kCurvePoints; ++point) {
            // Dividing by one less than the number of points puts the first at t = 0 and the last
            // at t = 1, so the curve reaches both lift and gain.
            float value = Shape(*tones[channel], static_cast<double>(point) / (kCurvePoints - 1));
            // Rounded here and not only in print, so the stored curve and the shader text agree:
            // 0.221875 becomes 0.222.
            if (threeDecimals) {
                constexpr float kThousandths = 1000.0F;
                value = std::round(value * kThousandths) / kThousandths;
            }
            look.curves[channel][point] = value;
        }
    }
    const auto& c = recipe.cross;
    // Each group of four weighs the inputs for one output channel: recipe 1 has 1, 0.03, 0, 0 for
    // red, which adds 3% of green to it. GLSL's mat4() fills columns, so the printed groups become
    // columns and colour * correlation forms these sums.
    look.correlation = {1.0F, c[0], c[1], 0.0F, c[2], 1.0F, c[3], 0.0F, c[4], c[5], 1.0F, 0.0F, 0.0F, 0.0F, 0.0F, 1.0F};
    return look;
}

const std::vector<Look>& Looks() {
    static const std::vector<Look> looks = [] {
        std::vector<Look> table{kLookZero};
        for (std::size_t i = 0; i < kRecipes.size(); ++i) {
            // i + 1 is the look's id, since kLookZero holds position 0. Recipe 29 (i = 28) keeps
            // its full precision; from recipe 30 (i = 29) on, where the matrices are identities,
            // the curves are rounded.
            table.push_back(FromRecipe(kRecipes[i], static_cast<int>(i) + 1 >= kFirstPlainMatrix));
        }
        table.push_back(kLookGrey);
        return table;
    }();
    return looks;
}

std::string Numbers(const float* values, std::size_t count, bool threeDecimals) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += i == 0 ? "" : ", ";
        // Nine significant digits bring a float back unchanged. The # keeps the point and the
        // trailing zeros, so 1 becomes 1.00000000 and GLSL reads a float, not an int. These
        // formats ignore the locale, so a decimal comma cannot break the list.
        text += threeDecimals ? fmt::format("{:.3f}", values[i]) : fmt::format("{:#.9g}", values[i]);
    }
    return text;
}

}  // namespace

// A negative id gives look 0 and one too large the last id, without a report. kLookCount has to
// match the table's 1 + 34 + 1 = 36 looks: if larger, at() would throw for the highest ids; if
// smaller, the grey could not be chosen.
const Look& GetLook(int id) {
    return Looks().at(static_cast<std::size_t>(std::clamp(id, 0, kLookCount - 1)));
}

std::string LookDeclarations(int id) {
    const Look& look = GetLook(id);
    // The matrix is printed in full even for looks with rounded curves: three decimals would turn
    // the grey's 0.7154 into 0.715.
    std::string text = fmt::format("const mat4 correlation = mat4({});\n",
                                   Numbers(look.correlation.data(), look.correlation.size(), false));
    constexpr std::array<const char*, 3> kNames{"r", "g", "b"};
    for (std::size_t channel = 0; channel < 3; ++channel) {
        // Adds one constant array per channel. A shader that takes in this text must not declare
        // r, g, b or correlation again in the same scope.
        text += fmt::format("const float {}[{}] = float[{}]({});\n", kNames[channel], kCurvePoints, kCurvePoints,
                            Numbers(look.curves[channel].data(), kCurvePoints, look.threeDecimals));
    }
    return text;
}

}  // namespace Kelpin::Ogl
