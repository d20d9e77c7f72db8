// Halftone, mosaic, glass mosaic, stripes, vertigo and pop art against their formulas on the CPU.
#include <fmt/format.h>

#include "ColorReference.h"
#include "LookTestSupport.h"
#include "conf/FormatCodecVideo.h"
#include "settings/looks/StylisationSettings.h"

namespace Kelpin::Test {
namespace {

// Unpacks 0xRRGGBB into channels from 0 to 1 with full alpha: 0x102040 gives 16/255, 32/255 and
// 64/255.
Rgba Hex(uint32_t rgb) {
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, 1};
}

TEST(EffectHalfTone, DotsFollowTheScreenInBothOrientations) {
    struct Case {
        int width, height;
        double threshold, dotPeriod;
        int angle;
    };
    // The second case clamps the threshold, the third caps the dot frequency at the frame.
    for (const Case& c : {Case{9, 5, 0.4, 0.05, 30}, Case{4, 7, 1.0, 0.04, -75}, Case{6, 6, 0.3, 0.0001, 0}}) {
        const Image input = Pattern(c.width, c.height);
        const Rgba ink = Hex(0x102040);
        const Rgba paper = Hex(0xf0e0c0);
        const double aspect = static_cast<double>(c.width) / c.height;
        // The longer side spans 1 and the shorter its share of that, so dots are as wide as they
        // are high: 9 x 5 gives ax 1 and ay 5/9, while 4 x 7 gives ax 4/7 and ay 1.
        const double ax = aspect > 1 ? 1 : aspect;
        const double ay = aspect > 1 ? 1 / aspect : 1;
        // The cap is twice the shorter side. A period of 0.0001 asks for 10000, and the 6 x 6
        // frame holds it to 12.
        const double dotSize = std::min(1 / c.dotPeriod, 2.0 * std::min(c.width, c.height));
        // Keeps 1 - threshold, the divisor below, at 0.001 or more when the setting is 1.
        const double threshold = std::min(c.threshold, 0.999);
        const double theta = c.angle * M_PI / 180;
        const Image expected = Shade(c.width, c.height, [&](int x, int y, double u, double v) {
            const double sx = u * ax * std::sin(theta) + v * ay * std::cos(theta);
            const double sy = -u * ax * std::cos(theta) + v * ay * std::sin(theta);
            const double mask = 0.25 * (std::cos(sx * dotSize) + std::cos(sy * dotSize));
            const Rgba source = Texel(input, x, y);
            // mask lies between -0.5 and 0.5, so between nothing and the whole threshold is taken
            // from the luma. At threshold 0.4 a luma of 0.6 or more is full paper at the top of
            // the screen wave, and one of 0.4 or less is full ink at the bottom.
            const double level = std::clamp((Luma709(source) + (mask - 0.5) * threshold) / (1 - threshold), 0.0, 1.0);
            Rgba out = source;
            for (int i = 0; i < 3; ++i) {
                const double dot = paper[i] + (source[i] - paper[i]) * 0.3;
                out[i] = ink[i] + (dot - ink[i]) * level;
            }
            return out;
        });
        const std::string json =
            fmt::format(R"({{"inkColor": "#102040", "paperColor": "#f0e0c0", "colorMix": 0.3, "threshold": {},
                             "dotPeriod": {}, "angle": {}}})",
                        c.threshold, c.dotPeriod, c.angle);
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectHalfTone", json, input), expected)) << c.width << "x" << c.height;
    }
}

TEST(EffectMosaic, TilesAverageOrResampleTheirPixels) {
    const Image input = Pattern(9, 6);
    struct Case {
        const char* mode;
        int tile;
    };
    // Tile 1 averages one pixel and so must give the input back; tile 64 is larger than the 9 x 6
    // frame, is cut to it, and fills the output with the texel at (4, 3).
    for (const Case& c : {Case{"averaged", 3}, Case{"resampled", 3}, Case{"averaged", 1}, Case{"resampled", 64}}) {
        const Image expected = Shade(9, 6, [&](int x, int y, double, double) {
            const int x0 = x / c.tile * c.tile;
            const int y0 = y / c.tile * c.tile;
            const int x1 = std::min(x0 + c.tile, 9);
            const int y1 = std::min(y0 + c.tile, 6);
            if (std::string(c.mode) == "resampled") {
                return Texel(input, (x0 + x1) / 2, (y0 + y1) / 2);
            }
            Rgba sum{};
            for (int ty = y0; ty < y1; ++ty) {
                for (int tx = x0; tx < x1; ++tx) {
                    for (int i = 0; i < 4; ++i) {
                        // Divides by the pixels the tile holds after the cut at the frame's edge,
                        // not by the tile size squared, which would darken a cut tile.
                        sum[i] += Texel(input, tx, ty)[i] / ((x1 - x0) * (y1 - y0));
                    }
                }
            }
            return sum;
        });
        const std::string json = fmt::format(R"({{"mode": "{}", "tileSize": {}}})", c.mode, c.tile);
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectMosaic", json, input), expected)) << json;
    }
}

