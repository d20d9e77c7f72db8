// The histogram and white-balance arithmetic, and the look table of the colour filter, on the CPU.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "ColorReference.h"
#include "GlTestSupport.h"
#include "TestHost.h"
#include "effects/color/ColorFilterLooks.h"
#include "effects/color/FilterEffects.h"
#include "effects/color/HistogramRescale.h"
#include "helpers/Histogram.h"
#include "helpers/WhiteBalance.h"

namespace Kelpin::Proc {
namespace {

// Starts from kHistogramLevels zero bins and assigns the listed counts, so a level named twice
// keeps its last count instead of the sum. The index isn't checked: a level must be below
// kHistogramLevels.
HistogramBins Bins(std::initializer_list<std::pair<std::size_t, uint64_t>> counts) {
    HistogramBins bins(kHistogramLevels, 0);
    for (const auto& [level, count] : counts) {
        bins[level] = count;
    }
    return bins;
}

// The four levels are chosen so that thresholds of exactly 2 percent and just under it fall on
// different sides of the two outlying groups, which pins down how a partly covered level is
// treated.
TEST(HistogramHelpers, QuantilesLeaveTheThresholdsOutsideAndTablesStretchOntoTheRange) {
    // 100 pixels: 2 at 10, 48 at 60, 48 at 120, 2 at 200.
    const std::vector<HistogramBins> histograms{Bins({{10, 2}, {60, 48}, {120, 48}, {200, 2}})};
    // A range is half-open: it starts at the first occupied level, 10, and ends one past the last,
    // 200 + 1 = 201.
    EXPECT_EQ(CalcRange(histograms), (std::vector<LevelRange>{{10, 201}}));
    EXPECT_EQ(CalcQuantiles(histograms, 100, {0, 0}), (std::vector<LevelRange>{{10, 201}}));
    // Two percent of 100 pixels covers exactly the 2 at level 10 and the 2 at level 200, so both
    // groups drop out. What remains runs from 60 to 120, written {60, 121}.
    EXPECT_EQ(CalcQuantiles(histograms, 100, {2, 2}), (std::vector<LevelRange>{{60, 121}}));
    // The two thresholds work independently. The low one, 1.9 pixels, can't cover the 2 pixels at
    // level 10, so the start stays at 10, while the high one still removes level 200.
    EXPECT_EQ(CalcQuantiles(histograms, 100, {1.9F, 2}), (std::vector<LevelRange>{{10, 121}}));

    // The range {60, 121} holds levels 60 to 120, so the stretch divides by 60 and not by 61.
    // Levels outside it are clamped to the ends of the output range.
    const auto tables = CreateNormalizationTables({{60, 121}}, JPEG_RANGE);
    ASSERT_EQ(tables.size(), 1U);
    EXPECT_EQ(tables[0][0], 0);
    EXPECT_EQ(tables[0][60], 0);
    EXPECT_EQ(tables[0][90], 128);  // (90 - 60) x 255 / 60 = 127.5
    EXPECT_EQ(tables[0][120], 255);
    EXPECT_EQ(tables[0][255], 255);
    // With the video range as output the same two end levels must land on 16 and 235, which shows
    // that the offset as well as the gain comes from the output range.
    const auto video = CreateNormalizationTables({{60, 121}}, MPEG_I_RANGE);
    EXPECT_EQ(video[0][60], 16);
    EXPECT_EQ(video[0][120], 235);
}

TEST(HistogramHelpers, FlatBlackAndEmptyPicturesAreLeftAlone) {
    const std::vector<HistogramBins> black{Bins({{0, 50}})};
    // Each threshold is a quarter of a pixel here, too little to drop the single occupied level,
    // so the quantile is one level wide and there is nothing to stretch.
    const auto quantiles = CalcQuantiles(black, 50, {0.5F, 0.5F});
    EXPECT_FALSE(ValidQuantile(quantiles, JPEG_RANGE));
    // An empty histogram with a total of 0 has no first or last level. The calls must get through
    // that and still report the result as unusable.
    EXPECT_FALSE(ValidQuantile(CalcQuantiles({Bins({})}, 0, {0, 0}), JPEG_RANGE));
    // This channel already runs from 0 to 255, so rescaling it onto the full range would change
    // nothing.
    EXPECT_FALSE(RescaleNeeded({{0, 256}}, JPEG_RANGE));
    // A flat channel beside a spread one keeps its levels.
    const auto tables = CreateNormalizationTables({{77, 78}, {50, 101}}, JPEG_RANGE);
    // The range {77, 78} holds one level, and a stretch would divide by a width of 0. The table is
    // the identity instead, also far from the level itself, as entry 200 shows.
    EXPECT_EQ(tables[0][77], 77);
    EXPECT_EQ(tables[0][200], 200);
    EXPECT_EQ(tables[1][100], 255);
    // A nearly flat channel is stretched at most kMaxGain times.
    const auto noise = CreateNormalizationTables({{0, 3}}, JPEG_RANGE);
    // Levels 0 to 2 stretched onto 0 to 255 would need a gain of 127.5, which would turn noise
    // into full contrast. With the gain capped, level 2 may reach at most 2 x kMaxGain, and the
    // extra 1 leaves room for rounding.
    EXPECT_LE(noise[0][2], static_cast<int>(2 * kMaxGain) + 1);
    EXPECT_EQ(noise[0][0], 0);
}

// UpdateRange merges the measured channel ranges into a starting range. The result must contain
// the starting range, however narrow the measurements are.
TEST(HistogramHelpers, RangeOnlyWidens) {
    EXPECT_EQ(UpdateRange(MPEG_I_RANGE, {{20, 200}}), MPEG_I_RANGE);
    // The lowest start and the highest end may come from different channels: 4 is taken from the
    // first and 250 from the second.
    EXPECT_EQ(UpdateRange(MPEG_I_RANGE, {{4, 200}, {30, 250}}), (LevelRange{4, 250}));
    // {0, 0} is an empty range, not a measurement at level 0. If it were merged like the others,
    // the start would wrongly drop from 16 to 0.
    EXPECT_EQ(UpdateRange(MPEG_I_RANGE, {{0, 0}}), MPEG_I_RANGE);
}

TEST(HistogramHelpers, SaturationLiftsADullFrameAndScalesChromaKeepingHue) {
    const uint64_t total = 100;
    // Level 128 is neutral chroma. A frame without colour has no saturation to lift, so the factor
    // is exactly 1.
    EXPECT_EQ(CalcSaturation(Bins({{128, total}}), Bins({{128, total}}), total), 1.0);
    // With no pixels counted, a mean would divide by 0; the factor must fall back to 1.
    EXPECT_EQ(CalcSaturation(Bins({}), Bins({}), 0), 1.0);
    // U lies only 10 levels either side of neutral and V not at all. That is weak colour, so a
    // clear lift is expected, though its exact size is left open.
    const double dull = CalcSaturation(Bins({{118, 50}, {138, 50}}), Bins({{128, total}}), total);
    EXPECT_GT(dull, 1.5);
    // Both channels lie 100 levels from neutral. Such a frame is already saturated, and the factor
    // must stay at 1 and not fall below it.
    EXPECT_EQ(CalcSaturation(Bins({{28, 50}, {228, 50}}), Bins({{28, 50}, {228, 50}}), total), 1.0);

    // Each table has one entry for each pair of U and V, 256 x 256 in size. Both inputs are needed
    // because limiting one channel also changes the other.
    std::vector<uint8_t> u(kHistogramLevels * kHistogramLevels);
    std::vector<uint8_t> v(u.size());
    // V selects the row and U the column. Swapping them would go unnoticed at (128, 128) but not
    // at the uneven pairs used below.
    const auto at = [](std::size_t uLevel, std::size_t vLevel) { return vLevel * kHistogramLevels + uLevel; };
    PrepareUVTransTables(1.5, u.data(), v.data());
    // The factor works on the distance from 128: U is 20 above, giving 128 + 30 = 158, and V is 10
    // below, giving 128 - 15 = 113.
    EXPECT_EQ(u[at(148, 118)], 158);
    EXPECT_EQ(v[at(148, 118)], 113);
    EXPECT_EQ(u[at(128, 128)], 128);
    // Far out, the lift stops at the video range with U and V in the same proportion.
    EXPECT_EQ(u[at(208, 168)], 240);
    // Unlimited, the offsets 80 and 40 would become 120 and 60. U may go no further than 240, an
    // offset of 112, so V is cut by the same share to 40 x 112 / 80 = 56, which gives 184.
    // Clamping U alone would change the hue.
    EXPECT_EQ(v[at(208, 168)], 184);
    PrepareUVTransTables(0.0, u.data(), v.data());
    // With a factor of 0 even strong colour collapses onto neutral 128 in both channels.
    EXPECT_EQ(u[at(30, 220)], 128);
    EXPECT_EQ(v[at(30, 220)], 128);
}

// Multiplies in row-major order: m[i] holds the weights that make output channel i. There is no
// clamping, so the comparisons see what the matrix really yields.
std::array<double, 3> Apply(const std::vector<std::vector<double>>& m, const std::array<double, 3>& c) {
    std::array<double, 3> out{};
    for (std::size_t i = 0; i < 3; ++i) {
        out[i] = m[i][0] * c[0] + m[i][1] * c[1] + m[i][2] * c[2];
    }
    return out;
}

// The three methods differ in the responses they scale, but must agree on this result: the
// reference itself ends up with three equal channels. The third reference is grey already and
// covers the case where nothing has to move.
TEST(WhiteBalanceHelpers, TheReferenceBecomesGreyOfItsOwnBrightness) {
    for (const auto method : {ScalingMethod::Bradford, ScalingMethod::VonKries, ScalingMethod::XYZScaling}) {
        for (const Color reference : {Color{200, 170, 120, 0}, Color{90, 110, 160, 0}, Color{128, 128, 128, 0}}) {
            const auto m = GetChromaticAdaptationTransformation(reference, method);
            const std::array<double, 3> c{reference.r / 255.0, reference.g / 255.0, reference.b / 255.0};
            const auto out = Apply(m, c);
            // These weights are the luminance row of the sRGB to XYZ matrix, applied to the
            // channel values as they are. For {200, 170, 120} they give about 0.678, and each
            // output channel must equal that, so the balance shifts the colour without brightening
            // or darkening it.
            const double luma = 0.2126729 * c[0] + 0.7151522 * c[1] + 0.0721750 * c[2];
            for (const double channel : out) {
                EXPECT_NEAR(channel, luma, 1e-6) << static_cast<int>(method) << " " << int{reference.r};
            }
        }
    }
    // A grey reference changes nothing, and a black one gives no matrix to speak of.
    for (const Color reference : {Color{128, 128, 128, 0}, Color{0, 0, 0, 0}}) {
        const auto m = GetChromaticAdaptationTransformation(reference, ScalingMethod::Bradford);
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t j = 0; j < 3; ++j) {
                // Both references must give the identity. Black has zero response in each cone, so
                // there is no ratio to form, and the fallback has to be a matrix that leaves the
                // picture as it is.
                EXPECT_NEAR(m[i][j], i == j ? 1.0 : 0.0, 1e-6);
            }
        }
    }
    // A pure primary is no plausible grey: the gains stay bounded.
    const auto m = GetChromaticAdaptationTransformation({0, 0, 255, 0}, ScalingMethod::Bradford);
    // No exact values are fixed for such a reference. The check is that each entry is finite and
    // below 64 in size, so that a weak response can't blow up a channel.
    for (const auto& row : m) {
        for (const double value : row) {
            EXPECT_TRUE(std::isfinite(value));
            EXPECT_LT(std::abs(value), 64.0);
        }
    }
}

