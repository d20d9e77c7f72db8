// The chroma key and the colour select against their cone geometry worked out on the CPU.
#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "ColorReference.h"
#include "TestHost.h"
#include "settings/color/KeySettings.h"

namespace Kelpin::Test {
namespace {

// ortU is the unit vector of the key's hue in the chroma plane and ortV the one at right angles to
// it. The angle counts from ortU to either side, so the cone is twice as wide as keyAngle.
struct Cone {
    double luma;
    double chroma;
    double ortU[2];
    double ortV[2];
    double cosAlpha;
    double ctgAlpha;
};

// Gives nothing for a key with next to no chroma: such a key has no hue to aim the cone at, and
// the divisions by chroma below would blow up. The key's alpha plays no part.
std::optional<Cone> MakeCone(const Proc::Color& key, int angleDegrees) {
    const Rgba yuva = ToYuva({key.r / 255.0, key.g / 255.0, key.b / 255.0, 1});
    const double pb = yuva[1] - 0.5;
    const double pr = yuva[2] - 0.5;
    const double chroma = std::hypot(pb, pr);
    if (chroma < 0.004) {
        return std::nullopt;
    }
    // At 0 degrees the tangent is 0 and its inverse infinite, so the cotangent is capped at 1024
    // to keep the later products finite.
    const double alpha = angleDegrees * std::acos(-1.0) / 180;
    return Cone{yuva[0],
                chroma,
                {pb / chroma, pr / chroma},
                {-pr / chroma, pb / chroma},
                std::cos(alpha),
                std::min(1 / std::tan(alpha), 1024.0)};
}

// `hiper` is 0 on the cone's edge and grows towards its axis, where it equals `along` squared. The
// bounds of both effects are compared with it.
struct Closeness {
    bool inside;
    double along;
    double across;
    double hiper;
};

// With a 45 degree cone, along 0.3 and across 0.1 give a length of 0.316, inside because 0.3 >=
// 0.316 * 0.707, and a hiper of 0.09 - 0.01 = 0.08.
Closeness Measure(const Cone& cone, const Rgba& yuva) {
    const double u = yuva[1] - 0.5;
    const double v = yuva[2] - 0.5;
    const double length = std::hypot(u, v);
    const double along = u * cone.ortU[0] + v * cone.ortU[1];
    const double across = std::abs(u * cone.ortV[0] + v * cone.ortV[1]);
    // Squaring loses the sign of `along`, so a hue opposite the key could get a high hiper too.
    // The test for `inside` rules it out and has to be asked first. Near-grey pixels are never
    // inside.
    return {length >= 0.004 && along >= length * cone.cosAlpha, along, across,
            along * along - cone.ctgAlpha * cone.ctgAlpha * across * across};
}

Rgba Clamped(Rgba c) {
    for (double& channel : c) {
        channel = std::clamp(channel, 0.0, 1.0);
    }
    return c;
}

using Picture = std::vector<Rgba>;

Picture ToPicture(const Image& image) {
    Picture picture;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        picture.push_back(
            {image.rgba[i] / 255.0, image.rgba[i + 1] / 255.0, image.rgba[i + 2] / 255.0, image.rgba[i + 3] / 255.0});
    }
    return picture;
}

// Takes the pixels row by row as they come; the picture must already hold width * height of them,
// as nothing here checks it.
Image ToImage(const Picture& picture, int width, int height) {
    Image image{width, height, {}};
    for (const Rgba& c : picture) {
        for (const double channel : c) {
            image.rgba.push_back(ToByte(channel));
        }
    }
    return image;
}

// The position and the edge come from the mean of four pixels, while the alpha and any colour left
// unkeyed come from the pixel itself.
Picture Chromakey(const Proc::SettingsEffectChromakey& settings, const Picture& in, int width, int height) {
    const auto cone = MakeCone(settings.keyColor, settings.keyAngle);
    if (!cone) {
        return in;
    }
    // The settings' bounds are eight times the hiper they stand for: 0.05 and 0.8 become 0.00625
    // and 0.1.
    const double lower = settings.lowerBound / 8;
    const double upper = settings.upperBound / 8;
    // castKeep 1 leaves the key's tint in the half-keyed pixels, castKeep 0 takes out all of it
    // that lies inside the cone.
    const double noise = 1 - settings.castKeep;
    const double lumaRatio = std::min(cone->luma / cone->chroma, 1024.0);
    // Only the far ends need a limit, because the callers step right and down and never below 0.
    // In the last column and row the neighbour is the pixel itself again.
    const auto at = [&](int x, int y) {
        const int index = std::min(y, height - 1) * width + std::min(x, width - 1);
        return in[static_cast<std::size_t>(index)];
    };
    Picture out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba rgb = at(x, y);
            // Asked of the pixel itself before any averaging, so a transparent pixel comes out as
            // transparent black whatever colour it carried.
            if (rgb[3] == 0) {
                out.push_back({0, 0, 0, 0});
                continue;
            }
            Rgba mean{};
            // The block reaches one pixel right and one down, which shifts the key's edge towards
            // the left and the top. The alpha is averaged along but not read afterwards.
            for (const auto& pixel : {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1)}) {
                const Rgba yuva = ToYuva(pixel);
                for (std::size_t c = 0; c < 4; ++c) {
                    mean[c] += yuva[c] / 4;
                }
            }
            const Rgba src = Clamped(mean);
            const Closeness near = Measure(*cone, src);
            // Gives back the pixel and not the mean, so that parts away from the key's hue stay as
            // sharp as they were.
            if (!near.inside) {
                out.push_back(rgb);
                continue;
            }
            if (near.hiper > upper) {
                out.push_back({0, 0, 0, 0});
                continue;
            }
            // How far the colour lies past the cone's edge along the key's hue: 0.3 - 0.1 * 1 =
            // 0.2 in the 45 degree example. It is 0 on the edge, so the tint's removal starts
            // there without a step.
            const double inside = near.along - near.across * cone->ctgAlpha;
            // Takes away key colour, luma and chroma in the key's own proportion. With noise 0.5,
            // inside 0.2 and a lumaRatio of 2, the chroma moves back by 0.1 and the luma falls by
            // 0.2.
            const Rgba cleaned = Clamped({src[0] - noise * inside * lumaRatio, src[1] - noise * inside * cone->ortU[0],
                                          src[2] - noise * inside * cone->ortU[1], 1});
            // Below the lower bound the alpha stays, and from there it falls in a line to 0 at the
            // upper one. With bounds 0.00625 and 0.1, a hiper of 0.08 leaves 0.02 / 0.09375, about
            // 0.21 of it.
            const double alpha = near.hiper < lower ? rgb[3] : rgb[3] * (upper - near.hiper) / (upper - lower);
            out.push_back(Clamped(FromYuva({cleaned[0], cleaned[1], cleaned[2], alpha})));
        }
    }
    return out;
}

