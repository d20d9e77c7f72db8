// The corrections that measure the frame: stretches against levels counted on the CPU, the
// saturation against chroma scaled on the CPU, and the white balance against the published cone
// responses and the frame's mean worked out on the CPU.
#include <algorithm>
#include <cmath>

#include "ColorReference.h"
#include "LogCounter.h"
#include "PictureReference.h"
#include "TestHost.h"
#include "settings/color/AutoSettings.h"

namespace Kelpin::Test {
namespace {

/// The pattern squeezed into levels 70 to 180: a dull picture.
Image Dull(int width, int height, int low = 70, int high = 180) {
    return Pattern(width, height).Map([&](const Rgba& c) {
        Rgba out = c;
        for (std::size_t i = 0; i < 3; ++i) {
            out[i] = (low + c[i] * (high - low)) / 255.0;
        }
        return out;
    });
}

/// Renders the frames one after another through one effect, with the settings of each.
std::vector<Image> RenderSequence(const std::string& classId,
                                  const std::vector<std::pair<const Proc::Settings*, Image>>& frames) {
    auto effect = Factory().CreateOneInputEffect(classId, Proc::ImplNames::OGL, nullptr);
    std::vector<Image> results;
    for (const auto& [settings, image] : frames) {
        effect->SetSettings(*settings);
        boost::intrusive_ptr<Proc::IDataVideo> data = Upload(image);
        effect->Process(data);
        results.push_back(Download(data));
    }
    return results;
}

TEST(EffectMagicEnhance, StretchesEachChannelBetweenItsOwnDarkestAndBrightest) {
    const Image input = Dull(13, 9);
    std::array<int, 3> low{255, 255, 255};
    std::array<int, 3> high{0, 0, 0};
    for (std::size_t i = 0; i < input.rgba.size(); ++i) {
        if (i % 4 != 3) {
            low[i % 4] = std::min<int>(low[i % 4], input.rgba[i]);
            high[i % 4] = std::max<int>(high[i % 4], input.rgba[i]);
        }
    }
    Image expected = input;
    for (std::size_t i = 0; i < input.rgba.size(); ++i) {
        if (i % 4 != 3) {
            const auto c = i % 4;
            expected.rgba[i] = static_cast<uint8_t>(std::lround((input.rgba[i] - low[c]) * 255.0 / (high[c] - low[c])));
        }
    }
    Proc::SettingsEffectMagicEnhance2 settings;
    settings.blackSaturatedPixels = 0;
    settings.whiteSaturatedPixels = 0;
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectMagicEnhance2", settings, input), expected));
    // Without alpha the same, opaque.
    Image opaque = expected;
    for (std::size_t i = 3; i < opaque.rgba.size(); i += 4) {
        opaque.rgba[i] = 255;
    }
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectMagicEnhance2", settings, input, true), opaque));
}

TEST(EffectMagicEnhance, PassesBlackFlatAndRefusedFramesUnchanged) {
    Proc::SettingsEffectMagicEnhance2 refused;
    refused.blackSaturatedPixels = 60;
    refused.whiteSaturatedPixels = 40.5F;
    const Proc::SettingsEffectMagicEnhance2 defaults;
    const Image dull = Dull(7, 5);
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectMagicEnhance2", refused, dull), dull, 0));
    for (const auto& flat : {Solid(6, 4, {0, 0, 0, 255}), Solid(6, 4, {77, 77, 77, 200})}) {
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectMagicEnhance2", defaults, flat), flat, 0));
    }
    // State does not carry over: the dull frame after a black one comes out as it does alone.
    const auto frames =
        RenderSequence("EffectMagicEnhance2", {{&defaults, Solid(7, 5, {0, 0, 0, 255})}, {&defaults, dull}});
    EXPECT_TRUE(PixelsNear(frames[1], RenderOneInput("EffectMagicEnhance2", defaults, dull), 0));
}

/// The auto contrast on the CPU: limited-range BT.709 luma, counted in whole levels, stretched
/// between its extremes onto 16 to 235 by a table of whole levels; chroma stays, so every channel moves by the luma's
/// change.
Image ExpectedContrast(const Image& input, bool keepAlpha) {
    auto videoLuma = [](const Rgba& c) { return 16 + 219 * Luma709(c); };
    double low = 255;
    double high = 0;
    input.Map([&](const Rgba& c) {
        const double level = std::round(videoLuma(c));
        low = std::min(low, level);
        high = std::max(high, level);
        return c;
    });
    return input.Map([&](const Rgba& c) {
        // The table holds whole levels and is read linearly between them.
        auto table = [&](double level) {
            return std::clamp(std::round(16 + (level - low) * 219 / (high - low)), 16.0, 235.0);
        };
        const double level = videoLuma(c);
        const double fraction = level - std::floor(level);
        const double stretched = table(std::floor(level)) * (1 - fraction) + table(std::floor(level) + 1) * fraction;
        const double change = (stretched - 16) / 219 - Luma709(c);
        return Rgba{c[0] + change, c[1] + change, c[2] + change, keepAlpha ? c[3] : 1.0};
    });
}

TEST(EffectAutoContrast, StretchesLumaAndKeepsChroma) {
    Proc::SettingsEffectAutoContrast settings;
    settings.blackSaturatedPixels = 0;
    settings.whiteSaturatedPixels = 0;
    // The extremes are greys whose luma falls on whole levels (89 and 162), so that the counted
    // range does not hang on rounding; the other pixels lie between them.
    Image input = Dull(11, 8, 100, 150);
    for (const auto& [x, grey] : {std::pair{3, uint8_t{85}}, std::pair{7, uint8_t{170}}}) {
        std::fill_n(input.rgba.begin() + 4 * static_cast<std::ptrdiff_t>(8 + x), 3, grey);
    }
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectAutoContrast", settings, input), ExpectedContrast(input, true), 2));
    settings.alphaIsDisabled = true;
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectAutoContrast", settings, input), ExpectedContrast(input, false), 2));
    EXPECT_TRUE(
        PixelsNear(RenderOneInput("EffectAutoContrast", settings, input, true), ExpectedContrast(input, false), 2));
}

TEST(EffectAutoContrast, LargeFramesAreCountedReducedAndFlatOnesPass) {
    // 600 pixels wide: counted at half size. Rows of a few levels, so that the reduced count sees
    // the same extremes.
    Image input{600, 8, {}};
    for (int y = 0; y < input.height; ++y) {
        for (int x = 0; x < input.width; ++x) {
            const auto level = static_cast<uint8_t>(60 + 30 * (y / 2));
            input.rgba.insert(input.rgba.end(), {level, level, level, 255});
        }
    }
    Proc::SettingsEffectAutoContrast settings;
    settings.blackSaturatedPixels = 0;
    settings.whiteSaturatedPixels = 0;
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectAutoContrast", settings, input), ExpectedContrast(input, true), 2));

    const Proc::SettingsEffectAutoContrast defaults;
    for (const auto& flat : {Solid(5, 3, {0, 0, 0, 255}), Solid(5, 3, {200, 120, 40, 90})}) {
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectAutoContrast", defaults, flat), flat, 0));
    }
}

TEST(EffectAutoContrast, RefusedThresholdsPassTheFrameOnOpaqueWhenAlphaIsDisabled) {
    const Image input = Dull(7, 5);
    Proc::SettingsEffectAutoContrast settings;
    settings.blackSaturatedPixels = 60;
    settings.whiteSaturatedPixels = 50;
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectAutoContrast", settings, input), input, 0));
    settings.alphaIsDisabled = true;
    const LogCounter refusals(google::GLOG_ERROR, "Invalid thresholds");
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectAutoContrast", settings, input), Opaque(input), 0));
    EXPECT_EQ(refusals.Count(), 1);
}

/// Chroma scaled around grey by `factor` in BT.709 Y'CbCr, brightness kept.
Image ExpectedSaturation(const Image& input, double factor) {
    return input.Map([&](const Rgba& c) {
        Rgba yuva = ToYuva(c);
        yuva[1] = 0.5 + (yuva[1] - 0.5) * factor;
        yuva[2] = 0.5 + (yuva[2] - 0.5) * factor;
        return FromYuva(yuva);
    });
}

TEST(EffectSaturation, ScalesChromaByTheFactor) {
    const Image input = Dull(9, 7);
    for (const double factor : {0.0, 0.4, 1.6, 0.9999}) {
        Proc::SettingsEffectSaturation settings;
        settings.saturation = factor;
        EXPECT_TRUE(
            PixelsNear(RenderOneInput("EffectSaturation", settings, input), ExpectedSaturation(input, factor), 2))
            << factor;
    }
    Proc::SettingsEffectSaturation opaque;
    opaque.saturation = 0.4;
    opaque.alphaIsDisabled = true;
    const Image expected = ExpectedSaturation(input, 0.4).Map([](const Rgba& c) { return Rgba{c[0], c[1], c[2], 1}; });
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectSaturation", opaque, input), expected, 2));
}

double ChromaSpread(const Image& image) {
    double spread = 0;
    image.Map([&](const Rgba& c) {
        const Rgba yuva = ToYuva(c);
        spread += std::hypot(yuva[1] - 0.5, yuva[2] - 0.5);
        return c;
    });
    return spread / (image.width * image.height);
}

TEST(EffectSaturation, OneLiftsADullFrameAndLeavesGreyAndColourfulOnesBe) {
    const Proc::SettingsEffectSaturation automatic;
    const Image dull = Dull(12, 9, 110, 150);
    const Image lifted = RenderOneInput("EffectSaturation", automatic, dull);
    EXPECT_GT(ChromaSpread(lifted), 1.4 * ChromaSpread(dull));
    const auto luma = [](const Image& image) {
        return image.Map([](const Rgba& c) {
            const double y = Luma709(c);
            return Rgba{y, y, y, c[3]};
        });
    };
    EXPECT_TRUE(PixelsNear(luma(lifted), luma(dull), 2));

    const Image grey = Solid(6, 5, {90, 90, 90, 255});
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectSaturation", automatic, grey), grey, 1));
    const Image colourful = Pattern(12, 9);
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectSaturation", automatic, colourful), colourful, 2));
}

TEST(EffectSaturation, OneLiftsChromaTowardsFortyLevels) {
    // The automatic amount is 40 over the frame's chroma: the root mean square of both chroma
    // planes' distances from 128, in the video-range levels that put 224 between the extremes.
    // A frame at 34 levels is lifted to 40; one at 45 is left as it is.
    const Proc::SettingsEffectSaturation automatic;
    for (const double levels : {24.0, 32.0}) {
        const Rgba colour = FromYuva({0.5, 0.5 + levels / 224, 0.5 - levels / 224, 1});
        const Image input = Shade(8, 6, [&](int, int, double, double) { return colour; });
        const Rgba stored = ToYuva(Texel(input, 0, 0));
        const double chroma = std::hypot(stored[1] - 0.5, stored[2] - 0.5) * 224;
        const double factor = std::max(1.0, 40 / chroma);
        EXPECT_TRUE(
            PixelsNear(RenderOneInput("EffectSaturation", automatic, input), ExpectedSaturation(input, factor), 1))
            << "chroma " << chroma << ", factor " << factor;
    }
}

/// The adaptation in the method's published cone responses, applied on the CPU, clamped.
Image ExpectedBalance(const Image& input, const Proc::Color& reference, Proc::ScalingMethod method) {
    const Matrix3& responses = method == Proc::ScalingMethod::Bradford   ? kBradfordResponses
                               : method == Proc::ScalingMethod::VonKries ? kVonKriesResponses
                                                                         : kXyzResponses;
    const auto m = WhiteBalanceMatrix({reference.r / 255.0, reference.g / 255.0, reference.b / 255.0}, responses);
    return input.Map([&](const Rgba& c) {
        Rgba out{0, 0, 0, c[3]};
        for (std::size_t i = 0; i < 3; ++i) {
            out[i] = m[i][0] * c[0] + m[i][1] * c[1] + m[i][2] * c[2];
        }
        return out;
    });
}

Proc::Color Mean(const Image& image) {
    std::array<double, 3> sum{};
    for (std::size_t i = 0; i < image.rgba.size(); ++i) {
        if (i % 4 != 3) {
            sum[i % 4] += image.rgba[i];
        }
    }
    const double count = image.width * image.height;
    auto level = [&](double total) { return static_cast<uint8_t>(std::lround(total / count)); };
    return {level(sum[0]), level(sum[1]), level(sum[2]), 0};
}

TEST(EffectAutoWhiteBalance, TurnsTheGivenOrTheMeasuredReferenceGrey) {
    const Image input = Pattern(10, 7);
    Proc::SettingsEffectAutoWhiteBalance given;
    for (const auto method :
         {Proc::ScalingMethod::Bradford, Proc::ScalingMethod::VonKries, Proc::ScalingMethod::XYZScaling}) {
        given.scalingMethod = method;
        for (const Proc::Color color : {Proc::Color{220, 180, 120, 255}, Proc::Color{0, 0, 0, 254}}) {
            given.color = color;
            EXPECT_TRUE(PixelsNear(RenderOneInput("EffectAutoWhiteBalance", given, input),
                                   ExpectedBalance(input, color, method)));
        }
    }
    const Proc::SettingsEffectAutoWhiteBalance measured;
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectAutoWhiteBalance", measured, input),
                           ExpectedBalance(input, Mean(input), Proc::ScalingMethod::Bradford)));
}

TEST(EffectAutoWhiteBalance, ACastFrameComesOutGreyAtAnySizeAndAfterAChangeOfSize) {
    const Proc::SettingsEffectAutoWhiteBalance measured;
    const Image small = Solid(64, 36, {77, 90, 120, 255});
    const Image large = Solid(3840, 2160, {200, 180, 150, 255});
    const auto frames = RenderSequence("EffectAutoWhiteBalance", {{&measured, small}, {&measured, large}});
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto input = (i == 0 ? small : large).At(0, 0);
        const double luma = 0.2126729 * input[0] + 0.7151522 * input[1] + 0.0721750 * input[2];
        const auto grey = static_cast<uint8_t>(std::lround(luma));
        EXPECT_TRUE(PixelsNear(frames[i], Solid(frames[i].width, frames[i].height, {grey, grey, grey, 255}))) << i;
    }
}

}  // namespace
}  // namespace Kelpin::Test