// Sending the reference to grey doesn't tell the methods apart, since each of them does it.
// Comparing the nine entries with an independently built matrix also catches a wrong set of
// responses or a swapped row and column.
TEST(WhiteBalanceHelpers, ScalesTheConeResponsesOfEachMethod) {
    const std::pair<ScalingMethod, Kelpin::Test::Matrix3> methods[]{
        {ScalingMethod::Bradford, Kelpin::Test::kBradfordResponses},
        {ScalingMethod::VonKries, Kelpin::Test::kVonKriesResponses},
        {ScalingMethod::XYZScaling, Kelpin::Test::kXyzResponses}};
    for (const auto& [method, responses] : methods) {
        for (const Color reference : {Color{200, 170, 120, 0}, Color{90, 110, 160, 0}}) {
            const auto m = GetChromaticAdaptationTransformation(reference, method);
            // The helper takes channels from 0 to 1 while the tested function takes the 8-bit
            // colour, hence the division by 255.
            const auto expected = Kelpin::Test::WhiteBalanceMatrix(
                {reference.r / 255.0, reference.g / 255.0, reference.b / 255.0}, responses);
            for (std::size_t i = 0; i < 3; ++i) {
                for (std::size_t j = 0; j < 3; ++j) {
                    EXPECT_NEAR(m[i][j], expected[i][j], 1e-6)
                        << static_cast<int>(method) << " " << int{reference.r} << " row " << i << " column " << j;
                }
            }
        }
    }
}

}  // namespace
}  // namespace Kelpin::Proc

