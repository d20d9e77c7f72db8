// The filters that change from frame to frame or build on the blur: diffuse, added noise, the
// motion-blur accumulator and tilt-shift.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "BlurTestSupport.h"
#include "FilterTestSupport.h"
#include "PictureReference.h"
#include "TestHost.h"
#include "settings/filters/BlurSettings.h"
#include "settings/filters/DetailSettings.h"

namespace Kelpin::Test {
namespace {

// --- Diffuse --------------------------------------------------------------------------------

/// Black left of column `edgeX` and above row `edgeY`, white elsewhere: a moved pixel shows as a
/// colour that differs from its own.
Image Quarters(int width, int height, int edgeX, int edgeY) {
    Image image{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double value = x >= edgeX || y >= edgeY ? 1 : 0;
            Put(image, x, y, {value, value, value, 1});
        }
    }
    return image;
}

TEST(EffectDiffuse, MovesPixelsUpToTheSpreadAlikeAcrossAndDownAndAnewEachFrame) {
    // 80 x 40 pixels, a spread of 8 pixels. The white region is x >= 40 or y >= 20.
    constexpr int kWidth = 80;
    constexpr int kHeight = 40;
    const Image input = Quarters(kWidth, kHeight, 40, 20);
    auto effect = MakeEffect("EffectDiffuse", R"({"spread": 0.1, "stayProbability": 0})");
    EXPECT_FALSE(PixelsNear(RenderFrame(*effect, input), RenderFrame(*effect, input), 0)) << "the same grain twice";

    // Counted over several frames, so that chance differences stay small.
    constexpr int kFrames = 10;
    int movedAcross = 0;
    int movedDown = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        const Image output = RenderFrame(*effect, input);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const int distanceX = x < 40 ? 40 - x : x - 39;
                const int distanceY = y < 20 ? 20 - y : y - 19;
                const bool changed = output.At(x, y)[0] != input.At(x, y)[0];
                // Nothing moves farther than the spread; a point between two texels takes a
                // part of the next one.
                if (changed && x < 40 && y < 20 && std::min(distanceX, distanceY) > 9) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " moved beyond the spread";
                }
                ASSERT_EQ(output.At(x, y)[3], 255);
                movedAcross += changed && y < 10 && distanceX <= 6 ? 1 : 0;
                movedDown += changed && x < 10 && distanceY <= 6 ? 1 : 0;
            }
        }
    }
    // In strips of 10 along the top and the left of the frame, pixels up to 6 away from an edge
    // reach across it about as often in either direction; a spread measured in frame heights
    // would reach down half as far.
    EXPECT_GT(movedAcross, 10 * kFrames);
    EXPECT_GT(movedDown, 10 * kFrames);
    EXPECT_LT(std::abs(movedAcross - movedDown), (movedAcross + movedDown) / 5)
        << movedAcross << " across, " << movedDown << " down";
}

