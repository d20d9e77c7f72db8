// The Gaussian blur against its two passes worked out on the CPU.
#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "BlurTestSupport.h"
#include "Picture.h"
#include "RealSizePictures.h"
#include "TestHost.h"
#include "ogl/OglManager.h"

namespace Kelpin::Test {
namespace {

std::string Settings(double radius, bool fast) {
    return fmt::format(R"({{"radius": {}, "fastImpl": {}}})", radius, fast);
}

TEST(EffectBlurGaussian, SpreadsABrightPixelSymmetricallyWithTheStatedWeights) {
    constexpr int kSide = 11;
    constexpr int kCentre = kSide / 2;
    // A white dot on black, the alpha of a translucent pattern that the blur must leave alone.
    Image dot = Pattern(kSide, kSide);
    for (std::size_t i = 0; i < dot.rgba.size(); ++i) {
        if (i % 4 != 3) {
            dot.rgba[i] = i / 4 == kCentre * kSide + kCentre ? 255 : 0;
        }
    }
    // Two and three taps a side, normal and fast.
    for (const auto& [radius, fast] : {std::pair{0.2, false}, std::pair{0.3, false}, std::pair{0.6, true}}) {
        const Image blurred = RenderOneInput("EffectBlurGaussian", Settings(radius, fast), dot);
        EXPECT_TRUE(PixelsNear(blurred, Blur(dot, radius, fast))) << Settings(radius, fast);
        for (int dy = -kCentre; dy <= kCentre; ++dy) {
            for (int dx = -kCentre; dx <= kCentre; ++dx) {
                const auto here = blurred.At(kCentre + dx, kCentre + dy);
                const auto mirrored = blurred.At(kCentre - dx, kCentre + dy);
                const auto flipped = blurred.At(kCentre + dx, kCentre - dy);
                const auto transposed = blurred.At(kCentre + dy, kCentre + dx);
                EXPECT_EQ(here[0], mirrored[0]) << dx << "," << dy;
                EXPECT_EQ(here[0], flipped[0]) << dx << "," << dy;
                // The rows are rounded to 8 bits before the columns are summed, so the diagonal
                // mirror may differ by that rounding.
                EXPECT_LE(std::abs(here[0] - transposed[0]), 1) << dx << "," << dy;
                // Taps lie two texels apart: light never reaches odd offsets.
                if (dx % 2 != 0 || dy % 2 != 0) {
                    EXPECT_EQ(here[0], 0) << dx << "," << dy;
                }
                EXPECT_EQ(here[3], dot.At(kCentre + dx, kCentre + dy)[3]) << dx << "," << dy;
            }
        }
    }
}

TEST(EffectBlurGaussian, MatchesTheTwoPassKernelOnRgbaAndRgb) {
    const Image input = Pattern(11, 7);
    struct BlurCase {
        double radius;
        bool fast;
    };
    // The default, two sizes of each rule, and a radius whose taps reach far past every border.
    for (const auto [radius, fast] : {BlurCase{0.01, false}, BlurCase{0.2, false}, BlurCase{0.5, false},
                                      BlurCase{0.35, true}, BlurCase{0.8, true}, BlurCase{1, false}}) {
        const std::string settings = radius == 0.01 && !fast ? "" : Settings(radius, fast);
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectBlurGaussian", settings, input), Blur(input, radius, fast)))
            << Settings(radius, fast);
        EXPECT_TRUE(
            PixelsNear(RenderOneInput("EffectBlurGaussian", settings, input, true), Blur(Opaque(input), radius, fast)))
            << Settings(radius, fast) << " without alpha";
    }
}

TEST(EffectBlurGaussian, FastRuleAtRadiusZeroGivesTheInputExactly) {
    for (const auto& [width, height] : {std::pair{11, 7}, std::pair{1, 1}, std::pair{4, 9}}) {
        const Image input = Pattern(width, height, 1);
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectBlurGaussian", Settings(0, true), input), input, 0))
            << width << "x" << height;
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectBlurGaussian", Settings(0, true), input, true), Opaque(input), 0))
            << width << "x" << height << " without alpha";
    }
}

/// Single pixels of two colours in turn, a translucent alpha of its own: each parity plane is flat.
Image Checker(int width, int height) {
    Image checker = Pattern(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool odd = (x + y) % 2 != 0;
            const auto index = static_cast<std::size_t>(y * width + x) * 4;
            checker.rgba[index] = odd ? 220 : 30;
            checker.rgba[index + 1] = odd ? 40 : 200;
            checker.rgba[index + 2] = odd ? 90 : 160;
        }
    }
    return checker;
}

/// The rendered picture at the probes only, the rest as the input, to compare with BlurAt.
Image AtProbes(const Image& rendered, const Image& input, const std::vector<int>& columns,
               const std::vector<int>& rows) {
    Image result = input;
    for (const int y : rows) {
        for (const int x : columns) {
            const auto index = static_cast<std::size_t>(y * input.width + x) * 4;
            std::copy_n(rendered.rgba.begin() + static_cast<std::ptrdiff_t>(index), 3,
                        result.rgba.begin() + static_cast<std::ptrdiff_t>(index));
            EXPECT_EQ(rendered.rgba[index + 3], input.rgba[index + 3]) << "alpha at " << x << "," << y;
        }
    }
    return result;
}

// The whole kernel, thousands of taps at the large radii, against the sum in double precision at
// the sizes that users meet, on noise and on the gallery's picture.
void ExpectModelAtRealSizes(bool fast) {
    for (const auto& [width, height] :
         {std::pair{1920, 1080}, std::pair{1280, 720}, std::pair{333, 77}, std::pair{77, 333}, std::pair{1, 1}}) {
        const std::vector<int> columns = Probes(width);
        const std::vector<int> rows = Probes(height);
        std::vector<Image> inputs{Noise(width, height), Gallery(width, height)};
        if (width == 1920) {
            inputs.push_back(Checker(width, height));
        }
        for (const Image& input : inputs) {
            // 0.005 is the least radius worked out over levels at 1920x1080.
            for (const double radius : {0.0, 0.002, 0.005, 0.01, 0.05, 0.2, 1.0}) {
                const Image rendered = RenderOneInput("EffectBlurGaussian", Settings(radius, fast), input);
                EXPECT_TRUE(
                    PixelsNear(AtProbes(rendered, input, columns, rows), BlurAt(input, radius, fast, columns, rows)))
                    << width << "x" << height << " " << Settings(radius, fast);
            }
        }
    }
}

TEST(EffectBlurGaussian, MatchesTheSumAtRealSizes) {
    ExpectModelAtRealSizes(false);
}

TEST(EffectBlurGaussian, FastRuleMatchesTheSumAtRealSizes) {
    ExpectModelAtRealSizes(true);
}

/// Black and white quadrants: a step along each axis, at odd positions, with a translucent alpha.
Image Steps(int width, int height, int edgeX, int edgeY) {
    Image steps = Pattern(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t level = (x >= edgeX) != (y >= edgeY) ? 255 : 0;
            const auto index = static_cast<std::size_t>(y * width + x) * 4;
            std::fill_n(steps.rgba.begin() + static_cast<std::ptrdiff_t>(index), 3, level);
        }
    }
    return steps;
}