namespace Kelpin::Ogl {
namespace {

// Compares the GPU's histogram with one counted on the CPU from the same pixels. Large frames are
// first averaged in blocks of factor x factor, and each block then counts as one pixel.
TEST(HistogramRescale, LargeFramesAreCountedInMeansOfTwoOrThreePixelsSquare) {
    struct Case {
        int width;
        int height;
        int factor;
    };
    // Component 1 is green, the channel that carries the level pattern. Red holds the mirrored
    // levels and blue a ramp along x, so reading the wrong channel gives a different histogram.
    constexpr int kComponent = 1;
    // The sizes sit on both sides of the steps: 513 is still counted pixel by pixel, 514 to 770 in
    // twos, 771 and up in threes. The longer side decides, whether it is the width or the height.
    for (const Case item :
         {Case{513, 4, 1}, Case{514, 4, 2}, Case{4, 770, 2}, Case{771, 3, 3}, Case{6, 771, 3}, Case{1, 800, 3}}) {
        // Multiples of 4, so that no mean of four falls half-way between two levels.
        const auto level = [](int x, int y) { return (x * 7 + y * 53 + (x * x) % 17) % 64 * 4; };
        std::vector<uint8_t> rgba(static_cast<std::size_t>(item.width) * item.height * 4);
        for (int y = 0; y < item.height; ++y) {
            for (int x = 0; x < item.width; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * item.width + x) * 4;
                rgba[at] = static_cast<uint8_t>(255 - level(x, y));
                rgba[at + kComponent] = static_cast<uint8_t>(level(x, y));
                rgba[at + 2] = static_cast<uint8_t>(x % 256);
                rgba[at + 3] = 255;
            }
        }
        Proc::HistogramBins expected(Proc::kHistogramLevels, 0);
        // Integer division drops the incomplete blocks at the right and bottom edges: 771 x 3 at
        // factor 3 leaves 257 x 1 means. The 1 x 800 frame leaves 0 columns, so its histogram has
        // to come out empty with a total of 0.
        const int countedWidth = item.width / item.factor;
        const int countedHeight = item.height / item.factor;
        for (int by = 0; by < countedHeight; ++by) {
            for (int bx = 0; bx < countedWidth; ++bx) {
                int sum = 0;
                for (int y = by * item.factor; y < (by + 1) * item.factor; ++y) {
                    for (int x = bx * item.factor; x < (bx + 1) * item.factor; ++x) {
                        sum += level(x, y);
                    }
                }
                // The mean is rounded to the nearest level. At factor 2 the sum of four multiples
                // of 4 divides evenly; at factor 3 the mean is a number of ninths, which never
                // lies exactly half-way.
                ++expected[std::lround(static_cast<double>(sum) / (item.factor * item.factor))];
            }
        }
        Histogram histogram;
        // Textures need the OpenGL thread. RunAsTask waits for the task and rethrows its
        // exception, so the captured locals stay alive while it runs and the histogram is filled
        // before it is compared.
        Kelpin::Test::RunAsTask([&](const ShaderStorage& storage) {
            const auto texture = Texture::Create(item.width, item.height, GL_RGBA8);
            texture->Upload(GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            histogram = CalcHistogram(*texture, kComponent, storage);
        });
        const std::string size = std::to_string(item.width) + "x" + std::to_string(item.height);
        EXPECT_EQ(HistogramDownscale(std::max(item.width, item.height)), item.factor) << size;
        // The total counts the means and not the source pixels; shares taken from this histogram
        // have to be based on it.
        EXPECT_EQ(histogram.total, static_cast<uint64_t>(countedWidth) * countedHeight) << size;
        EXPECT_EQ(histogram.bins, expected) << size;
    }
}

}  // namespace
}  // namespace Kelpin::Ogl

