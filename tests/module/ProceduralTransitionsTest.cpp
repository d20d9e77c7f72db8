// The procedural transitions part way, against their patterns and waves worked out on the CPU.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "PictureReference.h"
#include "TestHost.h"
#include "TransitionExpectations.h"
#include "TransitionSampling.h"

namespace Kelpin::Test {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(TransitionMatrix, EachTileFadesAsOneAtItsOwnMoment) {
    // Level 1 on a 2:1 frame: 5 rows and 10 columns of 2 x 2 pixels. With smoothness level 50
    // every tile is still early in its long fade at 0.2: its weight lies in (0.122, 0.22).
    constexpr int kWidth = 20;
    constexpr int kHeight = 10;
    const Image a = Pattern(kWidth, kHeight, 1);
    const Image b = Pattern(kWidth, kHeight, 4);
    const Image out =
        RenderTwoInput("TransitionMatrix", R"({"matrixSizeLevel": 1, "matrixSmoothnessLevel": 50})", a, b, 0.2);
    std::vector<double> weights;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 10; ++column) {
            // The one weight that explains all four pixels of the tile.
            double best = -1;
            int bestError = 256;
            for (int step = 0; step <= 1000; ++step) {
                const double w = step / 1000.0;
                int error = 0;
                for (int y = 2 * row; y < 2 * row + 2; ++y) {
                    for (int x = 2 * column; x < 2 * column + 2; ++x) {
                        const auto mixed = MixRgba(a.At(x, y), b.At(x, y), w);
                        for (int c = 0; c < 4; ++c) {
                            error = std::max(error, std::abs(out.At(x, y)[c] - ToByte(mixed[c])));
                        }
                    }
                }
                if (error < bestError) {
                    bestError = error;
                    best = w;
                }
            }
            EXPECT_LE(bestError, 1) << "tile " << column << ", " << row;
            EXPECT_GT(best, 0.11) << "tile " << column << ", " << row;
            EXPECT_LT(best, 0.23) << "tile " << column << ", " << row;
            weights.push_back(best);
        }
    }
    // Neighbouring columns are separate tiles, not halves of wider ones.
    int differing = 0;
    for (std::size_t i = 0; i + 1 < weights.size(); i += 2) {
        differing += std::abs(weights[i] - weights[i + 1]) > 0.005 ? 1 : 0;
    }
    EXPECT_GE(differing, 5);
}

TEST(TransitionPixels, MixesTheIncomingPictureInByTheSquareOfTheProgress) {
    // With an incoming picture of one colour the random offsets do not matter.
    constexpr int kWidth = 12;
    constexpr int kHeight = 6;
    const Image a = Pattern(kWidth, kHeight, 2);
    const Image b = Solid(kWidth, kHeight, {40, 200, 90, 230});
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionPixels", R"({"type": "gather"})", a, b, 0.5),
                           MixedBy(a, b, [](double, double) { return 0.25; })));
    // Scattering keeps pixels of the outgoing picture only in the side bands, here the outer
    // 0.35 of the frame at each side.
    const Image scattered = RenderTwoInput("TransitionPixels", R"({"type": "scatter"})", a, b, 0.5);
    const Image mixed = MixedBy(a, b, [](double, double) { return 0.25; });
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 5; x < 7; ++x) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(scattered.At(x, y)[c], mixed.At(x, y)[c], 1) << x << ", " << y;
            }
        }
    }
}