/// With `eightBits` the selection is stored in 8 bits before the input is drawn back over it; a
/// conversion to another colour space keeps it in half floats.
Rgba ColorSelect(const Proc::SettingsEffectColorSelect& settings, const Rgba& rgb, bool eightBits = true) {
    const auto cone = MakeCone(settings.keyColor, settings.keyAngle);
    if (!cone) {
        return rgb;
    }
    const double lower = settings.lowerBound / 8;
    const double upper = settings.upperBound / 8;
    // Measured on the single pixel, with no mean of neighbours as in Chromakey, so this model can
    // run pixel by pixel.
    const Closeness near = Measure(*cone, Clamped(ToYuva(rgb)));
    const double luma = Luma709(rgb);
    // The grey carries the pixel's own alpha, so the mix below leaves the alpha as it was.
    const Rgba grey{luma, luma, luma, rgb[3]};
    double keep = 0;
    if (!near.inside || near.hiper < lower) {
        keep = 0;
    } else if (near.hiper > upper) {
        keep = 1;
    } else {
        // Runs opposite to the key's alpha: colour comes back as the hue nears the key. Bounds of
        // 0.01 and 0.4 become 0.00125 and 0.05, and a hiper of 0.025625 keeps half the colour.
        keep = (near.hiper - lower) / (upper - lower);
    }
    Rgba selected{};
    for (std::size_t c = 0; c < 4; ++c) {
        const double value = grey[c] + (rgb[c] - grey[c]) * keep;
        // The rounding has to come before the mix with the input, since intensity then scales the
        // rounding error too. At intensity 0 the input comes back untouched.
        selected[c] = eightBits ? ToByte(value) / 255.0 : value;
        selected[c] = selected[c] * settings.intensity + rgb[c] * (1 - settings.intensity);
    }
    return selected;
}