namespace Kelpin::Ogl {
namespace {

using Test::Bezier;

// Works out on the CPU what a look does to one colour: first each channel goes through its own
// curve, then the matrix mixes the toned channels. The order matters, because the mix must see
// toned values. Group j of four entries holds the weights for output j; the fourth entry and
// fourth group aren't used here.
std::array<double, 3> LookColor(const Look& look, const std::array<double, 3>& c) {
    const std::array<double, 3> toned{Bezier(c[0], look.curves[0]), Bezier(c[1], look.curves[1]),
                                      Bezier(c[2], look.curves[2])};
    std::array<double, 3> out{};
    for (std::size_t j = 0; j < 3; ++j) {
        for (std::size_t i = 0; i < 3; ++i) {
            out[j] += toned[i] * look.correlation[j * 4 + i];
        }
    }
    return out;
}

TEST(ColorFilterLooks, OwnLooksAreMonotoneDistinctAndKeepThePictureReadable) {
    // 5 x 3 x 3 = 45 colours, spread unevenly over dark, middle and bright values, on which the
    // looks are compared below.
    std::vector<std::array<double, 3>> palette;
    for (const double r : {0.05, 0.3, 0.55, 0.8, 0.95}) {
        for (const double g : {0.1, 0.45, 0.9}) {
            for (const double b : {0.05, 0.5, 0.85}) {
                palette.push_back({r, g, b});
            }
        }
    }
    std::vector<std::vector<std::array<double, 3>>> outputs;
    // Numbering starts at 1, so outputs[0] belongs to look 1. That is why the message at the end
    // adds 1 to both indices.
    for (int id = 1; id <= 34; ++id) {
        const Look& look = GetLook(id);
        for (std::size_t group = 0; group < 4; ++group) {
            for (std::size_t i = 0; i < 4; ++i) {
                const float value = look.correlation[group * 4 + i];
                // Each channel keeps its own full weight. The fourth row and column must be those
                // of an identity, and from look 30 on the other terms are 0 as well.
                if (group == i) {
                    EXPECT_EQ(value, 1.0F) << id;
                } else if (group == 3 || i == 3 || id >= 30) {
                    EXPECT_EQ(value, 0.0F) << id;
                } else {
                    // The mixing is kept slight. With toned values up to 1, the two cross terms of
                    // a channel can add at most 2 x 0.111405 = 0.22281 to it.
                    EXPECT_GE(value, -0.08207F) << id;
                    EXPECT_LE(value, 0.111405F) << id;
                }
            }
        }
        for (const auto& curve : look.curves) {
            for (std::size_t p = 1; p < kCurvePoints; ++p) {
                // Control points that never fall keep the curve from falling too, so no tones are
                // inverted. Equal neighbours are allowed.
                EXPECT_GE(curve[p], curve[p - 1]) << "look " << id << " point " << p;
            }
        }
        // Black stays dark, white bright and mid grey in between.
        const auto black = LookColor(look, {0, 0, 0});
        const auto grey = LookColor(look, {0.5, 0.5, 0.5});
        const auto white = LookColor(look, {1, 1, 1});
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_LT(black[c], 0.25) << id;
            EXPECT_GT(white[c], 0.7) << id;
            EXPECT_GT(grey[c], 0.2) << id;
            EXPECT_LT(grey[c], 0.8) << id;
        }
        std::vector<std::array<double, 3>> colors;
        colors.reserve(palette.size());
        for (const auto& color : palette) {
            colors.push_back(LookColor(look, color));
        }
        outputs.push_back(colors);
    }
    // Any two looks differ by more than two levels on average over the palette.
    for (std::size_t a = 0; a < outputs.size(); ++a) {
        // Compares each pair once: 34 looks make 34 x 33 / 2 = 561 pairs.
        for (std::size_t b = a + 1; b < outputs.size(); ++b) {
            double difference = 0;
            for (std::size_t i = 0; i < palette.size(); ++i) {
                for (std::size_t c = 0; c < 3; ++c) {
                    difference += std::abs(outputs[a][i][c] - outputs[b][i][c]);
                }
            }
            // Averages over 45 colours x 3 channels = 135 differences and converts to 8-bit
            // levels. To pass, a pair's summed difference must exceed about 1.06.
            EXPECT_GT(difference / static_cast<double>(palette.size() * 3) * 255, 2.0)
                << "looks " << a + 1 << " and " << b + 1;
        }
    }
}

TEST(ColorFilterLooks, EachLookIsOfItsKind) {
    // A thousandth apart somewhere, the coarsest step the three-decimal looks can take.
    const auto differ = [](const std::array<float, kCurvePoints>& a, const std::array<float, kCurvePoints>& b) {
        for (std::size_t p = 0; p < kCurvePoints; ++p) {
            // The margin of 1e-6 is for float rounding: two values written exactly 0.001 apart may
            // come out a hair closer and must still count as different.
            if (std::abs(a[p] - b[p]) >= 0.001F - 1e-6F) {
                return true;
            }
        }
        return false;
    };
    // Stops before the last look, whose three curves are meant to be equal and which is checked at
    // the end.
    for (int id = 0; id < kLookCount - 1; ++id) {
        const auto& [r, g, b] = GetLook(id).curves;
        EXPECT_TRUE(differ(r, g)) << "look " << id << ": red and green";
        EXPECT_TRUE(differ(g, b)) << "look " << id << ": green and blue";
        EXPECT_TRUE(differ(r, b)) << "look " << id << ": red and blue";
    }
    // Up to 29 the matrix mixes the channels a little; from 30 it is the identity, with curves
    // of three decimals.
    for (int id = 0; id < 30; ++id) {
        const auto& m = GetLook(id).correlation;
        // These six indices are the off-diagonal entries of the upper 3 x 3 part of a matrix
        // stored four to a row. One non-zero entry among them is enough for the look to count as
        // mixing.
        const bool crosses = std::ranges::any_of(std::array{m[1], m[2], m[4], m[6], m[8], m[9]},
                                                 [](float term) { return term != 0.0F; });
        EXPECT_TRUE(crosses) << "look " << id;
    }
    for (int id = 30; id < kLookCount; ++id) {
        for (const auto& curve : GetLook(id).curves) {
            for (const float value : curve) {
                // A value of three decimals times 1000 is a whole number apart from float error,
                // which the tolerance of 1e-3 absorbs.
                EXPECT_NEAR(value * 1000, std::round(value * 1000), 1e-3) << "look " << id;
            }
        }
    }
    const auto& grey = GetLook(kLookCount - 1).curves;
    // Equality is exact because a grey look needs the same curve in the three channels; the
    // smallest difference would tint it.
    EXPECT_EQ(grey[0], grey[1]);
    EXPECT_EQ(grey[1], grey[2]);
}

// The table tests above judge the looks through LookColor. This one ties that arithmetic to the
// effect's real output, so that the shader and the table can't drift apart unnoticed.
TEST(ColorFilterLooks, RenderAsTheTableSays) {
    const Kelpin::Test::Image input = Kelpin::Test::Pattern(8, 5);
    for (int id = 1; id < kLookCount; ++id) {
        Proc::SettingsEffectColorFilter settings;
        settings.filterNumber = id;
        // Alpha is passed on unchanged, while the look is applied to the three colour channels.
        const auto expected = input.Map([&](const std::array<double, 4>& c) {
            const auto rgb = LookColor(GetLook(id), {c[0], c[1], c[2]});
            return std::array<double, 4>{rgb[0], rgb[1], rgb[2], c[3]};
        });
        EXPECT_TRUE(
            Kelpin::Test::PixelsNear(Kelpin::Test::RenderOneInput("EffectColorFilter", settings, input), expected))
            << id;
    }
}

TEST(ColorFilter, SettingsChooseTheFilterAndInvalidChoicesShowLookZero) {
    struct Case {
        int32_t filterNumber;
        int32_t factorFilterNumber;
        int32_t id;
    };
    // Filter numbers up to 35 stand for themselves and ignore the factor number, as {35, 200}
    // shows. Number 36 hands the choice to the factor number, which counts from 36 to 145; its
    // neighbours 35 and 146 fall back to 0, as do the filter numbers 37 and -1.
    for (const auto& c : {Case{35, 200, 35}, Case{36, 35, 0}, Case{36, 146, 0}, Case{36, 36, 36}, Case{36, 135, 135},
                          Case{36, 136, 136}, Case{36, 145, 145}, Case{0, 100, 0}, Case{37, 100, 0}, Case{-1, 100, 0},
                          Case{1, 100, 1}}) {
        Proc::SettingsEffectColorFilter settings;
        settings.filterNumber = c.filterNumber;
        settings.factorFilterNumber = c.factorFilterNumber;
        EXPECT_EQ(ColorFilterId(settings), c.id) << c.filterNumber << ", " << c.factorFilterNumber;
    }
    // The sources change with the filter and only then.
    EffectColorFilter::CacheImpl cache;
    Proc::SettingsEffectColorFilter settings;
    settings.filterNumber = 7;
    cache.Init(settings);
    // This pointer is borrowed from the cache. It is compared while the filter stays the same and
    // not used after the change below.
    const ShaderSources* first = cache.sources.get();
    EXPECT_EQ(first->name, "EffectColorFilter_7");
    // A second Init with equal settings must keep the very same sources object, not build an equal
    // one, hence the comparison of addresses.
    cache.Init(settings);
    EXPECT_EQ(cache.sources.get(), first);
    settings.filterNumber = 36;
    // The name must follow the resolved number, 140, and not the 36 that was set as the filter
    // number.
    settings.factorFilterNumber = 140;
    cache.Init(settings);
    EXPECT_EQ(cache.sources->name, "EffectColorFilter_140");
}

}  // namespace
}  // namespace Kelpin::Ogl