/// Pixels on both sides of a step from two to three and a half deviations out, where the kernel's
/// cut-off at three deviations shows, both parities, and the step itself.
std::vector<int> AroundStep(int side, int edge, double deviationPixels) {
    std::set<int> probes{edge - 1, edge};
    constexpr int kSteps = 24;
    for (int i = 0; i <= kSteps; ++i) {
        const auto offset = static_cast<int>(deviationPixels * (2.0 + 1.5 * i / kSteps));
        for (const int at : {edge + offset, edge + offset + 1, edge - 1 - offset, edge - 2 - offset}) {
            probes.insert(std::clamp(at, 0, side - 1));
        }
    }
    return {probes.begin(), probes.end()};
}

TEST(EffectBlurGaussian, StaysWithinALevelOfTheSumOnHardEdgesJustPastEachDepthOfReduction) {
    // A depth of reduction starts where the deviation reaches 3.1 samples of its coarsest level (4
    // from the fourth level on); just past it the coarse level has the fewest samples to a
    // deviation, and the kernel's sharp cut-off at three deviations is the hardest to keep.
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    const Image steps = Steps(kWidth, kHeight, 1001, 541);
    const Image checker = Checker(kWidth, kHeight);
    std::vector<double> deviations;
    for (int level = 1; level <= 7; ++level) {
        deviations.push_back(3.1 * std::ldexp(1.0, level));
        if (level >= 4) {
            deviations.push_back(4 * std::ldexp(1.0, level));
        }
    }
    for (const double deviation : deviations) {
        const double radius = 1.001 * 3 * deviation / kWidth;
        const double deviationPixels = 2 * radius * kWidth / 3;
        const std::vector<int> columns = AroundStep(kWidth, 1001, deviationPixels);
        const std::vector<int> rows = AroundStep(kHeight, 541, deviationPixels);
        for (const Image* input : {&steps, &checker}) {
            const Image rendered = RenderOneInput("EffectBlurGaussian", Settings(radius, false), *input);
            EXPECT_TRUE(
                PixelsNear(AtProbes(rendered, *input, columns, rows), BlurAt(*input, radius, false, columns, rows)))
                << Settings(radius, false) << (input == &steps ? " steps" : " checker");
        }
    }
}

