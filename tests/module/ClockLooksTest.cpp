// The looks that run on a clock of their own: the clock advances by the durations of the frames
// rendered and restarts with a new cache; each formula holds at the clock's value.
#include <fmt/format.h>

#include "LookTestSupport.h"

namespace Kelpin::Test {
namespace {

// The pulse is a product of factors that never fall below 0, so the shift is never negative for a
// non-negative intensity. At 0 seconds every sine is 0 and the pulse is 0.5; cubed and scaled at
// intensity 1 it gives 0.125 * 0.05 = 0.00625 of the width.
double ChromaticShift(double seconds, double intensity) {
    const double pulse = (0.5 * std::sin(6 * seconds) + 0.5) * (0.5 * std::sin(16 * seconds) + 1) *
                         (0.5 * std::sin(19 * seconds) + 1) * (0.5 * std::sin(27 * seconds) + 1);
    return pulse * pulse * pulse * 0.05 * intensity;
}

// Red and blue are read on opposite sides of the pixel, green and alpha at the pixel itself. The
// dimming grows with the shift and leaves alpha alone.
Image ExpectedAberration(const Image& input, double seconds, double intensity) {
    const double shift = ChromaticShift(seconds, intensity);
    return Shade(input.width, input.height, [&](int x, int y, double u, double v) {
        const Rgba source = Texel(input, x, y);
        const double dim = 1 - 0.5 * shift;
        return Rgba{Sample(input, u + shift, v)[0] * dim, source[1] * dim, Sample(input, u - shift, v)[2] * dim,
                    source[3]};
    });
}

TEST(EffectChromaticAberration, TheClockSumsRenderedDurationsAndRestartsOnRelease) {
    const Image input = Pattern(9, 4);
    auto effect = MakeEffect("EffectChromaticAberration", R"({"intensity": 1})");
    // `expectedSeconds` is the clock a frame is drawn at, before its own duration is added:
    // durations of 0.04, 0.1 and 0.25 s put the next three frames at 0.04, 0.14 and 0.39.
    struct Frame {
        int64_t stamp;
        int64_t duration;
        double expectedSeconds;
        bool releaseFirst;
    };
    // Stamps out of order and repeated: only the durations count.
    for (const Frame& frame :
         {Frame{5000000, 40000, 0, false}, Frame{0, 100000, 0.04, false}, Frame{5000000, 250000, 0.14, false},
          Frame{5000000, 40000, 0.39, false}, Frame{9000000, 40000, 0, true}, Frame{0, 40000, 0.04, false}}) {
        // The release comes before the render, so this very frame is drawn at 0 again, and the one
        // after it at 0.04.
        if (frame.releaseFirst) {
            effect->ReleaseResources();
        }
        EXPECT_TRUE(PixelsNear(RenderFrame(*effect, input, frame.stamp, frame.duration),
                               ExpectedAberration(input, frame.expectedSeconds, 1)))
            << "at " << frame.expectedSeconds << " s";
    }
}

TEST(EffectChromaticAberration, RedFringesTheLeftOfABrightBarAndBlueTheRight) {
    // At the clock's start the shift is 0.05 / 8 of the width: 4 pixels at 640. Red is read that
    // far to the right and so moves left, blue the other way.
    constexpr int kLeft = 300;
    constexpr int kRight = 340;
    // A shift of exactly 4 pixels lands on pixel centres, so the bar's edges stay sharp: red
    // covers columns 296 to 335, green 300 to 339 and blue 304 to 343.
    const Image input = Generate(640, 2, [](int x, int) {
        const double level = x >= kLeft && x < kRight ? 1.0 : 0.0;
        return Rgba{level, level, level, 1};
    });
    const Image output = RenderOneInput("EffectChromaticAberration", R"({"intensity": 1})", input);
    const double dim = 1 - 0.5 * ChromaticShift(0, 1);
    struct Probe {
        int x;
        double red, green, blue;
    };
    // Each probe lies 2 pixels from an edge, half way into a 4-pixel fringe: 298 sees red alone,
    // 302 lacks blue, 338 lacks red and 342 sees blue alone.
    for (const Probe& probe : {Probe{kLeft - 2, dim, 0, 0}, Probe{kLeft + 2, dim, dim, 0},
                               Probe{kRight - 2, 0, dim, dim}, Probe{kRight + 2, 0, 0, dim}}) {
        const auto pixel = output.At(probe.x, 1);
        EXPECT_NEAR(pixel[0], probe.red * 255, 1) << probe.x;
        EXPECT_NEAR(pixel[1], probe.green * 255, 1) << probe.x;
        EXPECT_NEAR(pixel[2], probe.blue * 255, 1) << probe.x;
    }
    EXPECT_TRUE(PixelsNear(output, ExpectedAberration(input, 0, 1)));
}

Image ExpectedTelevision(const Image& input, double clockSeconds, double intensity, double stripesWidth) {
    // The clock is rounded to single precision first, as the factors below, up to 110, magnify any
    // difference in it.
    const auto time = static_cast<double>(static_cast<float>(clockSeconds));
    return Shade(input.width, input.height, [&](int x, int y, double u, double v) {
        const Rgba source = Texel(input, x, y);
        std::array<double, 3> color{Sample(input, u + 0.002 * intensity * std::sin(3 * time), v)[0], source[1],
                                    Sample(input, u - 0.003 * intensity * std::sin(5 * time), v)[2]};
        // Up to a width of 1/3 the thickness is at most 0, so `edge` clamps to 1 and the stripes
        // darken nothing. At width 1 `edge` falls from 0.5 in a stripe's middle, where `phase` is
        // 0, to 0 at its border.
        const double thickness = stripesWidth * 1.5 - 0.5;
        const double phase = std::abs(Fract(v * 100 + time * 7) - 0.5);
        const double edge = std::clamp((1 - thickness - phase + 0.5) / 1.0, 0.0, 1.0);
        const double scan = edge * edge * (3 - 2 * edge);
        const double flicker = std::abs(std::sin(110 * time));
        // The product is 1 at the picture's centre and falls towards 0 at its borders. Intensity 0
        // makes the exponent 0 and the vignette 1; the other factors become 1 too, so the source
        // comes back unchanged.
        const double vignette = std::pow(16 * u * (1 - u) * v * (1 - v), 0.55 * intensity);
        const std::array<double, 3> tint{-0.05, 0.05, -0.05};
        Rgba out = source;
        for (int i = 0; i < 3; ++i) {
            // The clamp comes before the tint and matters for bright colours: at intensity 0.8 a
            // level of 1 gives 0.48 + 0.6 = 1.08 and is cut to 1.
            double c = std::clamp(0.6 * intensity * color[i] * color[i] + (1 - 0.5 * intensity) * color[i], 0.0, 1.0);
            c *= 1 + tint[i] * intensity;
            c *= 0.9 + 0.1 * (scan * intensity + (1 - intensity));
            c *= 0.95 + 0.05 * (flicker * intensity + (1 - intensity));
            out[i] = c * vignette;
        }
        return out;
    });
}

TEST(EffectTelevision70s, FollowsItsClockThroughFringesStripesFlickerAndVignette) {
    const Image input = Pattern(7, 10);
    auto effect = MakeEffect("EffectTelevision70s", R"({"intensity": 0.8, "stripesWidth": 0.3})");
    double clock = 0;
    for (const int64_t duration : {300000, 1234567, 40000}) {
        EXPECT_TRUE(PixelsNear(RenderFrame(*effect, input, 0, duration), ExpectedTelevision(input, clock, 0.8, 0.3)))
            << "at " << clock << " s";
        // Added only after the comparison, so the three frames are expected at 0, 0.3 and 1.534567
        // s.
        clock += duration / 1e6;
    }
}

// Rounding down keeps the result in [0, 289) for negative values too: -1 gives 288, where
// `std::fmod` would give -1.
double Mod289(double value) {
    return value - 289 * std::floor(value / 289);
}

// Two-dimensional simplex noise: the point is skewed to find its triangle, and each of the three
// corners adds a hashed gradient that fades with distance.
double SimplexNoise(double px, double py) {
    const double c0 = 0.211324865405187;
    const double c1 = 0.366025403784439;
    const double c2 = -0.577350269189626;  // NOLINT(modernize-use-std-numbers): the shader's constant as it stands
    const double c3 = 0.024390243902439;
    double ix = std::floor(px + (px + py) * c1);
    double iy = std::floor(py + (px + py) * c1);
    const double x0 = px - ix + (ix + iy) * c0;
    const double y0 = py - iy + (ix + iy) * c0;
    // Picks the triangle's middle corner; a tie, as at the origin, takes the step in y.
    const double i1x = x0 > y0 ? 1 : 0;
    const double i1y = x0 > y0 ? 0 : 1;
    const std::array<double, 3> cx{x0, x0 + c0 - i1x, x0 + c2};
    const std::array<double, 3> cy{y0, y0 + c0 - i1y, y0 + c2};
    // Reduced only after the corner offsets are taken from the full values. The hash's argument
    // then stays at or below 577, and its product at or below 11,320,163.
    ix = Mod289(ix);
    iy = Mod289(iy);
    auto permute = [](double value) { return Mod289((value * 34 + 1) * value); };
    const std::array<double, 3> stepX{0, i1x, 1};
    const std::array<double, 3> stepY{0, i1y, 1};
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        const double hash = permute(permute(iy + stepY[k]) + ix + stepX[k]);
        // A corner further away than sqrt(0.5) adds nothing, and the fourth power makes the fade
        // smooth.
        double m = std::max(0.5 - (cx[k] * cx[k] + cy[k] * cy[k]), 0.0);
        m = m * m * m * m;
        const double gx = 2 * Fract(hash * c3) - 1;
        const double h = std::abs(gx) - 0.5;
        const double a0 = gx - std::floor(gx + 0.5);
        // A linear approximation of the inverse square root, which evens out the gradient's
        // length: a squared length of 0.7 gives about 1.195, as 1 / sqrt(0.7) does.
        m *= 1.79284291400159 - 0.85373472095314 * (a0 * a0 + h * h);
        sum += m * (a0 * cx[k] + h * cy[k]);
    }
    return 130 * sum;
}

/// The camera's picture at a clock of `seconds`; the grain's hash is followed only where its
/// argument is small, as it is at a clock of a few microseconds.
Image ExpectedSecurityCam(const Image& input, double seconds, double intensity, double large, double small) {
    const double time = static_cast<float>(seconds) * 2.0;
    return Shade(input.width, input.height, [&](int, int, double u, double v) {
        // The noise depends on the row and the clock but not on the column, so whole rows move
        // together. Large waves count only where their noise exceeds 0.3.
        double noise =
            std::max(0.0, SimplexNoise(time, v * 0.3) - 0.3) * large + (SimplexNoise(time * 10, v * 2.4) - 0.5) * small;
        noise *= intensity;
        // Squaring drops the sign, so rows are read from further left whichever way the noise
        // goes.
        const double xpos = u - noise * noise * 0.25;
        Rgba color = Sample(input, xpos, v);
        // At 1 microsecond `time` is 2e-6 and the value before `Fract` runs from 0 to about 8 down
        // the picture, so rows differ in grain.
        const double grain = Fract(std::sin(v * time * 12.9898 + v * time * 78.233) * 43758.5453);
        for (int i = 0; i < 3; ++i) {
            color[i] += (grain * intensity - color[i]) * noise * 0.3;
        }
        const double fringe = 1 - 0.75 * intensity;
        const double red = color[0];
        // Green and blue are rebuilt from fresh samples and pulled towards red, so the grain
        // reaches them only through red. At intensity 0.9 they keep 0.325 of their difference from
        // it.
        color[1] = red + (Sample(input, xpos + noise * 0.05, v)[1] - red) * fringe;
        color[2] = red + (Sample(input, xpos - noise * 0.05, v)[2] - red) * fringe;
        return color;
    });
}

TEST(EffectGlitchSecurityCam, FirstFrameWavesFollowTheNoiseAtClockZero) {
    const Image input = Pattern(8, 12);
    const double intensity = 0.9;
    const double large = 1.5;
    const double small = 0.4;
    // At clock 0 the grain is rand(0, 0) = 0.
    const Image expected = ExpectedSecurityCam(input, 0, intensity, large, small);
    auto effect = MakeEffect("EffectGlitchSecurityCam", fmt::format(R"({{"intensity": {}, "largeWavesStrength": {},
                                                                      "smallWavesStrength": {}}})",
                                                                    intensity, large, small));
    const Image first = RenderFrame(*effect, input, 7000000);
    EXPECT_TRUE(PixelsNear(first, expected));
    // Same input and stamp, so only the clock, advanced by the first frame's duration, can change
    // the picture.
    EXPECT_NE(RenderFrame(*effect, input, 7000000).rgba, first.rgba) << "the clock did not move";
    effect->ReleaseResources();
    EXPECT_TRUE(PixelsNear(RenderFrame(*effect, input, 9000000), expected));

    // A frame of one microsecond: the next is drawn at that clock, with a grain of its own.
    effect->ReleaseResources();
    EXPECT_TRUE(PixelsNear(RenderFrame(*effect, input, 0, 1), expected));
    EXPECT_TRUE(
        PixelsNear(RenderFrame(*effect, input, 0, 1), ExpectedSecurityCam(input, 1e-6, intensity, large, small)));
}

}  // namespace
}  // namespace Kelpin::Test