TEST(TransitionPixels, GatheringSlidesEachPixelInFromABoundedRandomOffset) {
    // Over a transparent outgoing picture the mix shows the incoming colour alone, here ramps
    // along u (red) and v (green) from which the offset each pixel was read from can be told.
    constexpr int kSide = 64;
    const Image a = Solid(kSide, kSide, {0, 0, 0, 0});
    const Image b = Generate(kSide, kSide, [](int x, int y) {
        return Rgba{x / (kSide - 1.0), y / (kSide - 1.0), 0.5, 1};
    });
    constexpr double kProgress = 0.5;
    const Image out = RenderTwoInput("TransitionPixels", R"({"type": "gather"})", a, b, kProgress);
    // Offsets up to 0.7 along u and 0.1 along v, shrinking with 1 - p.
    const double reachU = 0.7 * (1 - kProgress);
    const double reachV = 0.1 * (1 - kProgress);
    // One and a half 8-bit steps of the ramps, in texture units: their rounding and the filter's.
    const double level = 1.5 * (kSide - 1) / 255.0 / kSide;
    double farthestU = 0;
    double farthestV = 0;
    // Columns whose offsets keep within the picture, clear of its clamped edges.
    for (int y = 8; y < kSide - 8; ++y) {
        for (int x = 26; x < 38; ++x) {
            const auto pixel = out.At(x, y);
            const double readU = (pixel[0] / 255.0 * (kSide - 1) + 0.5) / kSide;
            const double readV = (pixel[1] / 255.0 * (kSide - 1) + 0.5) / kSide;
            farthestU = std::max(farthestU, std::abs(readU - (x + 0.5) / kSide));
            farthestV = std::max(farthestV, std::abs(readV - (y + 0.5) / kSide));
            EXPECT_EQ(pixel[3], ToByte(0.25)) << x << ", " << y;
        }
    }
    // Over some 600 pixels the random differences come close to their full range.
    EXPECT_LE(farthestU, reachU + level);
    EXPECT_GT(farthestU, 0.85 * reachU);
    EXPECT_LE(farthestV, reachV + level);
    EXPECT_GT(farthestV, 0.85 * reachV);
}

TEST(TransitionPinwheel, FillsEachSectorFromItsStartAngle) {
    // Three straight, hard-edged sectors half filled: in each third the half that starts at the
    // ray running right from the centre, turning downward on the screen. The edges lie at
    // multiples of 60 degrees; an even width and height keep every pixel centre off them.
    constexpr int kWidth = 8;
    constexpr int kHeight = 6;
    constexpr double kSector = 2 * kPi / 3;
    const Image a = Pattern(kWidth, kHeight, 1);
    const Image b = Pattern(kWidth, kHeight, 3);
    const double aspectX = 4;
    const double aspectY = 4.0 * kHeight / kWidth;
    const Image expected = MixedBy(a, b, [&](double x, double y) {
        const double angle = std::atan2((y - 0.5) * aspectY, (x - 0.5) * aspectX);
        const double within = angle - kSector * std::floor(angle / kSector);
        return within < kSector / 2 ? 1.0 : 0.0;
    });
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionPinwheel", R"({"num": 3, "smoothness": 0, "ampl": 0})", a, b, 0.5),
                           expected));
}

TEST(TransitionPinwheel, BendsItsSoftFrontsWithTheWave) {
    constexpr int kWidth = 16;
    constexpr int kHeight = 12;
    const Image a = Pattern(kWidth, kHeight, 1);
    const Image b = Pattern(kWidth, kHeight, 3);
    // Four sectors, the soft front a quarter of a sector, the wave bending it by 0.125 sin(0.8 pi l) / l.
    constexpr double kSector = kPi / 2;
    constexpr double kSoft = 25 * kSector / 100;
    constexpr double kAmplitude = 50 / 400.0;
    constexpr double kFrequency = 20 * kPi / 25;
    constexpr double kProgress = 0.4;
    const double t = (kSoft / kSector + 1) * kProgress;
    const Image expected = MixedBy(a, b, [&](double x, double y) {
        const double dx = (x - 0.5) * 4;
        const double dy = (y - 0.5) * 4.0 * kHeight / kWidth;
        const double l = std::hypot(dx, dy);
        const double bent = std::atan2(dy, dx) + kAmplitude * std::sin(kFrequency * l) / l;
        const double within = bent - kSector * std::floor(bent / kSector);
        return std::clamp((kSector * t - within) / kSoft, 0.0, 1.0);
    });
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionPinwheel",
                                          R"({"num": 4, "smoothness": 25, "ampl": 50, "freq": 20})", a, b, kProgress),
                           expected));
}

