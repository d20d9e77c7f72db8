// The effects that make, scale or combine alpha, against their formulas on the CPU.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "TestHost.h"

namespace Kelpin::Test {
namespace {

using Rgba = std::array<double, 4>;

/// A one-input effect at `progress` of a one-second clip.
Image RenderOneInputAt(const std::string& classId, const std::string& settingsJson, const Image& input, double progress,
                       bool dropAlpha = false) {
    auto effect = Factory().CreateOneInputEffect(classId, Proc::ImplNames::OGL, nullptr);
    // With empty text SetSettings is not called at all, so the effect runs on whatever it was
    // created with.
    if (!settingsJson.empty()) {
        effect->SetSettings(Core::Property::FromJsonText(settingsJson));
    }
    constexpr int64_t kLength = 1000000;
    effect->SetProgress({0, kLength});
    // The time stamp is in the units of the mapping set above: progress 0.25 of 1000000 is 250000.
    // Rounding keeps a product such as 0.8 * kLength from losing a unit to truncation.
    return RenderFrame(*effect, input, std::llround(progress * kLength), 0, dropAlpha);
}

/// The picture as the effect sees it: opaque when its alpha was dropped.
Image AsSeen(const Image& input, bool dropAlpha) {
    return dropAlpha ? input.Map([](const Rgba& p) { return Rgba{p[0], p[1], p[2], 1}; }) : input;
}

TEST(EffectAlphaChannelModifier, ScalesAlphaByTheRiseAndFallOfTheProgress) {
    const Image input = Pattern(5, 3);
    struct Case {
        double progress, power, multiplier, scale;
        bool dropAlpha;
    };
    // The expected scales follow multiplier * (1 - |2 * progress - 1|) ^ power. Progress 0.8 gives
    // 1 - 0.6 = 0.4, and progress 0.25 with power 2 gives 0.5 * 0.5 = 0.25.
    for (const auto& c : {
             Case{0.25, 1, 2, 1, false},                                  // capped at 1
             Case{0.25, 2, 1, 0.25, false}, Case{0.8, 1, 1, 0.4, false},  // falling again after the middle
             Case{0.5, 3, 0.7, 0.7, true},                                // an opaque input gains alpha
             Case{0, 1, 1, 0, false}, Case{1, 1, 1, 0, false}, Case{0.1, 0, 0.6, 0.6, false},  // power 0: constant
         }) {
        // Doubled braces are fmt's escape for literal ones; the single pairs take the numbers.
        const std::string json =
            fmt::format(R"({{"powerScale": {}, "additionalMultiplier": {}}})", c.power, c.multiplier);
        // Only alpha is scaled. Colour stays as it was, not premultiplied, even where alpha falls
        // to 0.
        const Image expected = AsSeen(input, c.dropAlpha).Map([&](const Rgba& p) {
            return Rgba{p[0], p[1], p[2], p[3] * c.scale};
        });
        EXPECT_TRUE(
            PixelsNear(RenderOneInputAt("EffectAlphaChannelModifier", json, input, c.progress, c.dropAlpha), expected))
            << "progress " << c.progress << ", power " << c.power << ", multiplier " << c.multiplier;
    }
}

TEST(EffectAlphaEnvelope, FadesAlphaOrWithoutAlphaTheColour) {
    const Image input = Pattern(5, 3, 1);
    for (const double progress : {0.0, 0.3, 1.0}) {
        const Image faded = input.Map([&](const Rgba& p) { return Rgba{p[0], p[1], p[2], p[3] * progress}; });
        EXPECT_TRUE(PixelsNear(RenderOneInputAt("EffectVideoAlphaEnvelope", "", input, progress), faded)) << progress;
        // With the alpha dropped the fade goes to black instead: at progress 0.3 a red of 200
        // becomes 60 and the result stays opaque.
        const Image darkened = input.Map([&](const Rgba& p) {
            return Rgba{p[0] * progress, p[1] * progress, p[2] * progress, 1};
        });
        EXPECT_TRUE(PixelsNear(RenderOneInputAt("EffectVideoAlphaEnvelope", "", input, progress, true), darkened))
            << progress << " without alpha";
    }
}

TEST(EffectOpacity, MultipliesAlphaByTheOpacity) {
    const Image input = Pattern(4, 3, 2);
    for (const double opacity : {0.0, 0.4, 1.0}) {
        const std::string json = fmt::format(R"({{"opacity": {}}})", opacity);
        for (const bool dropAlpha : {false, true}) {
            // A picture without alpha counts as opaque, so its output alpha is the opacity itself:
            // 0.4 gives 102 of 255.
            const Image expected = AsSeen(input, dropAlpha).Map([&](const Rgba& p) {
                return Rgba{p[0], p[1], p[2], p[3] * opacity};
            });
            EXPECT_TRUE(PixelsNear(RenderOneInputAt("EffectOpacity", json, input, 0.5, dropAlpha), expected))
                << opacity << (dropAlpha ? " without alpha" : "");
        }
    }
}

TEST(EffectAlphaInserter, MultipliesAlphaByTheMeanOfTheSecondPicture) {
    const Image picture = Pattern(5, 4, 3);
    Image matte = Pattern(5, 4, 4);
    // White keeps alpha, black clears it.
    for (int x = 0; x < 2; ++x) {
        const auto offset = static_cast<std::size_t>(x) * 4;
        // Overwrites the three colour bytes of the first two pixels and leaves their alpha, which
        // the expected mean does not read.
        std::fill_n(matte.rgba.begin() + static_cast<std::ptrdiff_t>(offset), 3, x == 0 ? 255 : 0);
    }
    Image expected = picture;
    for (std::size_t i = 0; i < expected.rgba.size(); i += 4) {
        // A plain mean, not a luma: a matte pixel of 255, 0, 0 gives 1/3 and turns an alpha of 255
        // into 85. Weighted channels would fail here.
        const double mean = (matte.rgba[i] + matte.rgba[i + 1] + matte.rgba[i + 2]) / (3.0 * 255.0);
        expected.rgba[i + 3] = ToByte(picture.rgba[i + 3] / 255.0 * mean);
    }
    EXPECT_TRUE(PixelsNear(RenderTwoInput("EffectAlphaInserter", "", picture, matte, 0.5), expected));
}

// Passes the pictures on in the order left, right, mask. The number is not checked here, so that
// the test of wrong counts can use the same helper.
Image MixByMask(const std::vector<Image>& inputs) {
    auto effect = Factory().CreateVarInputEffect("EffectMaskedMix");
    std::vector<boost::intrusive_ptr<Proc::IData>> frames;
    frames.reserve(inputs.size());
    for (const auto& input : inputs) {
        frames.emplace_back(ToFrame(input));
    }
    const auto output = effect->ProcessData(frames);
    return Download(dynamic_cast<Proc::IDataVideo*>(output.get()));
}

TEST(EffectMaskedMix, MixesPremultipliedColoursChannelByChannelByTheMask) {
    const Image left = Pattern(5, 3, 5);
    const Image right = Pattern(5, 3, 6);
    const Image mask = Pattern(5, 3, 7);
    Image expected = left;
    for (std::size_t i = 0; i < expected.rgba.size(); i += 4) {
        const double leftAlpha = left.rgba[i + 3] / 255.0;
        const double rightAlpha = right.rgba[i + 3] / 255.0;
        for (std::size_t c = 0; c < 3; ++c) {
            const double weight = mask.rgba[i + c] / 255.0;
            // Each side is multiplied by its own alpha before mixing. Left 200 at alpha 51 counts
            // as 40, right 100 at alpha 255 as 100; a mask level of 51 weighs them 0.8 to 0.2,
            // which gives 52.
            expected.rgba[i + c] = ToByte((left.rgba[i + c] / 255.0 * leftAlpha) * (1 - weight) +
                                          (right.rgba[i + c] / 255.0 * rightAlpha) * weight);
        }
        // The result is opaque whatever the alphas of the inputs, and the mask's own alpha plays
        // no part.
        expected.rgba[i + 3] = 255;
    }
    EXPECT_TRUE(PixelsNear(MixByMask({left, right, mask}), expected));

    // A mask of another size is stretched over the whole frame: one pixel covers it all.
    const Image redMask{1, 1, {255, 0, 255, 255}};
    // The mask pixel is 255 in red and blue and 0 in green, so those two channels come wholly from
    // the right picture and green from the left, each still multiplied by its own side's alpha.
    Image mixed = left;
    for (std::size_t i = 0; i < mixed.rgba.size(); i += 4) {
        mixed.rgba[i] = ToByte(right.rgba[i] / 255.0 * right.rgba[i + 3] / 255.0);
        mixed.rgba[i + 1] = ToByte(left.rgba[i + 1] / 255.0 * left.rgba[i + 3] / 255.0);
        mixed.rgba[i + 2] = ToByte(right.rgba[i + 2] / 255.0 * right.rgba[i + 3] / 255.0);
        mixed.rgba[i + 3] = 255;
    }
    EXPECT_TRUE(PixelsNear(MixByMask({left, right, redMask}), mixed));
}

TEST(EffectMaskedMix, RefusesAnyOtherNumberOfInputs) {
    const Image picture = Pattern(3, 2);
    // The counts either side of the three that the mix takes. All inputs are the same picture, so
    // a difference in size cannot be the cause of the refusal.
    for (const std::size_t count : {2U, 4U}) {
        EXPECT_ANY_THROW(MixByMask(std::vector<Image>(count, picture))) << count;
    }
}

}  // namespace
}  // namespace Kelpin::Test