Rgba Refracted(const Image& input, double u, double v, double curveSetting, double across, double down,
               double rotation) {
    const double curve = (curveSetting - 0.5) * 0.4;
    // A rotation of 1 is a quarter turn about the frame's centre. Below, a tile setting of 0.1
    // gives 0.1 x 40 = 4 tiles along its axis.
    const double phi = rotation * M_PI * 0.5;
    const double cx = u - 0.5;
    const double cy = v - 0.5;
    // A row vector times the matrix of columns (cos, -sin) and (sin, cos).
    const std::array<double, 2> grid{(cx * std::cos(phi) - cy * std::sin(phi) + 0.5) * across * 40,
                                     (cx * std::sin(phi) + cy * std::cos(phi) + 0.5) * down * 40};
    std::array<double, 2> normal2{};
    for (int i = 0; i < 2; ++i) {
        const double inTile = Fract(grid[i]) - 0.5;
        // rim is 1 in the middle of a tile and falls to 0 at its border, where the floor of 1e-4
        // keeps the logarithm and the division below finite. In the middle inTile is 0, so the
        // glass is level there.
        const double rim = std::max(1 - std::abs(2 * inTile), 1e-4);
        const double slope = curve * 2 * inTile * (std::log(rim) / rim);
        normal2[i] = slope / std::hypot(slope, 1.0);
    }
    const double length = std::sqrt(normal2[0] * normal2[0] + normal2[1] * normal2[1] + 1);
    const std::array<double, 3> n{normal2[0] / length, normal2[1] / length, -1 / length};
    const double eta = 0.70921985815;
    const double cosine = n[2];
    // The usual refraction formula for a ray along +z. eta squared is about 0.503, so k is at
    // least 0.497 and the ray gets through whatever the normal.
    const double k = 1 - eta * eta * (1 - cosine * cosine);
    double dx = 0;
    double dy = 0;
    if (k >= 0) {
        const double factor = eta * cosine + std::sqrt(k);
        dx = -factor * n[0];
        dy = -factor * n[1];
    }
    // Reads stay two texels inside the frame, so even flat glass repeats texels near the border:
    // in a 16-pixel row the first centre, 1/32, is read at 2/16.
    const double mx = 2.0 / input.width;
    const double my = 2.0 / input.height;
    return Sample(input, std::clamp(u + dx, mx, 1 - mx), std::clamp(v + dy, my, 1 - my));
}

TEST(EffectGlassMosaic, RefractsThroughEachTileAndFlatGlassKeepsThePicture) {
    const Image input = Pattern(16, 12);
    struct Case {
        double curve, across, down, rotation;
    };
    for (const Case& c : {Case{0.5, 0.1, 0.1, 0}, Case{0.9, 0.05, 0.075, 0.5}, Case{0.1, 0.075, 0.05, -1}}) {
        const Image expected = Shade(16, 12, [&](int, int, double u, double v) {
            return Refracted(input, u, v, c.curve, c.across, c.down, c.rotation);
        });
        const std::string json = fmt::format(R"({{"curve": {}, "tilesAcross": {}, "tilesDown": {}, "rotation": {}}})",
                                             c.curve, c.across, c.down, c.rotation);
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectGlassMosaic", json, input), expected)) << json;
    }
}