TEST(EffectBlurGaussian, FastRuleStaysWithinALevelOfTheSumOnHardEdgesAtEveryReach) {
    // The fast kernel is nearly flat out to sharp ends 3 s pixels out: a step, probed from 2 s to
    // 3.5 s on both sides, a one-pixel checker and noise, at the sizes users meet, from either side
    // of the least reach of sliding windows (6 taps) to the widest; rows of 1366 pixels end in part
    // of a texel of four and of a strip of four texels.
    struct FastCase {
        int width;
        int height;
        std::vector<double> radii;
    };
    for (const auto& [width, height, radii] :
         {FastCase{1920, 1080, {0.0052, 0.00625, 0.0101, 0.02, 0.0661, 0.0667, 0.13, 0.2, 0.5, 1.0}},
          FastCase{3840, 2160, {0.0035, 0.0329, 0.03336, 0.08, 0.31, 1.0}}, FastCase{1366, 768, {0.03, 0.2}}}) {
        const int edgeX = width / 2 + 1;
        const int edgeY = height / 2 + 1;
        const std::vector<Image> inputs{Steps(width, height, edgeX, edgeY), Checker(width, height),
                                        Noise(width, height)};
        for (const double radius : radii) {
            const double s = radius * width / 3;
            std::vector<int> columns = AroundStep(width, edgeX, s);
            std::vector<int> rows = AroundStep(height, edgeY, s);
            for (const int probe : Probes(width)) {
                columns.push_back(probe);
            }
            for (const int probe : Probes(height)) {
                rows.push_back(probe);
            }
            std::sort(columns.begin(), columns.end());
            columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
            std::sort(rows.begin(), rows.end());
            rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
            for (std::size_t i = 0; i < inputs.size(); ++i) {
                const Image rendered = RenderOneInput("EffectBlurGaussian", Settings(radius, true), inputs[i]);
                EXPECT_TRUE(PixelsNear(AtProbes(rendered, inputs[i], columns, rows),
                                       BlurAt(inputs[i], radius, true, columns, rows)))
                    << width << "x" << height << " " << Settings(radius, true) << " input " << i;
            }
        }
    }
}

TEST(EffectBlurGaussian, FastRuleMatchesTheSumOnTheWidestStripsAndThumbnails) {
    // 16384 samples along one axis: the running sums' largest values and most levels, and either
    // side of the widest sliding window (2000 taps, the running sums from 2001); thumbnails whose
    // kernel reaches far past both ends, of odd sides too, whose two planes differ in length. Alpha
    // stays the centre's.
    struct StripCase {
        int width;
        int height;
        double radius;
    };
    for (const auto [width, height, radius] :
         {StripCase{16384, 1, 0.002}, StripCase{16384, 1, 0.05}, StripCase{16384, 1, 0.2442},
          StripCase{16384, 1, 0.2443}, StripCase{16384, 1, 1.0}, StripCase{1, 16384, 0.3}, StripCase{1, 16384, 0.2442},
          StripCase{16384, 3, 0.6}, StripCase{96, 54, 0.75}, StripCase{96, 54, 1.0}, StripCase{54, 96, 1.0},
          StripCase{97, 55, 1.0}, StripCase{55, 97, 1.0}, StripCase{12, 7, 1.0}}) {
        for (const Image& input : {Noise(width, height), Pattern(width, height, 3)}) {
            const Image rendered = RenderOneInput("EffectBlurGaussian", Settings(radius, true), input);
            const std::vector<int> columns = Probes(width);
            const std::vector<int> rows = Probes(height);
            EXPECT_TRUE(
                PixelsNear(AtProbes(rendered, input, columns, rows), BlurAt(input, radius, true, columns, rows)))
                << width << "x" << height << " " << Settings(radius, true);
        }
    }
}