TEST(TransitionRipple, TheFrontSpreadsFromThePointOnePeriodWide) {
    // Inside the wave, one period wide, both pictures are turned about the point by an angle that
    // follows the rings (ripple, which also shades them) or one swell per wave (warp); without
    // rings it is the plain mix by the distance behind the front, which passes the farthest corner
    // at the end.
    constexpr int kWidth = 16;
    constexpr int kHeight = 8;
    const Image a = Pattern(kWidth, kHeight, 1);
    const Image b = Pattern(kWidth, kHeight, 3);
    const double aspect = 2;
    const double cx = 0.25;
    const double cy = 0.375;
    const double period = 0.5;
    const double farthest = std::hypot(0.75 * aspect, 0.625);
    struct Case {
        const char* mode;
        int waves;
        int amplitude;
    };
    for (const Case& c : {Case{"ripple", 0, 30}, Case{"warp", 0, 30}, Case{"ripple", 3, 200}, Case{"warp", 2, 200}}) {
        const bool ripple = std::string(c.mode) == "ripple";
        const double progress = 0.4;
        const double turnScale = c.amplitude / 2250.0 * 2 * kPi;
        const Image expected = Computed(kWidth, kHeight, [&](double u, double v) {
            const double nx = (u - cx) * aspect;
            const double ny = v - cy;
            const double s = ((farthest + period) * progress - std::hypot(nx, ny)) / period;
            if (s <= 0 || s >= 1) {
                return Sample(s <= 0 ? a : b, u, v);
            }
            double w = 1 - std::cos(c.waves * s * 2 * kPi);
            double fade = 1;
            if (ripple) {
                const double g = (s * c.waves + 0.5) - std::floor(s * c.waves + 0.5) - 0.5;
                fade = 1 - 4 * g * g * 0.25;
                w = 4 * g * g * (1 - s);
            }
            const double f = w * turnScale;
            const double pu = (std::cos(f) * nx - std::sin(f) * ny) / aspect + cx;
            const double pv = std::sin(f) * nx + std::cos(f) * ny + cy;
            Rgba color = MixRgba(Sample(a, pu, pv), Sample(b, pu, pv), s);
            for (int channel = 0; channel < 3; ++channel) {
                color[channel] *= fade;
            }
            return color;
        });
        const std::string settings = "{\"waveCount\": " + std::to_string(c.waves) +
                                     ", \"amplitude\": " + std::to_string(c.amplitude) +
                                     R"(, "period": 50, "point": [0.25, 0.375], "mode": ")" + c.mode + "\"}";
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionRipple", settings, a, b, progress), expected))
            << c.mode << " with " << c.waves << " waves";
    }
}

TEST(TransitionRippleSmooth, ScalesBothPicturesByATravellingRingWave) {
    constexpr int kWidth = 12;
    constexpr int kHeight = 8;
    const Image a = Pattern(kWidth, kHeight, 1);
    const Image b = Pattern(kWidth, kHeight, 3);
    const double progress = 0.25;
    const double amplitude = (1 - std::abs(1 - 2 * progress)) * 60 / 200.0;
    const double freq = 5 * 0.4 * kPi;
    const double phase = progress * 6 * kPi;
    const Image expected = Computed(kWidth, kHeight, [&](double u, double v) {
        const double length = std::hypot((u - 0.5), (v - 0.5) * kHeight / kWidth);
        const double scale = 1 - amplitude * (1 + std::sin(length * freq - phase));
        const double su = (u - 0.5) * scale + 0.5;
        const double sv = (v - 0.5) * scale + 0.5;
        return MixRgba(Sample(a, su, sv), Sample(b, su, sv), progress);
    });
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionRippleSmooth", R"({"freq": 5, "ampl": 60})", a, b, progress),
                           expected, 2));
}

}  // namespace
}  // namespace Kelpin::Test