TEST(EffectDiffuse, PixelsStayWhenTheyAreToldToOrWouldLeaveTheFrame) {
    const Image input = Speckle(16, 12, 4);
    for (const char* json : {R"({"stayProbability": 1})", R"({"spread": 0})", R"({"intensity": 0})"}) {
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectDiffuse", json, input), input, 0)) << json;
    }
    // A spread of many frames moves nearly every pixel out of the frame: those stay as they are.
    Proc::SettingsEffectDiffuse settings;
    settings.spread = 30;
    settings.stayProbability = 0;
    const Image frame = Pattern(20, 10, 3);
    const Image output = RenderOneInput("EffectDiffuse", settings, frame);
    int kept = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            kept += output.At(x, y) == frame.At(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(kept, frame.width * frame.height * 9 / 10);
}

// --- Added noise ----------------------------------------------------------------------------

TEST(EffectAddNoize, BlendsUniformNoiseOverTheColourAndKeepsAlpha) {
    const Image input = Pattern(40, 30, 2);
    struct Case {
        double level;
        bool colour;
    };
    for (const auto& c : {Case{1, false}, Case{1, true}, Case{0.4, false}, Case{0.7, true}}) {
        const std::string json = fmt::format(R"({{"noiseLevel": {}, "colourNoise": {}}})", c.level, c.colour);
        auto effect = MakeEffect("EffectAddNoize", json);
        const Image output = RenderFrame(*effect, input);
        EXPECT_FALSE(PixelsNear(output, RenderFrame(*effect, input), 0)) << json << ": the same grain twice";
        double sum = 0;
        bool grey = true;
        for (int y = 0; y < input.height; ++y) {
            for (int x = 0; x < input.width; ++x) {
                const auto in = input.At(x, y);
                const auto out = output.At(x, y);
                ASSERT_EQ(out[3], in[3]) << json << " alpha at " << x << "," << y;
                for (std::size_t ch = 0; ch < 3; ++ch) {
                    // The colour is (1 - level) picture + level noise, with the noise in 0..1.
                    const double noise = (out[ch] / 255.0 - (1 - c.level) * in[ch] / 255.0) / c.level;
                    ASSERT_GE(noise, -1.5 / 255 / c.level) << json << " at " << x << "," << y;
                    ASSERT_LE(noise, 1 + 1.5 / 255 / c.level) << json << " at " << x << "," << y;
                    sum += noise;
                }
                const double red = out[0] - (1 - c.level) * in[0];
                grey = grey && std::abs(red - (out[1] - (1 - c.level) * in[1])) <= 1.5 &&
                       std::abs(red - (out[2] - (1 - c.level) * in[2])) <= 1.5;
            }
        }
        EXPECT_NEAR(sum / (input.width * input.height * 3), 0.5, 0.05) << json;
        EXPECT_EQ(grey, !c.colour) << json;
    }
}

// --- Motion blur ----------------------------------------------------------------------------

TEST(EffectMotionBlur, EachOutputIsTheNewFrameBlendedOverTheOutputBefore) {
    // 0.6 is 153/255, a weight the blend holds exactly.
    for (const bool dropAlpha : {false, true}) {
        auto effect = MakeEffect("EffectMotionBlur", R"({"scale": 0.6})");
        std::vector<Image> inputs;
        inputs.reserve(4);
        for (int seed = 0; seed < 4; ++seed) {
            inputs.push_back(dropAlpha ? Opaque(Pattern(9, 7, seed)) : Pattern(9, 7, seed));
        }
        Image previous = RenderFrame(*effect, inputs[0], 0, 40000, dropAlpha);
        EXPECT_TRUE(PixelsNear(previous, inputs[0], 0)) << "the first frame";
        for (std::size_t i = 1; i < inputs.size(); ++i) {
            const Image output = RenderFrame(*effect, inputs[i], static_cast<int64_t>(i) * 40000, 40000, dropAlpha);
            EXPECT_TRUE(PixelsNear(output, MixPictures(inputs[i], previous, 0.6))) << "frame " << i;
            previous = output;
        }
        // A new size starts afresh from the frame in hand, and goes on from there.
        const Image larger = Pattern(11, 6, 7);
        EXPECT_TRUE(
            PixelsNear(RenderFrame(*effect, larger, 200000, 40000, dropAlpha), dropAlpha ? Opaque(larger) : larger, 0));
        const Image next = Pattern(11, 6, 8);
        EXPECT_TRUE(PixelsNear(RenderFrame(*effect, next, 240000, 40000, dropAlpha),
                               MixPictures(dropAlpha ? Opaque(next) : next, dropAlpha ? Opaque(larger) : larger, 0.6)));
    }
}

TEST(EffectMotionBlur, ScaleOneHoldsTheFirstFrameAndZeroFollowsTheInput) {
    for (const double scale : {1.0, 0.0}) {
        auto effect = MakeEffect("EffectMotionBlur", fmt::format(R"({{"scale": {}}})", scale));
        const Image first = Pattern(6, 5, 1);
        RenderFrame(*effect, first);
        for (int seed = 2; seed < 4; ++seed) {
            const Image input = Pattern(6, 5, seed);
            EXPECT_TRUE(PixelsNear(RenderFrame(*effect, input, static_cast<int64_t>(seed) * 40000),
                                   scale == 1 ? first : input, 0))
                << "scale " << scale << " frame " << seed;
        }
    }
}

TEST(EffectMotionBlur, FramesAtScaleZeroCarryTheTrailAlongSoThatItResumesFromTheLatest) {
    auto effect = MakeEffect("EffectMotionBlur", R"({"scale": 0.6})");
    std::vector<Image> inputs;
    for (int seed = 0; seed < 5; ++seed) {
        inputs.push_back(Pattern(9, 7, seed));
    }
    const auto at = [](std::size_t frame) { return static_cast<int64_t>(frame) * 40000; };
    RenderFrame(*effect, inputs[0], at(0));
    RenderFrame(*effect, inputs[1], at(1));
    effect->SetSettings(Core::Property::FromJsonText(R"({"scale": 0})"));
    for (const std::size_t frame : {2, 3}) {
        EXPECT_TRUE(PixelsNear(RenderFrame(*effect, inputs[frame], at(frame)), inputs[frame], 0)) << "frame " << frame;
    }
    effect->SetSettings(Core::Property::FromJsonText(R"({"scale": 0.6})"));
    EXPECT_TRUE(PixelsNear(RenderFrame(*effect, inputs[4], at(4)), MixPictures(inputs[4], inputs[3], 0.6)));
}

// --- Tilt-shift -----------------------------------------------------------------------------

using Line = Proc::SettingsEffectTiltShiftZep::Line;

/// The sharp picture between the lines, fading into the blur over `width` from either, as
/// kelpin_mixRGBA_ mixes straight colours by their alphas.
Image TiltShift(const Image& image, const Line& upper, const Line& lower, double width, double strength) {
    const Image blurred = Blur(image, strength * 0.05, false);
    Image result = blurred;
    const auto distance = [](const Line& line, double u, double v) {
        return (line[0] * u + line[1] * v + line[2]) / std::hypot(line[0], line[1]);
    };
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double u = (x + 0.5) / image.width;
            const double v = (y + 0.5) / image.height;
            const double fromUpper = distance(upper, u, v) / width;
            const double fromLower = distance(lower, u, v) / width;
            if (!(fromUpper > 0 && fromLower < 0)) {
                continue;
            }
            const double t = std::min({std::abs(fromUpper), std::abs(fromLower), 1.0});
            Put(result, x, y, MixRgba(Texel(blurred, x, y), Texel(image, x, y), t));
        }
    }
    return result;
}