TEST(EffectBlurGaussian, MakesNoTexturesOnceRunningAlsoWhenTheRadiusChangesEveryFrame) {
    const auto effect = MakeEffect("EffectBlurGaussian");
    const Image input = Pattern(640, 360);
    // Summed tap by tap, then each depth of reduction in turn; the first round makes what each needs.
    const std::vector<std::string> settings{Settings(0.002, false), Settings(0.01, false), Settings(1, false),
                                            Settings(0.2, false),   Settings(0.05, true),  Settings(0.5, false)};
    std::pair<std::size_t, std::size_t> before;
    for (std::size_t frame = 0; frame < 3 * settings.size(); ++frame) {
        if (frame == settings.size()) {
            before = TexturesInUseAndBytesPooled();
        }
        effect->SetSettings(Core::Property::FromJsonText(settings[frame % settings.size()]));
        RenderFrame(*effect, input, static_cast<int64_t>(frame) * 40000);
    }
    // A texture made shows as one more in use with the pool unchanged, or as more bytes pooled.
    const auto after = TexturesInUseAndBytesPooled();
    EXPECT_FALSE(after.second > before.second || (after.first > before.first && after.second == before.second))
        << before.first << " to " << after.first << " textures in use, " << before.second << " to " << after.second
        << " bytes pooled";
}

/// The textures in use once every transfer queued so far has ended: a frame's last reference may be
/// dropped by a transfer thread just after its pixels came back, giving its textures back a moment
/// later.
std::size_t TexturesInUseOnceTransfersEnd() {
    Ogl::OglManager::GetInstance().Finish();
    return TexturesInUseAndBytesPooled().first;
}

TEST(EffectBlurGaussian, HoldsOnlyWhatTheLastFrameReadWhileTheRadiusAndTheSizeChangeEveryFrame) {
    // Between frames the blur keeps what the last frame read: the frame between its two passes when
    // summed tap by tap, its two float textures when reduced, the sliding windows' textures of
    // both axes, or the frame and the running sums of both axes for the fast rule's widest kernels;
    // nothing of other radii or sizes. What one frame
    // reads is what a new blur holds after that frame alone.
    const auto effect = MakeEffect("EffectBlurGaussian");
    const std::size_t idle = TexturesInUseOnceTransfersEnd();
    const std::vector<double> radii{0.002, 1, 0.01, 0.3, 0.0, 0.05, 0.6, 0.02, 0.15};
    const std::vector<std::pair<int, int>> sizes{{320, 180}, {333, 77}, {77, 333}, {640, 360}, {1, 1}, {256, 512}};
    constexpr int kFrames = 120;
    for (int frame = 0; frame < kFrames; ++frame) {
        const auto [width, height] = sizes[static_cast<std::size_t>(frame) % sizes.size()];
        const double radius = radii[static_cast<std::size_t>(frame) % radii.size()];
        const std::string settings = Settings(radius, frame % 7 == 3 || frame % 5 == 1);
        const Image input = Pattern(width, height, frame);
        effect->SetSettings(Core::Property::FromJsonText(settings));
        RenderFrame(*effect, input, static_cast<int64_t>(frame) * 40000);
        const std::size_t held = TexturesInUseOnceTransfersEnd() - idle;
        std::size_t needed = 0;
        {
            const auto alone = MakeEffect("EffectBlurGaussian");
            alone->SetSettings(Core::Property::FromJsonText(settings));
            RenderFrame(*alone, input);
            needed = TexturesInUseOnceTransfersEnd() - idle - held;
        }
        ASSERT_EQ(TexturesInUseOnceTransfersEnd() - idle, held) << "a blur let go keeps textures";
        EXPECT_LE(held, std::max<std::size_t>(needed, 2)) << width << "x" << height << " " << settings;
    }
}

TEST(EffectBlurGaussian, KeepsAFlatFrameFlatAtEveryRadiusUpToTheWidestFrame) {
    // Strips as long as the widest frame's sides, so that the kernel has its full length of taps
    // (thousands at the large radii) on either axis and the test stays cheap.
    struct FlatCase {
        int width;
        int height;
        double radius;
        bool fast;
    };
    constexpr uint8_t kGrey = 200;
    for (const auto [width, height, radius, fast] :
         {FlatCase{1920, 2, 0.9, false}, FlatCase{3840, 2, 0.8, false}, FlatCase{3840, 2, 1, false},
          FlatCase{3840, 2, 1, true}, FlatCase{2, 2160, 1, false}, FlatCase{3840, 2, 0.05, false}}) {
        Image flat = Pattern(width, height);
        for (std::size_t i = 0; i < flat.rgba.size(); ++i) {
            flat.rgba[i] = i % 4 == 3 ? flat.rgba[i] : kGrey;
        }
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectBlurGaussian", Settings(radius, fast), flat), flat))
            << width << "x" << height << " " << Settings(radius, fast);
    }
}

}  // namespace
}  // namespace Kelpin::Test