TEST(EffectStripes, BandsAreCappedByTheHeightAndBlendedBack) {
    struct Case {
        int height, count;
        double depth, intensity;
        int bands;
    };
    // The first case asks for 50 bands on 60 rows and gets 10, six rows to a band; the other two
    // keep the count they ask for.
    for (const Case& c : {Case{60, 50, 0.7, 0.6, 10}, Case{30, 2, 0.5, 1, 2}, Case{24, 3, 1, 0.25, 3}}) {
        const Image input = Pattern(5, c.height);
        const Image expected = Shade(5, c.height, [&](int x, int y, double, double v) {
            const Rgba source = Texel(input, x, y);
            // One cosine period per band, lifted by the depth: at 1 the factor runs from 0 to 2,
            // at 0.5 from -1 to 1. The clamp below turns negative products black and holds bright
            // ones at 1.
            const double band = std::cos(v * 2 * c.bands * M_PI) + 2 * c.depth - 1;
            Rgba out = source;
            for (int i = 0; i < 3; ++i) {
                const double striped = std::clamp(band * source[i], 0.0, 1.0);
                out[i] = striped * c.intensity + source[i] * (1 - c.intensity);
            }
            return out;
        });
        const std::string json =
            fmt::format(R"({{"stripeCount": {}, "depth": {}, "intensity": {}}})", c.count, c.depth, c.intensity);
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectStripes", json, input), expected)) << json;
    }
}

TEST(EffectVertigo, TheTrailTurnsAndZoomsWithTheFrameTime) {
    const Image input = Pattern(9, 7);
    struct Case {
        double strength, speed, intensity, time;
    };
    for (const Case& c : {Case{0.5, 0.3, 1, 0.37}, Case{1, 0.8, 0.6, 2.9}, Case{0.7, 0.5, 1, 0}}) {
        const double cycles = c.intensity * c.speed * 10 * c.time;
        const double amount = 2 * c.intensity * c.strength;
        const double phi = std::sin(2 * M_PI * Fract(cycles)) * amount / 6;
        const double scale = amount / 12;
        const double fast = Fract(5 * cycles);
        const Image expected = Shade(9, 7, [&](int x, int y, double u, double v) {
            auto trail = [&](double phase) {
                // Each phase step zooms in by a further scale, so later taps read closer to the
                // centre. At time 0 phi is 0, yet the zoom and with it the trail remain.
                const double zoom = 1 - scale * phase;
                const double dx = (u - 0.5) * zoom;
                const double dy = (v - 0.5) * zoom;
                return Sample(input, std::cos(phi) * dx - std::sin(phi) * dy + 0.5,
                              std::sin(phi) * dx + std::cos(phi) * dy + 0.5);
            };
            Rgba sum{};
            for (int i = 1; i <= 6; ++i) {
                const Rgba sample = trail(i + fast);
                for (int k = 0; k < 4; ++k) {
                    sum[k] += sample[k];
                }
            }
            // The seventh tap fades from phase 7 to phase 1 as fast grows. When fast wraps from 1
            // to 0, phases 2 to 7 with 1 become 1 to 6 with 7, the same seven, so the trail does
            // not jump.
            const Rgba newest = MixRgba(trail(7 + fast), trail(1), fast);
            for (int k = 0; k < 4; ++k) {
                sum[k] = (sum[k] + newest[k]) * 0.142857;
            }
            return MixRgba(Texel(input, x, y), sum, 0.7);
        });
        auto effect = MakeEffect("EffectVertigo", fmt::format(R"({{"strength": {}, "speed": {}, "intensity": {}}})",
                                                              c.strength, c.speed, c.intensity));
        const auto stamp = static_cast<int64_t>(std::llround(c.time * 1e6));
        EXPECT_TRUE(PixelsNear(RenderFrame(*effect, input, stamp), expected)) << c.time;
    }
}

TEST(EffectPopArt, TheOutputHoldsTheTilesInThePicturesShape) {
    struct Case {
        int down, across, enlarge, width, height;
    };
    // Each tile keeps the shape of the 8 x 6 picture. With enlargeFrame on, the smaller count
    // divides the picture: 3 down and 2 across make tiles of 4 x 3 and a frame of 8 x 9. With it
    // off the larger count divides: 2 down and 1 across give 4 x 6.
    for (const Case& c : {Case{1, 1, 1, 8, 6}, Case{2, 1, 1, 8, 12}, Case{2, 1, 0, 4, 6}, Case{1, 3, 1, 24, 6},
                          Case{1, 3, 0, 8, 2}, Case{3, 2, 1, 8, 9}, Case{2, 2, 0, 8, 6}}) {
        const std::string json =
            fmt::format(R"({{"tilesDown": {}, "tilesAcross": {}, "enlargeFrame": {}}})", c.down, c.across, c.enlarge);
        const Image output = RenderOneInput("EffectPopArt", json, Pattern(8, 6));
        EXPECT_EQ(output.width, c.width) << json;
        EXPECT_EQ(output.height, c.height) << json;
        // The application is told the same size before the first frame.
        auto format = Conf::MakeFormatCodecVideo(PixFmt::RGBA, Conf::ColorSpace::BT709, {8, 6, 1, 1});
        MakeEffect("EffectPopArt", json)->AdjustOutputFormat(format);
        EXPECT_EQ(format->GetFrameInfo().width, c.width) << json;
        EXPECT_EQ(format->GetFrameInfo().height, c.height) << json;
    }
    // Counts beyond the range, from C++, act as the largest in it.
    Proc::SettingsEffectPopArt crowded;
    crowded.tilesDown = 1000000000;
    crowded.tilesAcross = 1;
    crowded.enlargeFrame = 1;
    const Image output = RenderOneInput("EffectPopArt", crowded, Pattern(8, 6));
    EXPECT_EQ(output.width, 8);
    // One tile across with enlargeFrame on keeps the tiles at 8 x 6, so the height shows how many
    // rows were used.
    EXPECT_EQ(output.height, 6 * Proc::SettingsEffectPopArt::kMaxTiles);
}

