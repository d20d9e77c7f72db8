// The colour filter against its curves, matrices and factors worked out on the CPU.
#include <algorithm>
#include <cmath>

#include "ColorReference.h"
#include "TestHost.h"
#include "settings/color/ColorFilterSettings.h"

namespace Kelpin::Test {
namespace {

using Points = std::array<double, 25>;

/// Curves, then the row vector times the matrix given as its four groups.
Rgba ApplyLook(const Rgba& c, const std::array<Points, 3>& curves, const std::array<std::array<double, 4>, 4>& groups) {
    // Only the colour channels go through a curve. Alpha enters the matrix untouched, and both
    // matrices below hand it on unchanged because their last group is 0, 0, 0, 1.
    const Rgba toned{Bezier(c[0], curves[0]), Bezier(c[1], curves[1]), Bezier(c[2], curves[2]), c[3]};
    Rgba out{};
    for (std::size_t j = 0; j < 4; ++j) {
        for (std::size_t i = 0; i < 4; ++i) {
            // Each group holds the weights of one output channel, so j picks the group and i the
            // toned input. With look zero's matrix, red becomes r + 0.00405 g + 0.0123 b; with the
            // indices swapped it would lose a little green and blue instead.
            out[j] += toned[i] * groups[j][i];
        }
    }
    return out;
}

// One curve each for red, green and blue, in that order. None starts at 0 or ends at 1.
const std::array<Points, 3> kLookZeroCurves{
    {{0.0658209, 0.171833, 0.214478, 0.250452, 0.286426, 0.30501,  0.330979, 0.356948, 0.38359,
      0.39812,   0.412651, 0.438925, 0.460539, 0.482153, 0.492251, 0.537943, 0.583635, 0.626166,
      0.666666,  0.707167, 0.735643, 0.799119, 0.862594, 0.9124,   0.959491},
     {0.0670733, 0.14666,  0.192312, 0.233851, 0.27539,  0.292426, 0.315448, 0.338471, 0.371287,
      0.383026,  0.394766, 0.415711, 0.436584, 0.457457, 0.469569, 0.514141, 0.558713, 0.594825,
      0.646715,  0.698605, 0.720393, 0.788055, 0.855717, 0.924064, 0.965743},
     {0.0835527, 0.164926, 0.212032, 0.251139, 0.290245, 0.307937, 0.334705, 0.361473, 0.38829,
      0.401031,  0.413771, 0.437002, 0.458151, 0.479301, 0.490444, 0.545457, 0.600471, 0.636366,
      0.675476,  0.714586, 0.737539, 0.801055, 0.864571, 0.912485, 0.968238}}};
const std::array<std::array<double, 4>, 4> kLookZeroMatrix{{{1.0, 0.00405402, 0.0123242, 0.0},
                                                            {-0.00398774, 1.0, 0.00082624, 0.0},
                                                            {-0.0015614, -0.000102672, 1.0, 0.0},
                                                            {0.0, 0.0, 0.0, 1.0}}};
constexpr Points kGreyCurve{0.201, 0.200, 0.203, 0.222, 0.241, 0.271, 0.321, 0.369, 0.499, 0.583, 0.667, 0.691, 0.732,
                            0.773, 0.795, 0.819, 0.843, 0.860, 0.879, 0.898, 0.922, 0.939, 0.957, 0.976, 1.000};
// The first three groups are equal, so red, green and blue come out the same. Their weights add up
// to 1, which keeps the range that the curve gives.
const std::array<std::array<double, 4>, 4> kGreyMatrix{{{0.2125, 0.7154, 0.0721, 0.0},
                                                        {0.2125, 0.7154, 0.0721, 0.0},
                                                        {0.2125, 0.7154, 0.0721, 0.0},
                                                        {0.0, 0.0, 0.0, 1.0}}};

// The three channel factors differ, so a swapped channel shows up, and 1.3 pushes bright reds past
// full. The intensity keeps its default, and the tests that leave it alone expect the filter at
// full strength.
Proc::SettingsEffectColorFilter Filter(int32_t number, int32_t factorNumber = 36) {
    Proc::SettingsEffectColorFilter settings;
    settings.filterNumber = number;
    settings.factorFilterNumber = factorNumber;
    settings.rFactor = 1.3F;
    settings.gFactor = 0.6F;
    settings.bFactor = 0.25F;
    settings.colorFactor = 0.8F;
    return settings;
}

TEST(EffectColorFilter, LooksFollowTheirCurvesAndMatrix) {
    // Include full white, which falls into the last segment.
    Image input = Pattern(9, 6);
    // Bytes 4 to 6 are the red, green and blue of the second pixel; its alpha stays as the pattern
    // made it.
    std::fill_n(input.rgba.begin() + 4, 3, 255);
    const auto lookZero = input.Map([](const Rgba& c) { return ApplyLook(c, kLookZeroCurves, kLookZeroMatrix); });
    // All four pairs must give look zero. The factor number counts only when the filter number is
    // 36: with 0 and -1 a factor number of 36 is ignored. With 36 itself, 35 and 146 lie just
    // outside the factor range of 36 to 145 and fall back to look zero.
    for (const auto& [number, factorNumber] :
         {std::pair{0, 36}, std::pair{36, 35}, std::pair{36, 146}, std::pair{-1, 36}}) {
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectColorFilter", Filter(number, factorNumber), input), lookZero))
            << number << ", " << factorNumber;
    }
    const auto grey = input.Map([](const Rgba& c) {
        return ApplyLook(c, {kGreyCurve, kGreyCurve, kGreyCurve}, kGreyMatrix);
    });
    // 35 is the last number before 36, where the factor number takes over.
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectColorFilter", Filter(35), input), grey));
}

TEST(EffectColorFilter, FactorAndGreyFiltersAndTheIntensity) {
    const Image input = Pattern(8, 5);
    const auto settings = Filter(36);
    const auto factors = input.Map([&](const Rgba& c) {
        return Rgba{c[0] * settings.rFactor, c[1] * settings.gFactor, c[2] * settings.bFactor, c[3]};
    });
    const auto greys = input.Map([&](const Rgba& c) {
        // The weights are not normalised: white gives (1.3 + 0.6 + 0.25) * 0.8 = 1.72, well past
        // full, while a mid grey of 0.5 gives 0.86.
        const double value =
            (c[0] * settings.rFactor + c[1] * settings.gFactor + c[2] * settings.bFactor) * settings.colorFactor;
        return Rgba{value, value, value, c[3]};
    });
    // Both ends of the range that scales each channel by its own factor; colorFactor plays no part
    // here. From 136 on the result is grey.
    for (const int32_t number : {36, 100, 135}) {
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectColorFilter", Filter(36, number), input), factors)) << number;
    }
    for (const int32_t number : {136, 145}) {
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectColorFilter", Filter(36, number), input), greys)) << number;
    }
    auto half = Filter(36, 140);
    half.intensity = 0.25F;
    const auto mixed = input.Map([&](const Rgba& c) {
        const double value = (c[0] * half.rFactor + c[1] * half.gFactor + c[2] * half.bFactor) * half.colorFactor;
        Rgba out = c;
        for (std::size_t i = 0; i < 3; ++i) {
            // The filtered value is limited before it is mixed, not after. For the colour (1, 1,
            // 0) it is 1.52, so blue must end at 0.25; mixing first would give 0.38.
            out[i] = std::clamp(value, 0.0, 1.0) * 0.25 + c[i] * 0.75;
        }
        return out;
    });
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectColorFilter", half, input), mixed));
    half.intensity = 0;
    // Zero tolerance: at intensity 0 the input must come back byte for byte.
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectColorFilter", half, input), input, 0));
    // RGB in, RGB out.
    const auto opaque = factors.Map([](const Rgba& c) { return Rgba{c[0], c[1], c[2], 1}; });
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectColorFilter", Filter(36, 50), input, true), opaque));
}

TEST(EffectColorFilter, ARunningFilterChangedRendersAsAFreshOne) {
    const Image input = Pattern(7, 4);
    auto effect = Factory().CreateOneInputEffect("EffectColorFilter", Proc::ImplNames::OGL, nullptr);
    // The sequence moves between looks and both kinds of factor filter and returns to 12, so
    // anything kept from an earlier setting would show in a later picture.
    for (const auto& settings : {Filter(12), Filter(36, 140), Filter(12), Filter(36, 60), Filter(3)}) {
        effect->SetSettings(settings);
        // Process leaves its result in the same pointer, so each setting needs a new upload;
        // otherwise the filters would pile up on one another.
        boost::intrusive_ptr<Proc::IDataVideo> data = Upload(input);
        effect->Process(data);
        EXPECT_TRUE(PixelsNear(Download(data), RenderOneInput("EffectColorFilter", settings, input), 0))
            << settings.filterNumber << ", " << settings.factorFilterNumber;
    }
}

}  // namespace
}  // namespace Kelpin::Test
