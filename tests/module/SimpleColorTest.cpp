// The per-pixel colour effects against their formulas worked out on the CPU.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include <fmt/format.h>
#include <glm/gtc/packing.hpp>

#include "ColorReference.h"
#include "EffectInstance.h"
#include "TestHost.h"
#include "settings/color/SimpleColorSettings.h"

namespace Kelpin::Test {
namespace {

using PixelMap = std::function<Rgba(const Rgba&)>;

// Takes the distance of a channel from the intensity, so values fold at it instead of going
// negative: with 0.5, a channel of 0.8 gives 0.3 and one of 0.5 gives 0. The closure captures by
// value because it outlives this call, stored in a table of cases.
PixelMap Invert(double intensity) {
    return [=](const Rgba& c) {
        return Rgba{std::abs(intensity - c[0]), std::abs(intensity - c[1]), std::abs(intensity - c[2]), c[3]};
    };
}

// Scales the three colours by one factor, so hue stays while luma snaps to a multiple of 1 /
// levels. With 6 levels, a luma of 0.4 becomes floor(2.9) = 2 steps, a coefficient of about 2 /
// 2.4 = 0.83.
PixelMap Posterize(int levels, double intensity) {
    return [=](const Rgba& c) {
        const double luma = Luma709(c);
        // The small addend keeps the division defined for black and for zero levels. Both give 0 /
        // 0.000001 = 0, so the amplitude becomes 1 - intensity: 0.25 for the case with levels 0
        // and intensity 0.75.
        const double coefficient = std::floor(luma * levels + 0.5) / (levels * luma + 0.000001);
        const double amplitude = (coefficient - 1) * intensity + 1;
        return Rgba{c[0] * amplitude, c[1] * amplitude, c[2] * amplitude, c[3]};
    };
}

// Numbers below 0 fall to the first look and numbers above 2 to the last, which is the rule the
// out-of-range preset test relies on.
Rgba RetroLook(int preset, const Rgba& c) {
    const auto [r, g, b, a] = c;
    if (preset <= 0) {
        // The offsets are written in 8-bit codes, hence the division by 255. Black comes out with
        // a blue of 61.105 / 255, about 0.24, and a red just below 0.
        return {1.066 * r + 0.083 * g - 0.056 * b - 6.663 / 255, -0.047 * r + 0.943 * g - 0.015 * b + 21.455 / 255,
                -0.022 * r + 0.034 * g + 0.496 * b + 61.105 / 255, a};
    }
    if (preset == 1) {
        return {0.785 * r + 0.017 * g + 0.011 * b + 25.74 / 255, -0.007 * r + 0.867 * g + 0.008 * b + 14.088 / 255,
                -0.005 * r - 0.01 * g + 0.854 * b + 4.699 / 255, a};
    }
    // These are the BT.601 luma weights, not those of Luma709 used by the other formulas here;
    // swapping them would shift both the grey look and the one below.
    const double grey = 0.299 * r + 0.587 * g + 0.114 * b;
    if (preset == 2) {
        return {grey, grey, grey, a};
    }
    // The exponents are about 0.65, 0.88 and 1.59, so a grey of 0.5 turns into roughly 0.64, 0.54
    // and 0.33, a warm tone. Black and white stay as they are, because 0 and 1 are fixed points of
    // a power.
    return {std::pow(grey, 1 - 90.0 / 255), std::pow(grey, 1 - 30.0 / 255), std::pow(grey, 1 + 150.0 / 255), a};
}

PixelMap RetroColors(int preset, double intensity) {
    return [=](const Rgba& c) {
        // The look is stored in 8 bits before it is blended back.
        Rgba look = RetroLook(preset, c);
        // Rounding has to come before the blend: done after it, the error would not be scaled by
        // the intensity and results could differ by a code.
        for (double& channel : look) {
            channel = ToByte(channel) / 255.0;
        }
        Rgba out{};
        for (std::size_t i = 0; i < 4; ++i) {
            out[i] = look[i] * intensity + c[i] * (1 - intensity);
        }
        return out;
    };
}

// The sine curve runs from -1 at 0 through 0 at 0.5 to 1 at 1, and strength blends towards it. At
// strength 0.5 a channel of 0.5 becomes 0.25, white stays 1 and black goes to -0.5, below the
// displayable range.
PixelMap Burn(double strength) {
    return [=](const Rgba& c) {
        Rgba out = c;
        for (std::size_t i = 0; i < 3; ++i) {
            const double burn = std::sin((c[i] - 0.5) * std::numbers::pi);
            out[i] = c[i] + (burn - c[i]) * strength;
        }
        return out;
    };
}

// Blends each colour with its own negative, since c + (1 - 2c)a equals c(1 - a) + (1 - c)a. An
// amount of 255 inverts the channel, 0 leaves it, and 96 turns 0.2 into about 0.43.
PixelMap Exchange(double r, double g, double b) {
    const Rgba amount{r / 255, g / 255, b / 255, 0};
    return [=](const Rgba& c) {
        Rgba out = c;
        for (std::size_t i = 0; i < 3; ++i) {
            out[i] = c[i] + (1 - 2 * c[i]) * amount[i];
        }
        return out;
    };
}

PixelMap Field(double threshold, double contrast, double r, double g, double b) {
    return [=](const Rgba& c) {
        const double luma = Luma709(c);
        // A luma equal to the threshold counts as below it, and such a pixel passes through
        // unchanged.
        if (!(luma > threshold)) {
            return c;
        }
        // A contrast of 0.5 leaves the luma as the brightness of the filler. With 0.8, a luma of
        // 0.3 gives 0.9 and anything from 0.4 up saturates at 1. The pixel's own hue is dropped.
        const double field = std::clamp(luma + 2 * contrast - 1, 0.0, 1.0);
        return Rgba{field * r / 255, field * g / 255, field * b / 255, c[3]};
    };
}

/// Full-range BT.709 Y'CbCr, a change of it, and back to clamped RGB. The components are clamped
/// after the change, and with `clampFirst` before it too.
Rgba ThroughYuv(const Rgba& c, const std::function<void(double& y, double& u, double& v)>& change,
                bool clampFirst = true) {
    // Colours within 0..1 already give components within 0..1, so this choice matters for inputs
    // outside that range, such as BT.2020 colours expressed in BT.709 primaries.
    const auto first = [&](double value) { return clampFirst ? std::clamp(value, 0.0, 1.0) : value; };
    const double y = first(Luma709(c));
    double u = first((c[2] - Luma709(c)) / kBlueScale + 0.5);
    double v = first((c[0] - Luma709(c)) / kRedScale + 0.5);
    double shifted = y;
    change(shifted, u, v);
    shifted = std::clamp(shifted, 0.0, 1.0);
    u = std::clamp(u, 0.0, 1.0);
    v = std::clamp(v, 0.0, 1.0);
    // Red and blue follow directly from the chroma, and green is then solved from the luma
    // equation. It needs the unclamped red and blue; clamping them earlier would push their error
    // into green.
    const double r = shifted + (v - 0.5) * kRedScale;
    const double b = shifted + (u - 0.5) * kBlueScale;
    const double g = (shifted - kLumaR * r - kLumaB * b) / kLumaG;
    return {std::clamp(r, 0.0, 1.0), std::clamp(g, 0.0, 1.0), std::clamp(b, 0.0, 1.0), c[3]};
}

/// Black and white points in 8-bit codes, for shifts whose input points do not cross.
PixelMap ShiftLuma(double blackShift, double whiteShift) {
    // One hundredth of shift is one 8-bit code, with fractions cut towards zero: 0.1 is 10 codes
    // and -0.2 is -20.
    const int black = static_cast<int>(std::trunc(blackShift * 100));
    const int white = static_cast<int>(std::trunc(whiteShift * 100));
    constexpr int kLow = 16;
    constexpr int kHigh = 236;
    // The sign picks which end of the line moves. A black shift of 0.1 lifts the output black to
    // 26, while -0.15 raises the input black to 31. For white, -0.2 lowers the output to 215 and
    // 0.3 lowers the input to 205.
    const double outputBlack = kLow + std::max(black, 0);
    const double inputBlack = kLow + std::max(-black, 0);
    const double outputWhite = kHigh + std::min(white, 0) - 1;
    const double inputWhite = kHigh - std::max(white, 0) - 1;
    // Shifts of 0.1 and -0.2 give (215 - 26) / (235 - 16), about 0.86; zero shifts give 219 / 219
    // = 1 and leave luma alone. The divisor must stay positive, so crossed points need the
    // separate step test.
    const double slope = (outputWhite - outputBlack) / (inputWhite - inputBlack);
    return [=](const Rgba& c) {
        return ThroughYuv(c,
                          [&](double& y, double&, double&) { y = slope * (y - inputBlack / 255) + outputBlack / 255; });
    };
}

// Shifts are in 8-bit codes. Here the chroma is not clamped before the shift: a u of 1.1 moved by
// -0.2 ends at 0.9, where clamping first would give 0.8. A shift of -128 takes neutral 0.5 just
// below 0, which the later clamp makes 0.
PixelMap ShiftUV(int shiftU, int shiftV) {
    return [=](const Rgba& c) {
        return ThroughYuv(
            c,
            [&](double&, double& u, double& v) {
                u += shiftU / 255.0;
                v += shiftV / 255.0;
            },
            false);
    };
}

struct ColorCase {
    std::string classId;
    std::string settings;
    PixelMap expected;
};

TEST(SimpleColorEffects, FollowTheirFormulasOnRgbaAndRgb) {
    // The arguments on the right repeat the JSON by hand, and fields left out of the JSON stand
    // for the effect's defaults. Changing a default therefore means changing the matching row, for
    // example the intensity of 1 expected for "grayscale".
    const std::vector<ColorCase> cases{
        {"EffectInvert", "", Invert(1)},
        {"EffectInvert", R"({"intensity": 0.5})", Invert(0.5)},
        {"EffectInvert", R"({"intensity": 0.2})", Invert(0.2)},
        {"EffectPosterize", "", Posterize(6, 1)},
        {"EffectPosterize", R"({"levels": 3, "intensity": 0.5})", Posterize(3, 0.5)},
        {"EffectPosterize", R"({"levels": 0, "intensity": 0.75})", Posterize(0, 0.75)},
        {"EffectRetroColors", "", RetroColors(0, 1)},
        {"EffectRetroColors", R"({"presetType": "seventies", "intensity": 0.6})", RetroColors(1, 0.6)},
        {"EffectRetroColors", R"({"presetType": "grayscale"})", RetroColors(2, 1)},
        {"EffectRetroColors", R"({"presetType": 3, "intensity": 0.4})", RetroColors(3, 0.4)},
        {"EffectColorMixBurn", "", Burn(0.5)},
        {"EffectColorMixBurn", R"({"strength": 1})", Burn(1)},
        {"EffectColorMixBurn", R"({"strength": 0.2})", Burn(0.2)},
        {"EffectColorMixExchange", "", Exchange(255, 96, 0)},
        {"EffectColorMixExchange", R"({"exchangeColor": "#40c0ff"})", Exchange(0x40, 0xc0, 0xff)},
        {"EffectColorMixField", "", Field(0.55, 0.5, 255, 200, 64)},
        {"EffectColorMixField", R"({"threshold": 0.3, "contrast": 0.8, "filler": "#2080ff"})",
         Field(0.3, 0.8, 0x20, 0x80, 0xff)},
        {"EffectShiftLuma", "", ShiftLuma(0, 0)},
        {"EffectShiftLuma", R"({"blackShift": 0.1, "whiteShift": -0.2})", ShiftLuma(0.1, -0.2)},
        {"EffectShiftLuma", R"({"blackShift": -0.15, "whiteShift": 0.3})", ShiftLuma(-0.15, 0.3)},
        {"EffectShiftUV", "", ShiftUV(0, 0)},
        {"EffectShiftUV", R"({"shiftU": 20, "shiftV": -12})", ShiftUV(20, -12)},
        {"EffectShiftUV", R"({"shiftU": -128, "shiftV": 128})", ShiftUV(-128, 128)},
    };
    const Image input = Pattern(7, 5);
    for (const auto& [classId, settings, expected] : cases) {
        EXPECT_TRUE(PixelsNear(RenderOneInput(classId, settings, input), input.Map(expected)))
            << classId << " " << settings;
        // A frame without alpha has none to hand back, so the expected picture is worked out from
        // the opaque copy.
        const Image opaque = Opaque(input);
        EXPECT_TRUE(PixelsNear(RenderOneInput(classId, settings, input, true), opaque.Map(expected)))
            << classId << " " << settings << " without alpha";
    }
}

TEST(EffectInvert, GivesTheNegativeWithAlphaKeptUpright) {
    for (const auto& [width, height] : {std::pair{5, 3}, std::pair{1, 1}, std::pair{7, 4}, std::pair{3, 8}}) {
        const Image input = Pattern(width, height);
        Image expected = input;
        for (std::size_t i = 0; i < expected.rgba.size(); ++i) {
            if (i % 4 != 3) {
                expected.rgba[i] = static_cast<uint8_t>(255 - input.rgba[i]);
            }
        }
        // Tolerance 0 asks for exact bytes, which is possible because 255 - v is itself a whole
        // code: 60 must become 195.
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectInvert", "", input), expected, 0)) << width << "x" << height;
    }
}

TEST(EffectInvert, FoldsHalfFloatChannelsOutsideZeroToOneAroundTheIntensity) {
    // Channels of a half-float frame may lie outside 0..1, where |1 - c| is not 1 - c; the output
    // is 8-bit, so that 1.25 shows as 1.
    const std::vector<float> input{1.5F, -0.25F, 0.25F, 1.0F};
    std::vector<uint8_t> bytes(input.size() * 2);
    for (std::size_t i = 0; i < input.size(); ++i) {
        const uint16_t half = glm::packHalf1x16(input[i]);
        std::memcpy(bytes.data() + i * 2, &half, 2);
    }
    Host::EffectInstance effect(Factory(), TheModule().GetRegistry(), "EffectInvert");
    const auto output = effect.Process(
        {Ogl::DataVideoOGL::Upload(Conf::ColorSpace::BT709, PixFmt::RGBAHalf, {1, 1, 1, 1}, std::move(bytes))});
    const std::vector<uint8_t> pixel = output->DownloadRGBA8();
    // From the inputs, |1 - 1.5| = 0.5, |1 + 0.25| = 1.25 shown as 1, and |1 - 0.25| = 0.75. The
    // first is 127.5 codes, between two bytes, so the comparison allows a difference of 1.
    const std::vector<double> expected{0.5 * 255, 255, 0.75 * 255, 255};
    for (std::size_t c = 0; c < expected.size(); ++c) {
        EXPECT_NEAR(pixel.at(c), expected[c], 1) << "channel " << c;
    }
}

TEST(EffectRetroColors, PresetsOutsideTheNamesActAsTheNearestLook) {
    // One effect throughout, so that each look follows a frame rendered with another.
    auto effect = Factory().CreateOneInputEffect("EffectRetroColors", Proc::ImplNames::OGL, nullptr);
    const Image input = Pattern(6, 4);
    // These act as looks 1, 0, 1, 0 and 3, so neighbouring frames always differ in look and one
    // kept from the previous frame would show.
    for (const int preset : {1, -3, 1, -1, 7}) {
        Proc::SettingsEffectRetroColors settings;
        settings.presetType = static_cast<Proc::RetroPreset>(preset);
        effect->SetSettings(settings);
        // Process works on this pointer and the result is read back through it, so each turn
        // uploads the input again.
        boost::intrusive_ptr<Proc::IDataVideo> data = Upload(input);
        effect->Process(data);
        EXPECT_TRUE(PixelsNear(Download(data), input.Map(RetroColors(std::clamp(preset, 0, 3), 1))))
            << "preset " << preset;
    }
}

/// Every grey level once, from black to white, row by row, with translucent alpha.
Image GreyRamp() {
    // 16 x 16 pixels hold the 256 codes exactly, with level n at column n % 16 and row n / 16.
    constexpr int kSide = 16;
    Image ramp = Pattern(kSide, kSide);
    for (int level = 0; level < kSide * kSide; ++level) {
        for (std::size_t c = 0; c < 3; ++c) {
            ramp.rgba[static_cast<std::size_t>(level) * 4 + c] = static_cast<uint8_t>(level);
        }
    }
    return ramp;
}

TEST(EffectShiftLuma, CrossedBlackAndWhitePointsGiveAHardStep) {
    // Shifts beyond the range, assigned from C++, make the line's run zero or negative.
    struct Shifts {
        float black;
        float white;
    };
    const Image ramp = GreyRamp();
    const Image pattern = Pattern(7, 5);
    for (const auto [black, white] : {Shifts{3, 3}, Shifts{-1.5F, 1.5F}, Shifts{-0.69F, 1.5F}, Shifts{-3, 3}}) {
        Proc::SettingsEffectShiftLuma settings;
        settings.blackShift = black;
        settings.whiteShift = white;
        const auto context = fmt::format("black {} white {}", black, white);

        const Image steps = RenderOneInput("EffectShiftLuma", settings, ramp);
        int previous = 0;
        for (int level = 0; level < ramp.width * ramp.height; ++level) {
            const auto pixel = steps.At(level % ramp.width, level / ramp.width);
            // Together with the check below that no level is darker than the one before, this
            // allows at most one jump from black to white. Where the jump falls is left open.
            EXPECT_TRUE((pixel[0] == 0 || pixel[0] == 255) && pixel[1] == pixel[0] && pixel[2] == pixel[0])
                << context << ": grey " << level << " became " << int{pixel[0]} << "," << int{pixel[1]} << ","
                << int{pixel[2]};
            EXPECT_GE(pixel[0], previous) << context << ": grey " << level << " is darker than the one below";
            EXPECT_EQ(pixel[3], ramp.At(level % ramp.width, level / ramp.width)[3]) << context;
            previous = pixel[0];
        }

        // Coloured pixels keep their chroma around a luma of 0 or 1, whichever side of the step they are.
        const Image actual = RenderOneInput("EffectShiftLuma", settings, pattern);
        const Image dark =
            pattern.Map([](const Rgba& c) { return ThroughYuv(c, [](double& y, double&, double&) { y = 0; }); });
        const Image bright =
            pattern.Map([](const Rgba& c) { return ThroughYuv(c, [](double& y, double&, double&) { y = 1; }); });
        // The expected picture is assembled pixel by pixel from the dark and bright versions,
        // because the test does not fix the side a pixel falls on.
        Image nearer = dark;
        for (std::size_t i = 0; i < actual.rgba.size(); i += 4) {
            int toDark = 0;
            int toBright = 0;
            for (std::size_t c = 0; c < 4; ++c) {
                toDark = std::max(toDark, std::abs(actual.rgba[i + c] - dark.rgba[i + c]));
                toBright = std::max(toBright, std::abs(actual.rgba[i + c] - bright.rgba[i + c]));
            }
            // All four channels are taken from one version, so a pixel with some channels from the
            // dark result and others from the bright one still fails. A tie keeps the dark
            // version.
            if (toBright < toDark) {
                std::copy_n(bright.rgba.begin() + static_cast<std::ptrdiff_t>(i), 4,
                            nearer.rgba.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        EXPECT_TRUE(PixelsNear(actual, nearer)) << context;
    }
}

TEST(LumaAndChromaShifts, WorkInBt709WhateverTheInputSpace) {
    struct SpaceCase {
        std::string classId;
        // A function that makes the settings, not the settings themselves: the initializer list
        // copies its elements, and a unique_ptr cannot be copied.
        std::function<std::unique_ptr<Proc::Settings>()> settings;
        PixelMap inBt709;
    };
    const std::vector<SpaceCase> cases{
        {"EffectShiftLuma",
         [] {
             auto settings = std::make_unique<Proc::SettingsEffectShiftLuma>();
             settings->blackShift = 0.1F;
             settings->whiteShift = -0.2F;
             return settings;
         },
         ShiftLuma(0.1, -0.2)},
        {"EffectShiftLuma",
         [] {
             auto settings = std::make_unique<Proc::SettingsEffectShiftLuma>();
             // The smallest step, one code: output black goes from 16 to 17 and the slope to 218 /
             // 219. An effect that loses such a small shift would drift from the formula.
             settings->blackShift = 0.01F;
             return settings;
         },
         ShiftLuma(0.01, 0)},
        {"EffectShiftUV",
         [] {
             auto settings = std::make_unique<Proc::SettingsEffectShiftUV>();
             settings->shiftU = 20;
             settings->shiftV = -12;
             return settings;
         },
         ShiftUV(20, -12)},
        {"EffectShiftUV",
         [] {
             auto settings = std::make_unique<Proc::SettingsEffectShiftUV>();
             settings->shiftV = 1;
             return settings;
         },
         ShiftUV(0, 1)},
    };
    constexpr Conf::ColorSpace kBT709Matrix5{1, 1, 5};
    const Image input = Pattern(7, 5, 2);
    for (const auto& [classId, makeSettings, inBt709] : cases) {
        const auto settings = makeSettings();
        for (const bool dropAlpha : {false, true}) {
            const auto context = fmt::format("{} without alpha: {}", classId, dropAlpha);
            // Both renders below write to this variable, so each tag check has to come before the
            // next render overwrites it.
            Conf::ColorSpace tag;
            const Image reference = RenderOneInput(classId, *settings, input, dropAlpha);
            EXPECT_TRUE(
                PixelsNear(RenderOneInput(classId, *settings, input, dropAlpha, kBT709Matrix5, &tag), reference))
                << context;
            EXPECT_EQ(tag, kBT709Matrix5) << context;

            const Image source = dropAlpha ? Opaque(input) : input;
            // The formula is defined on BT.709 values, so each BT.2020 pixel is converted, changed
            // and converted back. Saturated colours can leave 0..1 on the way, which is where the
            // clampFirst choice of ThroughYuv shows.
            const Image expected = source.Map(
                [&](const Rgba& c) { return ChangePrimaries(inBt709(ChangePrimaries(c, k2020To709)), k709To2020); });
            EXPECT_TRUE(PixelsNear(RenderOneInput(classId, *settings, input, dropAlpha, Conf::ColorSpace::BT2020, &tag),
                                   expected))
                << context << " in BT.2020";
            EXPECT_EQ(tag, Conf::ColorSpace::BT2020) << context;
        }
    }
}

}  // namespace
}  // namespace Kelpin::Test