Rgba HsvToRgb(double h, double s, double v) {
    Rgba out{0, 0, 0, 1};
    const std::array<double, 3> shifts{1, 2.0 / 3, 1.0 / 3};
    for (int i = 0; i < 3; ++i) {
        // Each ramp is a channel's share at full saturation, with the hue counted in turns: hue 0
        // gives red 1 and green and blue 0. Saturation 0 pulls all three to v.
        const double ramp = std::clamp(std::abs(Fract(h + shifts[i]) * 6 - 3) - 1, 0.0, 1.0);
        out[i] = v * (1 + (ramp - 1) * s);
    }
    return out;
}

TEST(EffectPopArt, EachTileTakesItsHueAndBrightnessBand) {
    // Greys in the middle of the bands, so that the slight blur cannot move a pixel across an edge.
    constexpr double kOffset = 0.1;
    constexpr int kLevels = 4;
    // With offset 0.1 and 4 levels, 0.225, 0.475 and 0.725 are band centres and come out
    // unchanged; 0.05 falls in band -1, whose value of -0.025 takes the dark branch below.
    const std::array<double, 4> greys{0.05, 0.225, 0.475, 0.725};
    const Image input = Shade(6, 4, [&](int x, int y, double, double) {
        const double grey = greys[(x * 3 + y * 2 + x * y) % 4];
        return Rgba{grey, grey, grey, 0.4 + 0.1 * ((x + 2 * y) % 6)};
    });
    for (const bool reverse : {false, true}) {
        const double step = reverse ? -0.3 : 0.3;
        const Image expected = Shade(6, 8, [&](int x, int y, double, double) {
            const Rgba source = Texel(input, x, y % 4);
            const double luma = Luma709(source);
            const int band = y / 4;
            double hue = 0.6 + band * step;
            double value = kOffset + (std::floor((luma - kOffset) * kLevels) + 0.5) / kLevels;
            if (value <= kOffset) {
                hue += 0.2;
                value = kOffset * 1.5;
            }
            Rgba out = HsvToRgb(Fract(hue), 0.7, std::min(1.0, value));
            out[3] = source[3];
            return out;
        });
        const std::string json = fmt::format(
            R"({{"tilesDown": 2, "tilesAcross": 1, "enlargeFrame": 1, "saturation": 0.7, "hue": 0.6, "offset": {},
                 "scale": 0.3, "levels": {}, "reverseHue": {}}})",
            kOffset, kLevels, reverse);
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectPopArt", json, input), expected)) << json;
    }
}

TEST(EffectPopArt, TakesNoFrameBesidesTheBlursOwn) {
    // After an invert of the same size, whose input and output the pool then holds, what the pop
    // art makes beyond them shows as bytes pooled once it is gone: the blur's frame between its
    // passes, and no softened frame.
    constexpr int kWidth = 640;
    constexpr int kHeight = 360;
    const Image input = Pattern(kWidth, kHeight);
    EmptyTexturePool();
    RenderOneInput("EffectInvert", "", input);
    const std::size_t pooled = TexturesInUseAndBytesPooled().second;
    RenderOneInput("EffectPopArt", "", input);
    const std::size_t made = TexturesInUseAndBytesPooled().second - pooled;
    // The limit is one frame of this size at four bytes a pixel, 921600 bytes.
    EXPECT_LE(made, std::size_t{kWidth} * kHeight * 4) << made << " bytes made";
}

}  // namespace
}  // namespace Kelpin::Test