TEST(EffectTiltShift, KeepsASharpBandBetweenItsLinesAndBlursTheRest) {
    const Image input = Speckle(24, 18, 9);
    struct Case {
        Line upper;
        Line lower;
        double width;
        double strength;
    };
    // The default band across the middle; a slanted band whose lines are not of unit length;
    // lines that leave no band; a hard-edged band.
    for (const auto& c : {Case{{0, 1, -0.42}, {0, 1, -0.62}, 0.12, 0.4}, Case{{1, 2, -0.9}, {2, 4, -2.6}, 0.05, 2},
                          Case{{0, 1, -0.7}, {0, 1, -0.3}, 0.1, 1}, Case{{-0.5, 0, 0.8}, {1, 0, -0.2}, 0.3, 0.8}}) {
        const std::string json =
            fmt::format(R"({{"upperLine": [{}], "lowerLine": [{}], "transitionWidth": {}, "blurStrength": {}}})",
                        fmt::join(c.upper, ","), fmt::join(c.lower, ","), c.width, c.strength);
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectTiltShiftZep", json, input),
                               TiltShift(input, c.upper, c.lower, c.width, c.strength)))
            << json;
    }
}

TEST(EffectTiltShift, AWidthOfZeroGivesAHardEdgedBand) {
    const Image input = Speckle(16, 20, 10);
    Proc::SettingsEffectTiltShiftZep settings;
    settings.transitionWidth = 0;
    settings.upperLine = {0, 1, -0.3};
    settings.lowerLine = {0, 1, -0.7};
    const Image output = RenderOneInput("EffectTiltShiftZep", settings, input);
    const Image blurred = Blur(input, settings.blurStrength * 0.05, false);
    for (int y = 0; y < input.height; ++y) {
        const bool inBand = y >= 6 && y < 14;
        for (int x = 0; x < input.width; ++x) {
            const auto expected = inBand ? input.At(x, y) : blurred.At(x, y);
            for (std::size_t c = 0; c < 4; ++c) {
                ASSERT_LE(std::abs(output.At(x, y)[c] - expected[c]), 1) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace Kelpin::Test