Proc::SettingsEffectChromakey Key(Proc::Color color, int angle, double castKeep, double lower, double upper) {
    Proc::SettingsEffectChromakey settings;
    settings.keyColor = color;
    settings.keyAngle = angle;
    settings.castKeep = castKeep;
    settings.lowerBound = lower;
    settings.upperBound = upper;
    return settings;
}

TEST(EffectChromakey, FollowsTheConeWithTheMeanOfFourPixels) {
    const std::vector<Proc::SettingsEffectChromakey> cases{
        Proc::SettingsEffectChromakey{},
        Key({40, 200, 60, 255}, 45, 0, 0.05, 0.8),
        Key({40, 60, 230, 255}, 35, 0.5, 0.02, 0.3),
        Key({230, 40, 200, 255}, 60, 1, 0, 2),
        Key({200, 120, 20, 255}, 0, 0, 0, 0.1),
        // A zero-width edge keys what lies on it instead of dividing by zero.
        Key({60, 220, 90, 255}, 40, 0.3, 0.2, 0.2),
    };
    // The odd size has a last row and column, where the block of four folds back on itself.
    const Image input = Pattern(9, 7);
    for (const auto& settings : cases) {
        const auto context = fmt::format("key {},{},{} angle {}", settings.keyColor.r, settings.keyColor.g,
                                         settings.keyColor.b, settings.keyAngle);
        for (const bool dropAlpha : {false, true}) {
            // The effect is given the input and the flag to drop its alpha, while the model is
            // given a picture made opaque beforehand; both must agree.
            const Image source = dropAlpha ? Opaque(input) : input;
            const Image expected = ToImage(Chromakey(settings, ToPicture(source), 9, 7), 9, 7);
            EXPECT_TRUE(PixelsNear(RenderOneInput("EffectChromakey", settings, input, dropAlpha), expected))
                << context << (dropAlpha ? " without alpha" : "");
        }
    }
}

TEST(EffectChromakey, KeysAGreenScreenWithASoftEdgeAndKeepsSkinAndGrey) {
    // Green screen on the left, a blended column, then skin above grey; one skin pixel is
    // transparent.
    constexpr int kWidth = 8;
    constexpr int kHeight = 6;
    const Rgba green{0, 177 / 255.0, 64 / 255.0, 1};
    const Rgba skin{224 / 255.0, 172 / 255.0, 140 / 255.0, 1};
    const Rgba grey{0.5, 0.5, 0.5, 1};
    Picture picture;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgba right = y < kHeight / 2 ? skin : grey;
            Rgba pixel = x < 3 ? green : right;
            // Half green and half its right neighbour, which gives the key something between its
            // bounds.
            if (x == 3) {
                for (std::size_t c = 0; c < 4; ++c) {
                    pixel[c] = (green[c] + right[c]) / 2;
                }
            }
            picture.push_back(pixel);
        }
    }
    // Row 0, column 6. Its colour stays skin, so the mean of the pixel to its left is not
    // disturbed.
    picture[6] = {skin[0], skin[1], skin[2], 0};
    const Image input = ToImage(picture, kWidth, kHeight);
    const Proc::SettingsEffectChromakey settings;
    const Image output = RenderOneInput("EffectChromakey", settings, input);
    EXPECT_TRUE(PixelsNear(output, ToImage(Chromakey(settings, ToPicture(input), kWidth, kHeight), kWidth, kHeight)));

    bool softEdge = false;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto pixel = output.At(x, y);
            // Column 2 is green too, but its block of four reaches into the blended column, so
            // only 0 and 1 must vanish. Likewise the last skin row is left out below, as its
            // blocks take in the grey beneath.
            if (x < 2) {
                EXPECT_EQ(pixel[3], 0) << x << "," << y << " is the key colour";
            } else if (x >= 4 && x < kWidth && !(x == 6 && y == 0) && y != kHeight / 2 - 1) {
                const auto original = input.At(x, y);
                for (std::size_t c = 0; c < 4; ++c) {
                    EXPECT_NEAR(pixel[c], original[c], 1) << x << "," << y << " channel " << c;
                }
            }
            softEdge = softEdge || (pixel[3] > 5 && pixel[3] < 250);
        }
    }
    EXPECT_TRUE(softEdge);
    EXPECT_EQ(output.At(6, 0), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

TEST(KeyEffects, AGreyKeyCopiesTheInput) {
    const Image input = Pattern(5, 4);
    Proc::SettingsEffectChromakey key;
    Proc::SettingsEffectColorSelect select;
    for (const Proc::Color grey :
         {Proc::Color{0, 0, 0, 255}, Proc::Color{128, 128, 128, 0}, Proc::Color{255, 255, 255, 9}}) {
        // The greys come with alphas 255, 0 and 9, which must make no difference to a key without
        // a hue.
        key.keyColor = grey;
        select.keyColor = grey;
        for (const bool dropAlpha : {false, true}) {
            const Image expected = dropAlpha ? Opaque(input) : input;
            EXPECT_TRUE(PixelsNear(RenderOneInput("EffectChromakey", key, input, dropAlpha), expected, 0));
            EXPECT_TRUE(PixelsNear(RenderOneInput("EffectColorSelect", select, input, dropAlpha), expected, 0));
        }
    }
}

TEST(EffectColorSelect, KeepsTheKeyHueAndGreysTheRest) {
    const auto select = [](Proc::Color color, int angle, double lower, double upper, float intensity) {
        Proc::SettingsEffectColorSelect settings;
        settings.keyColor = color;
        settings.keyAngle = angle;
        settings.lowerBound = lower;
        settings.upperBound = upper;
        settings.intensity = intensity;
        return settings;
    };
    const std::vector<Proc::SettingsEffectColorSelect> cases{
        Proc::SettingsEffectColorSelect{},           select({240, 60, 30, 255}, 50, 0.01, 0.4, 1),
        select({40, 60, 230, 255}, 40, 0, 0.2, 0.6), select({40, 220, 60, 255}, 70, 0.1, 0.1, 1),
        select({40, 220, 60, 255}, 30, 0.1, 0.5, 0),
    };
    const Image input = Pattern(9, 7, 1);
    for (const auto& settings : cases) {
        for (const bool dropAlpha : {false, true}) {
            const Image source = dropAlpha ? Opaque(input) : input;
            // The list covers a zero-width edge, with both bounds at 0.1, and intensity 0, where
            // the source itself is expected.
            EXPECT_TRUE(PixelsNear(RenderOneInput("EffectColorSelect", settings, input, dropAlpha),
                                   source.Map([&](const Rgba& c) { return ColorSelect(settings, c); })))
                << settings.keyColor.r << "," << settings.keyColor.g << "," << settings.keyColor.b << " intensity "
                << settings.intensity << (dropAlpha ? " without alpha" : "");
        }
    }
}

TEST(KeyEffects, WorkInBt709WhateverTheInputSpace) {
    constexpr int kWidth = 7;
    constexpr int kHeight = 5;
    const Image input = Pattern(kWidth, kHeight, 3);
    // The model works on pixels already converted, so the mean of four is taken in BT.709 as well,
    // and the result is converted back for the comparison.
    const auto in709 = [](const Picture& picture) {
        Picture out;
        for (const Rgba& c : picture) {
            out.push_back(ChangePrimaries(c, k2020To709));
        }
        return out;
    };
    const auto back = [](const Picture& picture) {
        Picture out;
        for (const Rgba& c : picture) {
            out.push_back(ChangePrimaries(c, k709To2020));
        }
        return out;
    };
    const auto key = Key({40, 200, 60, 255}, 45, 0.2, 0.05, 0.8);
    Conf::ColorSpace tag;
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectChromakey", key, input, false, Conf::ColorSpace::BT2020, &tag),
                           ToImage(back(Chromakey(key, in709(ToPicture(input)), kWidth, kHeight)), kWidth, kHeight)));
    // Working in BT.709 inside must not show outside: the output still carries the input's colour
    // space.
    EXPECT_EQ(tag, Conf::ColorSpace::BT2020);

    Proc::SettingsEffectColorSelect select;
    select.keyColor = {60, 80, 220, 255};
    select.keyAngle = 50;
    select.intensity = 1;
    Picture selected;
    // Passes false because the selection is not rounded to 8 bits when a conversion follows.
    for (const Rgba& c : in709(ToPicture(input))) {
        selected.push_back(ColorSelect(select, c, false));
    }
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectColorSelect", select, input, false, Conf::ColorSpace::BT2020, &tag),
                           ToImage(back(selected), kWidth, kHeight)));
}

}  // namespace
}  // namespace Kelpin::Test
