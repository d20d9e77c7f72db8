// Light leaks, lens flare and neon lamp against their formulas worked out on the CPU; the looks
// that give back their input at intensity 0.
#include <fmt/format.h>

#include "LookTestSupport.h"
#include "RealSizePictures.h"
#include "settings/looks/OverlaySettings.h"

namespace Kelpin::Test {
namespace {

using Vec3 = std::array<double, 3>;

/// The frame's light mixed with the input by the intensity, as the blend back leaves it.
Rgba BlendBack(const Rgba& light, const Rgba& source, double intensity) {
    Rgba out{};
    for (int c = 0; c < 4; ++c) {
        // The light is clamped before the mix. With light 1.4, source 0.2 and intensity 0.5 the
        // result is 0.6; clamped only afterwards it would be 0.8. At intensity 0 the source comes
        // back as it was.
        out[c] = std::clamp(light[c], 0.0, 1.0) * intensity + source[c] * (1 - intensity);
    }
    return out;
}

// One preset: `color` picks the order in which the waves go to the channels, `shape` the case in
// LeakMix. The vectors hold one number for each of red, green and blue.
struct LeakRow {
    int color, shape;
    Vec3 phase, factor1, factor2, shift;
};

// Rounded to single precision first and then widened, so the model starts from the same value as
// arithmetic in float does.
constexpr double kQ = static_cast<double>(1.58F);

// The index is the preset. Neighbouring rows can share their waves and differ in shape alone, as 0
// and 1 or 6 and 7 do, so a mistaken shape is what tells them apart.
const std::array<LeakRow, 16> kLeakRows{{
    {0, 2, {0, 0, 0}, {5, 2, 4}, {4, 5, 6}, {0, 0, 0}},
    {0, 3, {0, 0, 0}, {5, 2, 4}, {4, 5, 6}, {0, 0, 0}},
    {0, 1, {kQ, 0, 0}, {4, 3, 6}, {5, 3, 6}, {0, 0, 0}},
    {0, 5, {kQ, 0, 0}, {4, 3, 6}, {5, 3, 6}, {0, 0, 0}},
    {0, 9, {0, kQ, 0}, {6, 3, 5}, {6, 3, 4}, {kQ, kQ, kQ}},
    {0, 6, {0, 0, kQ}, {4, 3, 5}, {6, 4, 7}, {kQ, 0, kQ}},
    {0, 0, {0, kQ, kQ}, {5, 3, 4}, {7, 3, 5}, {0, kQ, 0}},
    {0, 7, {0, kQ, kQ}, {5, 3, 4}, {7, 3, 5}, {0, kQ, 0}},
    {0, 0, {kQ, 0, 0}, {6, 3, 4}, {5, 3, 6}, {kQ, 0, 0}},
    {0, 8, {kQ, 0, 0}, {6, 3, 4}, {5, 3, 6}, {kQ, 0, 0}},
    {1, 0, {kQ, kQ, kQ}, {4, 3, 5}, {4, 3, 6}, {0, kQ, 0}},
    {1, 6, {kQ, kQ, kQ}, {4, 3, 5}, {4, 3, 6}, {0, kQ, 0}},
    {1, 3, {0, 0, 0}, {5, 2, 4}, {4, 5, 6}, {0, 0, 0}},
    {1, 4, {kQ, 0, 0}, {4, 3, 6}, {5, 3, 6}, {0, 0, 0}},
    {1, 5, {kQ, 0, 0}, {4, 3, 6}, {5, 3, 6}, {0, 0, 0}},
    {1, 9, {kQ, 0, 0}, {4, 3, 6}, {5, 3, 6}, {0, 0, 0}},
}};

// The share of the leak at a point. It is 0 on the unlit side of the shape's curve and grows from
// the curve into the lit side, up to 0.6; other shapes, 0 among them, take a flat 0.2.
double LeakMix(int shape, double x, double y) {
    // On the unlit side the limit is 0, which makes the minimum 0 whatever the distance. For shape
    // 3 the point (0.2, 0.5) gives 0.3, and (0.2, 0.95) is cut from 0.75 to 0.6.
    const auto side = [](bool lit, double distance) { return std::min(distance, lit ? 0.6 : 0.0); };
    // Distances run straight along one axis and not at right angles to the curve. Shapes 3 and 4,
    // 5 and 6, 7 and 8 are the two sides of the same line.
    switch (shape) {
        case 1:
            return side(y < x * x, std::abs(y - x * x));
        case 2:
            return side(y > 1 - x * x, std::abs(y - (1 - x * x)));
        case 3:
            return side(y > x, std::abs(y - x));
        case 4:
            return side(y < x, std::abs(y - x));
        case 5:
            return side(y > 1 - x, std::abs(y - (1 - x)));
        case 6:
            return side(y < 1 - x, std::abs(y - (1 - x)));
        case 7:
            return side(x < 0.5, std::abs(x - 0.5));
        case 8:
            return side(x > 0.5, std::abs(x - 0.5));
        case 9:
            return side(y > 0.5, std::abs(y - 0.5));
        default:
            return 0.2;
    }
}

Image ExpectedLeaks(const Image& input, int preset, double time, double intensity) {
    // `at` throws for a preset outside 0 to 15, so a caller testing such a preset has to pass the
    // row it expects instead.
    const LeakRow& row = kLeakRows.at(preset);
    // The time is in seconds. At 0 s this is 1, at 3.7 s about 0.009 and at 11.2 s about 1.64, so
    // the two times the test uses sit near the zero and the peak of sin(t).
    const double t = static_cast<float>(std::cos(time * 0.5) + time / 13.0);
    const Vec3 mul1{1 / 232.0, 1 / 211.0, 1 / 311.0};
    const Vec3 mul2{1 / 212.0, 1 / 234.0, 1 / 321.0};
    return Shade(input.width, input.height, [&](int px, int py, double x, double y) {
        Vec3 waves{};
        for (int c = 0; c < 3; ++c) {
            const double phaseShift1 = std::cos(row.phase[c] + t) * row.factor1[c];
            const double factor2 = row.factor2[c] * std::sin(t);
            // The sum of the two waves lies between -2 and 2, so a wave runs from -0.5 to 1.5.
            // Nothing is clamped here; BlendBack does that after the mix with the source.
            waves[c] = 0.5 + 0.5 * (std::cos(x * phaseShift1 * std::cos(y * t * mul1[c]) + row.shift[c]) +
                                    std::sin(y * factor2 * std::cos(x * t * mul2[c])));
        }
        const double brightest = *std::max_element(waves.begin(), waves.end());
        const double darkest = *std::min_element(waves.begin(), waves.end());
        // Red gets the brightest wave either way. With colour 0 green gets the darkest and blue
        // keeps its own, with colour 1 blue gets the darkest and green keeps its own.
        const Vec3 leaks = row.color == 0 ? Vec3{brightest, darkest, waves[2]} : Vec3{brightest, waves[1], darkest};
        const double mixDeg = LeakMix(row.shape, x, y);
        const Rgba source = Texel(input, px, py);
        Rgba light = source;
        for (int c = 0; c < 3; ++c) {
            // A leak can only brighten. A source of 0.5 with a leak of 0.2 at a share of 0.6 would
            // fall to 0.32, and stays at 0.5. The alpha is left out of the loop and remains the
            // source's.
            light[c] = std::max(source[c] + (leaks[c] - source[c]) * mixDeg, source[c]);
        }
        return BlendBack(light, source, intensity);
    });
}

TEST(EffectLightLeaks, EveryPresetFollowsItsWavesAndShapeAndTheyDiffer) {
    const Image input = Pattern(9, 6);
    // One instance goes through all presets, so each change of settings has to take hold in an
    // effect that has already drawn.
    auto effect = MakeEffect("EffectLightLeaks");
    std::vector<Image> rendered;
    for (int preset = 0; preset < 16; ++preset) {
        // A time where every preset's light reaches into the frame.
        for (const double time : {3.7, 11.2}) {
            effect->SetSettings(
                Core::Property::FromJsonText(fmt::format(R"({{"preset": {}, "intensity": 0.8}})", preset)));
            // Frame times are in microseconds, while the model takes seconds.
            const Image actual = RenderFrame(*effect, input, static_cast<int64_t>(time * 1e6));
            EXPECT_TRUE(PixelsNear(actual, ExpectedLeaks(input, preset, time, 0.8)))
                << "preset " << preset << " at " << time << " s";
            // Only the frames at 11.2 s are kept, so that presets are compared at the same moment:
            // 16 frames, 120 pairs. Without this, two presets sharing a row by mistake in both
            // table and effect would pass.
            if (time > 10) {
                for (std::size_t other = 0; other < rendered.size(); ++other) {
                    EXPECT_NE(rendered[other].rgba, actual.rgba) << "presets " << other << " and " << preset;
                }
                rendered.push_back(actual);
            }
        }
    }
}

TEST(EffectLightLeaks, PresetsBeyondTheTableActAsTheFirst) {
    const Image input = Pattern(7, 5);
    Proc::SettingsEffectLightLeaks settings;
    // The table ends at 15. The expected picture is that of row 0 at time 0.
    settings.preset = 40;
    settings.intensity = 1;
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectLightLeaks", settings, input), ExpectedLeaks(input, 0, 0, 1)));
}

TEST(Looks, AtIntensityZeroGiveTheirInputAlphaIncluded) {
    const Image input = Pattern(11, 7);
    for (const char* const classAndJson : {
             R"(EffectLightLeaks {"preset": 3, "intensity": 0})",
             R"(EffectLightLeaks {"preset": 12, "intensity": 0})",
             R"(EffectLensFlare {"preset": "largeGhostsTopRight", "intensity": 0})",
             R"(EffectLensFlare {"preset": "sunTopLeft", "intensity": 0})",
             R"(EffectVignetteFilter {"shape": "sides", "color": "#4080c0ff", "intensity": 0})",
             R"(EffectStripes {"stripeCount": 3, "depth": 0.2, "intensity": 0})",
             R"(EffectVertigo {"strength": 1, "speed": 0.8, "intensity": 0})",
             R"(EffectGlitchSecurityCam {"intensity": 0})",
             R"(EffectTelevision70s {"stripesWidth": 0.7, "intensity": 0})",
             R"(EffectChromaticAberration {"intensity": 0})",
         }) {
        const std::string text = classAndJson;
        // The class name ends at the first space; the later ones belong to the JSON.
        const std::size_t space = text.find(' ');
        auto effect = MakeEffect(text.substr(0, space), text.substr(space + 1));
        // A second frame: the clocks and the light have moved on from zero.
        RenderFrame(*effect, input, 2700000, 1300000);
        EXPECT_TRUE(PixelsNear(RenderFrame(*effect, input, 4000000), input)) << text;
    }
}

// The ghost chain as the shader computes it, stored in 8 bits.
Image GhostChain(int width, int height, int chainIndex) {
    // The light's place across the frame from 0 to 1, and one exponent for each ghost, which sets
    // its size.
    struct Chain {
        double lightX;
        std::array<double, 7> exponents;
    };
    // The order is what ExpectedChain's callers index by: small and large with the light at 0.338,
    // then small and large at 0.662, its mirror place. The two large chains are no exact mirror
    // images: the sixth exponent is 1.7 in one and 1.6 in the other.
    const std::array<Chain, 4> chains{{{0.338, {1.5, 1.1, 1.2, 1.3, 1.3, 1.5, 1.7}},
                                       {0.338, {1.7, 1.1, 1.2, 1.3, 1.5, 1.7, 1.9}},
                                       {0.662, {1.5, 1.1, 1.2, 1.3, 1.3, 1.5, 1.7}},
                                       {0.662, {1.7, 1.1, 1.2, 1.3, 1.5, 1.6, 1.9}}}};
    // Places of the ghosts on the line through the light and the centre, slightly apart for each
    // channel, which gives the discs their coloured rims. Negative shifts lie on the light's side,
    // positive ones beyond the centre.
    const std::array<Vec3, 7> shifts{{{-0.9, -0.9125, -0.925},
                                      {-0.6, -0.6125, -0.625},
                                      {-0.5, -0.53125, -0.5325},
                                      {-0.4, -0.425, -0.45},
                                      {-0.1, -0.125, -0.15},
                                      {0.3, 0.325, 0.35},
                                      {0.9, 0.925, 0.95}}};
    const std::array<Vec3, 7> brightness{
        {{12, 11, 14}, {14, 13, 11}, {14, 13, 11}, {14, 13, 11}, {14, 13, 11}, {11, 13, 14}, {13, 13, 11}}};
    const Chain& chain = chains.at(chainIndex);
    const double aspect = static_cast<double>(width) / height;
    const double lightX = (chain.lightX - 0.5) * aspect;
    // The light sits on a circle of radius 0.25 about the centre. An offset of 0.162 across gives
    // sqrt(0.0625 - 0.026244), about 0.19, towards v = 0. Offsets beyond 0.25 would ask for the
    // root of a negative number.
    const double lightY = 0.5 - std::sqrt(0.0625 - (chain.lightX - 0.5) * (chain.lightX - 0.5)) - 0.5;
    return Shade(width, height, [&](int, int, double u, double v) {
        const double x = (u - 0.5) * aspect;
        const double y = v - 0.5;
        // Half size at the centre and growing outwards, so the discs are drawn out of round away
        // from the middle.
        const double warp = (std::hypot(x, y) + 1) / 2;
        Rgba light{0, 0, 0, 0};
        for (int ghost = 0; ghost < 7; ++ghost) {
            for (int c = 0; c < 3; ++c) {
                const double distance =
                    std::hypot(x * warp + shifts[ghost][c] * lightX, y * warp + shifts[ghost][c] * lightY);
                // Each ghost is a disc that ends where distance to the exponent reaches 0.01: a
                // radius of about 0.015 for 1.1 and 0.089 for 1.9, in warped units. The maximum
                // keeps the surroundings at 0 instead of darkening them.
                light[c] += std::max(0.01 - std::pow(distance, chain.exponents[ghost]), 0.0) * brightness[ghost][c];
            }
        }
        return light;
    });
}

Image ExpectedChain(const Image& input, int chainIndex, double intensity) {
    const Image chain = GhostChain(input.width, input.height, chainIndex);
    return Shade(input.width, input.height, [&](int x, int y, double, double) {
        const Rgba source = Texel(input, x, y);
        // Read from the stored picture, already rounded and limited to 8 bits, and only then
        // added. Adding the exact light instead would round once where the effect rounds twice.
        const Rgba ghost = Texel(chain, x, y);
        Rgba lit = source;
        for (int c = 0; c < 3; ++c) {
            lit[c] = source[c] + ghost[c];
        }
        return BlendBack(lit, source, intensity);
    });
}

TEST(EffectLensFlare, GhostChainsAddOverThePictureAndKeepItsAlpha) {
    // Wide enough that the discs cover several pixels; at time 0 the chain is not turned.
    const Image input = Pattern(48, 27);
    struct Case {
        const char* preset;
        int chain;
    };
    for (const Case& c : {Case{"ghostsTopLeft", 0}, Case{"largeGhostsTopLeft", 1}, Case{"ghostsTopRight", 2},
                          Case{"largeGhostsTopRight", 3}}) {
        const Image expected = ExpectedChain(input, c.chain, 0.9);
        // At intensity 0 the model gives the input. Had the discs slipped between the pixels, the
        // comparison below would pass without any ghost being drawn.
        ASSERT_NE(expected.rgba, ExpectedChain(input, c.chain, 0).rgba) << "the chain shows in the frame";
        const auto json = fmt::format(R"({{"preset": "{}", "intensity": 0.9}})", c.preset);
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectLensFlare", json, input), expected)) << c.preset;
    }
    Proc::SettingsEffectLensFlare beyond;
    // A value outside the presets named above, for which the first chain is expected.
    beyond.preset = static_cast<Proc::LensFlarePreset>(9);
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectLensFlare", beyond, input), ExpectedChain(input, 0, 1)));
}

TEST(EffectLensFlare, ARunningChainFollowsANewPresetAndSize) {
    auto effect = MakeEffect("EffectLensFlare", R"({"preset": "largeGhostsTopLeft", "intensity": 1})");
    // The same effect draws three times. The chain it drew first must not be reused once the
    // preset changes, nor once the size does; 20 by 36 also takes the aspect from above 1 to below
    // it.
    const Image wide = Pattern(48, 27);
    EXPECT_TRUE(PixelsNear(RenderFrame(*effect, wide), ExpectedChain(wide, 1, 1)));
    effect->SetSettings(Core::Property::FromJsonText(R"({"preset": "largeGhostsTopRight"})"));
    EXPECT_TRUE(PixelsNear(RenderFrame(*effect, wide), ExpectedChain(wide, 3, 1)));
    const Image tall = Pattern(20, 36, 2);
    EXPECT_TRUE(PixelsNear(RenderFrame(*effect, tall), ExpectedChain(tall, 3, 1)));
}

TEST(EffectLensFlare, TheChainTurnsWithTimeAboutTheCentre) {
    // In a square frame a turn in clip space is a plain rotation, with no stretch from the aspect
    // to account for.
    const Image input = Pattern(40, 40);
    const double time = M_PI;  // sin(time / 2) = 1: the largest turn
    // A quarter of 30 degrees, which is 7.5 degrees.
    const double angle = 0.25 * M_PI / 6;
    const Image chain = GhostChain(40, 40, 2);
    auto effect = MakeEffect("EffectLensFlare", R"({"preset": "ghostsTopRight", "intensity": 1})");
    const Image actual = RenderFrame(*effect, input, static_cast<int64_t>(time * 1e6));
    const Image expected = Shade(40, 40, [&](int x, int y, double u, double v) {
        // The quad is turned in clip space; undo the turn to find where the chain is read.
        const double cx = 2 * u - 1;
        const double cy = 2 * v - 1;
        const double qx = std::cos(angle) * cx + std::sin(angle) * cy;
        const double qy = -std::sin(angle) * cx + std::cos(angle) * cy;
        const Rgba source = Texel(input, x, y);
        // Points that fall off the turned quad get no ghost, so the corners show the bare source.
        if (std::abs(qx) > 1 || std::abs(qy) > 1) {
            return source;
        }
        // From -1..1 back to 0..1. After the turn the places no longer hit texel centres, hence a
        // sample instead of the direct read in ExpectedChain.
        const Rgba ghost = Sample(chain, (qx + 1) / 2, (qy + 1) / 2);
        return Rgba{source[0] + ghost[0], source[1] + ghost[1], source[2] + ghost[2], source[3]};
    });
    EXPECT_TRUE(PixelsNear(actual, expected));
    // Guards the test itself: a turn too small to change a pixel would make the check above say
    // nothing about it.
    EXPECT_FALSE(PixelsNear(actual, ExpectedChain(input, 2, 1), 0)) << "the chain is turned";
}

// The sun's glare; the hashes are taken in single precision, as the shader takes them.
Image ExpectedSun(const Image& input, bool left, double time, double intensity) {
    const double aspect = static_cast<double>(input.width) / input.height;
    // Swings by 0.05 about a quarter or three quarters of the width.
    const double sunX = std::sin(time * 0.5) * 0.05 + (left ? 0.25 : 0.75);
    // Keeps the sun on a circle about the centre. The offset across stays within 0.3, whose square
    // 0.09 is under the constant, so the root is always real. At time 0 on the left the height is
    // about 0.25.
    const double sunY = 0.5 - std::sqrt(0.12503296000000003 - (sunX - 0.5) * (sunX - 0.5));
    const double px = (static_cast<float>(sunX) - 0.5) * aspect;
    const double py = static_cast<float>(sunY) - 0.5;
    // Keeps the fraction of a large multiple of the cosine. The factor stretches a float rounding
    // step of about 6e-8 to about 0.003, so cosines taken in double would give visibly different
    // flares.
    const auto hash = [](double n) {
        const float value = std::cos(static_cast<float>(n)) * 43758.5453F;
        return static_cast<double>(std::abs(value - std::floor(value)));
    };
    const double sunSize = 0.004;
    const Vec3 sunColor{1.9, 1.9, 2.4};
    return Shade(input.width, input.height, [&](int x, int y, double u, double v) {
        const double ux = (u - 0.5) * aspect;
        const double uy = v - 0.5;
        const double length = std::hypot(ux, uy);
        Vec3 light;
        // The glare falls off as one over the distance to the sun: 0.0104 / 0.1 = 0.104 at a
        // distance of 0.1, equal in all channels until the tint below.
        light.fill((0.01 + sunSize * 0.1) / std::hypot(ux - px, uy - py));
        const double gain = std::min(length * length * 0.5 + 0.5, 1.0);
        // Ten flares whose place, spread and strength depend on their index alone. They hold still
        // relative to each other, and time moves them only through the sun's position.
        for (int i = 0; i < 10; ++i) {
            const double place = hash(1.5 * i);
            const double spread = hash(2.1 * i);
            const double strength = (hash(3.3 * i) * 3) * 0.65;
            const double size = place * place * 9.5 * sunSize + 0.05;
            // Flares with a place near 0 are scaled by a fixed 1.5, those near 1 by the distance
            // from the centre, which bends them.
            const double scale = 1.5 + (length - 1.5) * place * place;
            for (int c = 0; c < 3; ++c) {
                // Runs from the sun at 0 through the centre at 0.5 to the opposite side at 1.
                // Green and blue are pushed on by one and two tenths of the cubed spread, which
                // splits the colours.
                const double along = place + c * 0.1 * spread * spread * spread;
                const double ex = ux * scale - px + 2 * px * along;
                const double ey = uy * scale - py + 2 * py * along;
                // The maximum comes before the power because a negative base with the exponent
                // 0.45 would give NaN outside the disc.
                light[c] +=
                    std::pow(std::max(0.0, size - std::hypot(ex, ey)), 0.45) / size * 2.4 * sunSize * strength * gain;
            }
        }
        const Rgba source = Texel(input, x, y);
        Rgba lit = source;
        double brightest = 0;
        for (int c = 0; c < 3; ++c) {
            light[c] *= sunColor[c];
            // Taken after the tint, so the threshold below looks at the light as it is added.
            brightest = std::max(brightest, light[c]);
        }
        for (int c = 0; c < 3; ++c) {
            // Where there is light the picture is dimmed to 0.8 first, which comes to 0.8 * source
            // + 1.2 * light: 0.52 for a source of 0.5 and a light of 0.1. Below the threshold it
            // is not dimmed.
            lit[c] = (brightest > 0.01 ? light[c] + (source[c] - light[c]) * 0.8 : source[c]) + light[c];
        }
        return BlendBack(lit, source, intensity);
    });
}

TEST(EffectLensFlare, TheSunSwingsOnItsArcAndKeepsTheAlpha) {
    const Image input = Pattern(32, 18);
    struct Case {
        const char* preset;
        bool left;
        double time;
    };
    // At 0 s the sun is at the middle of its swing, at 2.5 s close to one end, about 0.797 across,
    // and at 9 s close to the other, about 0.201.
    for (const Case& c : {Case{"sunTopLeft", true, 0}, Case{"sunTopRight", false, 2.5}, Case{"sunTopLeft", true, 9}}) {
        auto effect = MakeEffect("EffectLensFlare", fmt::format(R"({{"preset": "{}", "intensity": 0.7}})", c.preset));
        EXPECT_TRUE(PixelsNear(RenderFrame(*effect, input, static_cast<int64_t>(c.time * 1e6)),
                               ExpectedSun(input, c.left, c.time, 0.7), 2))
            << c.preset << " at " << c.time << " s";
    }
}

// The neon lamp's three blur chains, in linear light and single-precision weights.
struct FloatPicture {
    int width, height;
    std::vector<Vec3> rgb;
    // Places beyond the picture read its nearest edge pixel. The blur relies on this at the
    // borders, so no weight is dropped there.
    const Vec3& At(int x, int y) const {
        const int index = std::clamp(y, 0, height - 1) * width + std::clamp(x, 0, width - 1);
        return rgb[static_cast<std::size_t>(index)];
    }
};

FloatPicture Blur(const FloatPicture& source, double sigma, int taps, int rounds) {
    std::vector<double> weights;
    weights.reserve(static_cast<std::size_t>(taps));
    for (int i = 0; i < taps; ++i) {
        // Half of a symmetric kernel, centre first. The weights are not scaled to a sum of 1: 32
        // taps at sigma 10 stop near three sigma, and the light beyond that is lost in every pass,
        // so scaling them would brighten the model.
        weights.push_back(static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)) / (sigma * std::sqrt(2 * M_PI))));
    }
    FloatPicture picture = source;
    // Each round is one pass across and one down. With 0 rounds the source comes back unblurred.
    for (int round = 0; round < 2 * rounds; ++round) {
        const bool across = round % 2 == 0;
        // A pass writes to a copy and reads the picture before it; writing in place would feed
        // blurred pixels into their neighbours.
        FloatPicture next = picture;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                Vec3 sum{};
                // The window is 2 * taps - 1 pixels wide, 9 for 5 taps, with the centre counted
                // once.
                for (int i = 1 - taps; i < taps; ++i) {
                    const Vec3& texel = across ? picture.At(x + i, y) : picture.At(x, y + i);
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += texel[c] * weights[std::abs(i)];
                    }
                }
                const int index = y * picture.width + x;
                next.rgb[static_cast<std::size_t>(index)] = sum;
            }
        }
        picture = next;
    }
    return picture;
}

Image ExpectedNeon(const Image& input, double intensity, const std::optional<Vec3>& color) {
    FloatPicture linear{input.width, input.height, {}};
    for (int y = 0; y < input.height; ++y) {
        for (int x = 0; x < input.width; ++x) {
            const Rgba texel = Texel(input, x, y);
            Vec3 rgb{texel[0], texel[1], texel[2]};
            // A new colour replaces that of visible pixels only. Transparent ones keep their own,
            // and still feed the glow with it, since the blur does not look at alpha.
            if (color && texel[3] > 1e-6) {
                rgb = *color;
            }
            for (double& channel : rgb) {
                channel = std::pow(channel, 2.2);
            }
            linear.rgb.push_back(rgb);
        }
    }
    // The rounds are cut down to whole numbers: intensity 0.25 gives 1, 2 and 6. At intensity 0
    // nothing is blurred, yet each chain still adds the picture itself once.
    const FloatPicture narrow = Blur(linear, 1.0, 5, static_cast<int>(intensity * 5));
    const FloatPicture medium = Blur(linear, 2.5, 10, static_cast<int>(intensity * 10));
    const FloatPicture wide = Blur(linear, 10.0, 32, static_cast<int>(intensity * 25));
    return Shade(input.width, input.height, [&](int x, int y, double, double) {
        const Rgba source = Texel(input, x, y);
        // At full intensity visible pixels get 2 * 10 = 20 times the glow and transparent ones 10
        // times. Below 0.1 both factors rest at 1.
        const double gain = (source[3] > 1e-6 ? std::max(1.0, 2 * intensity) : 1.0) * std::max(1.0, 10 * intensity);
        Rgba out{};
        for (int c = 0; c < 3; ++c) {
            const double glow = (narrow.At(x, y)[c] + medium.At(x, y)[c] + wide.At(x, y)[c]) * gain;
            // The exponential keeps the sum below 1 however strong the glow. The glow is linear,
            // while the source is added as it was stored, without the power of 2.2.
            out[c] = std::pow(1 - std::exp(-(source[c] + glow)), 1 / 2.2);
        }
        // The new alpha follows the brightness of the result and not the source's alpha, so the
        // glow shows on a transparent ground. At intensity 1 it is a square root: a grey of 0.25
        // gets an alpha of 0.5.
        out[3] = std::pow((2 * out[0] + out[1] + 3 * out[2]) / 6, 1 - 0.5 * intensity);
        return out;
    });
}

/// A shape on a transparent ground, as titles and logos come.
Image Logo(int width, int height) {
    Image logo = Pattern(width, height, 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Clears only the alpha and leaves the colour beneath, so the glow fed by transparent
            // pixels is tested too. At 11 by 8 that is the first 3 columns and 2 rows.
            if (x < width / 3 || y < height / 4) {
                logo.rgba[static_cast<std::size_t>(y * width + x) * 4 + 3] = 0;
            }
        }
    }
    return logo;
}

TEST(EffectNeonLamp, GlowsByItsChainsInOwnOrNewColours) {
    const Image logo = Logo(11, 8);
    struct Case {
        double intensity = 0;
        const char* color = nullptr;
        std::optional<Vec3> newColor;
    };
    // Opaque black stands for the picture's own colours, hence no new colour in the model. Black
    // with another alpha, as in the last case, is a real colour and paints the logo black.
    for (const Case& c :
         {Case{0, "#000000", std::nullopt}, Case{0.25, "#000000", std::nullopt}, Case{1, "#000000", std::nullopt},
          Case{0.45, "#20c0ff", Vec3{0x20 / 255.0, 0xc0 / 255.0, 1}}, Case{0.3, "#00000080", Vec3{0, 0, 0}}}) {
        const auto json = fmt::format(R"({{"intensity": {}, "color": "{}"}})", c.intensity, c.color);
        EXPECT_TRUE(
            PixelsNear(RenderOneInput("EffectNeonLamp", json, logo), ExpectedNeon(logo, c.intensity, c.newColor)))
            << json;
    }
}

TEST(EffectNeonLamp, IntensitiesBeyondTheRangeAreClampedAndTheBuffersFollowTheSize) {
    const Image logo = Logo(9, 7);
    Proc::SettingsEffectNeonLamp settings;
    // 40 must act as 1 and -3 as 0.
    settings.intensity = 40;
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectNeonLamp", settings, logo), ExpectedNeon(logo, 1, std::nullopt)));
    settings.intensity = -3;
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectNeonLamp", settings, logo), ExpectedNeon(logo, 0, std::nullopt)));

    auto effect = MakeEffect("EffectNeonLamp", R"({"intensity": 0.4})");
    EXPECT_TRUE(PixelsNear(RenderFrame(*effect, logo), ExpectedNeon(logo, 0.4, std::nullopt)));
    // The second frame is larger than the first in both directions, so buffers kept at the old
    // size would show.
    const Image larger = Logo(16, 12);
    EXPECT_TRUE(PixelsNear(RenderFrame(*effect, larger), ExpectedNeon(larger, 0.4, std::nullopt)));
}

// At the sizes users meet the chains reach hundreds of pixels, and near the frame's edges the
// clamp of every pass bends them; the glow is then amplified up to twenty times and passes through
// a gamma that is steep near black, where a small fault shows most. The chains are separable: along
// each axis, `rounds` clamped passes of a table form one linear map of the line, worked out here
// row by row in double precision, so that the model is exact at the pixels it is asked about.
struct NeonChain {
    // `taps` counts the centre and one side, as in Blur. The intensity times the last field, cut
    // to a whole number, gives the rounds.
    double sigma;
    int taps;
    double roundsPerIntensity;
};
// The same three chains as in ExpectedNeon's calls to Blur; a change to one has to be made in the
// other.
constexpr std::array<NeonChain, 3> kNeonChains{{{1.0, 5, 5}, {2.5, 10, 10}, {10.0, 32, 25}}};

/// What pixel `at` of a line of `side` pixels takes from each pixel of the line after `rounds`
/// passes of `weights` (centre first), each pass reading the line's end pixel beyond its ends.
std::vector<double> ChainRow(int side, int at, const std::vector<double>& weights, int rounds) {
    const int reach = static_cast<int>(weights.size()) - 1;
    std::vector<double> row(static_cast<std::size_t>(side));
    std::vector<double> next(row.size());
    // Starts with all the weight on the pixel asked about and works back to the pixels it was read
    // from. All passes are alike, so their reversed order changes nothing.
    row[static_cast<std::size_t>(at)] = 1;
    int low = at;
    int high = at;
    for (int round = 0; round < rounds; ++round) {
        const int nextLow = std::max(low - reach, 0);
        const int nextHigh = std::min(high + reach, side - 1);
        // `next` still holds the row of two rounds ago. The reached span never shrinks, so
        // clearing the new span removes all of that.
        std::fill(next.begin() + nextLow, next.begin() + nextHigh + 1, 0.0);
        for (int j = low; j <= high; ++j) {
            const double share = row[static_cast<std::size_t>(j)];
            for (int k = -reach; k <= reach; ++k) {
                // Shares that would fall outside pile up on the end pixel. At pixel 0 with weights
                // 0.5 and 0.25, one round leaves 0.75 on pixel 0 and 0.25 on pixel 1.
                next[static_cast<std::size_t>(std::clamp(j + k, 0, side - 1))] +=
                    share * weights[static_cast<std::size_t>(std::abs(k))];
            }
        }
        std::swap(row, next);
        low = nextLow;
        high = nextHigh;
    }
    return row;
}

std::vector<double> NeonWeights(const NeonChain& chain) {
    std::vector<double> weights;
    for (int i = 0; i < chain.taps; ++i) {
        // Rounded to float as in Blur. A rounding difference would be repeated in each round and
        // then amplified by the gain.
        weights.push_back(static_cast<float>(std::exp(-(i * i) / (2 * chain.sigma * chain.sigma)) /
                                             (chain.sigma * std::sqrt(2 * M_PI))));
    }
    return weights;
}

/// Both ends and a spread, as for the blurs, and the band along each edge that the chains reach.
std::vector<int> NeonProbes(int side) {
    std::vector<int> probes = Probes(side);
    for (const int distance : {9, 21, 32, 46, 64, 91, 190, 380, 600, 776}) {
        // On a side shorter than the distance the probe falls back to the last or the first pixel.
        probes.push_back(std::min(distance, side - 1));
        probes.push_back(std::max(side - 1 - distance, 0));
    }
    std::sort(probes.begin(), probes.end());
    // `unique` drops only equal neighbours, so it needs the sorting before it. A repeated probe
    // would cost a full ChainRow for nothing.
    probes.erase(std::unique(probes.begin(), probes.end()), probes.end());
    return probes;
}

/// `rendered` with the lamp's own colours worked out at every crossing of `columns` and `rows`.
Image NeonAt(const Image& input, const Image& rendered, double intensity, const std::vector<int>& columns,
             const std::vector<int>& rows) {
    // Pixels have only 256 levels, so a table replaces a power for each channel of millions of
    // pixels.
    std::array<double, 256> linear{};
    for (int level = 0; level < 256; ++level) {
        linear[static_cast<std::size_t>(level)] = std::pow(level / 255.0, 2.2);
    }
    const auto width = static_cast<std::size_t>(input.width);
    // Starts as a copy of the rendered picture, so outside the crossings the two are equal by
    // construction and only the probed pixels can fail.
    Image expected = rendered;
    std::vector<std::vector<Vec3>> glow(rows.size(), std::vector<Vec3>(columns.size()));
    for (const NeonChain& chain : kNeonChains) {
        const auto rounds = static_cast<int>(intensity * chain.roundsPerIntensity);
        const std::vector<double> weights = NeonWeights(chain);
        std::vector<std::vector<double>> across;
        for (const int x : columns) {
            across.push_back(ChainRow(input.width, x, weights, rounds));
        }
        std::vector<double> line(width * 3);
        // The down pass squeezes the whole picture into one line for this row, and each column
        // then needs only a sum over that line. This works because the kernel is separable, and
        // saves a sum over the full picture for each crossing.
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::vector<double> down = ChainRow(input.height, rows[r], weights, rounds);
            std::fill(line.begin(), line.end(), 0.0);
            for (int y = 0; y < input.height; ++y) {
                const double share = down[static_cast<std::size_t>(y)];
                // Rows the chain does not reach from here add nothing, which skips most of the
                // picture for the narrow chains.
                if (share == 0) {
                    continue;
                }
                const uint8_t* pixel = input.rgba.data() + static_cast<std::size_t>(y) * width * 4;
                for (std::size_t x = 0; x < width; ++x) {
                    for (std::size_t c = 0; c < 3; ++c) {
                        line[x * 3 + c] += share * linear[pixel[x * 4 + c]];
                    }
                }
            }
            for (std::size_t p = 0; p < columns.size(); ++p) {
                for (std::size_t x = 0; x < width; ++x) {
                    for (std::size_t c = 0; c < 3; ++c) {
                        glow[r][p][c] += across[p][x] * line[x * 3 + c];
                    }
                }
            }
        }
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t p = 0; p < columns.size(); ++p) {
            const Rgba source = Texel(input, columns[p], rows[r]);
            // From here on the same gain, curve and alpha as in ExpectedNeon, without a replaced
            // colour.
            const double gain = (source[3] > 1e-6 ? std::max(1.0, 2 * intensity) : 1.0) * std::max(1.0, 10 * intensity);
            Rgba out{};
            for (std::size_t c = 0; c < 3; ++c) {
                out[c] = std::pow(1 - std::exp(-(source[c] + glow[r][p][c] * gain)), 1 / 2.2);
            }
            out[3] = std::pow((2 * out[0] + out[1] + 3 * out[2]) / 6, 1 - 0.5 * intensity);
            Put(expected, columns[p], rows[r], out);
        }
    }
    return expected;
}

// Noise below full intensity, where the glow does not yet saturate, and the gallery's picture up
// to full intensity: along the frame's edges, one clamp of each chain's composed kernel in place of
// the clamp of every round is many levels off on both.
TEST(EffectNeonLamp, MatchesItsChainsAtRealSizes) {
    struct Case {
        int width;
        int height;
        bool noise;
        double intensity;
    };
    for (const Case& c : {Case{1920, 1080, true, 0.3}, Case{1920, 1080, true, 0.5}, Case{1920, 1080, false, 0.5},
                          Case{1920, 1080, false, 1.0}, Case{3840, 2160, true, 0.3}, Case{3840, 2160, false, 0.5}}) {
        const Image input = c.noise ? Noise(c.width, c.height) : Gallery(c.width, c.height);
        Proc::SettingsEffectNeonLamp settings;
        settings.intensity = c.intensity;
        const Image rendered = RenderOneInput("EffectNeonLamp", settings, input);
        EXPECT_TRUE(
            PixelsNear(rendered, NeonAt(input, rendered, c.intensity, NeonProbes(c.width), NeonProbes(c.height))))
            << fmt::format("{}x{} {} at intensity {}", c.width, c.height, c.noise ? "noise" : "gallery", c.intensity);
    }
}

/// Single lit pixels, a lit line of one pixel and a lit block in a corner, on a transparent ground
/// of level `ground`, one of the pixels by an edge: where the glow falls from its peak into the
/// dark, the steepest case for the chains' nodes and for the light they leave unread.
struct Sparks {
    // The picture, with the columns and rows at which NeonAt is to work it out.
    Image picture;
    std::vector<int> columns;
    std::vector<int> rows;
};

Sparks MakeSparks(int width, int height, uint8_t ground) {
    Sparks sparks{{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 4)}, {}, {}};
    for (std::size_t pixel = 0; pixel < sparks.picture.rgba.size(); pixel += 4) {
        // Sets three of the four bytes, so the alpha stays 0 from the vector's start while the
        // colour takes the ground's level.
        std::fill_n(sparks.picture.rgba.begin() + static_cast<std::ptrdiff_t>(pixel), 3, ground);
    }
    const auto light = [&](int x, int y, Rgba color) { Put(sparks.picture, x, y, color); };
    const int middle = height / 2;
    const int blockLeft = width - width / 4;
    const int blockBottom = height / 4;
    light(width / 2, middle, {1, 1, 1, 1});
    // Two pixels from the left edge, so the clamp of nearly every pass touches its glow.
    light(2, middle / 2, {1, 0.8, 0.3, 1});
    for (int x = width / 5; x < width / 5 + width / 10; ++x) {
        light(x, height - height / 4, {0.3, 0.6, 1, 1});
    }
    for (int y = 0; y < blockBottom; ++y) {
        for (int x = blockLeft; x < width; ++x) {
            light(x, y, {1, 1, 1, 1});
        }
    }
    const auto around = [](std::vector<int>& probes, int side, std::initializer_list<int> centres) {
        for (const int centre : centres) {
            // Steps that widen with the distance: dense where the glow falls steeply, sparse in
            // its tail.
            for (const int distance : {0, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 300, 340, 377}) {
                for (const int at : {centre - distance, centre + distance}) {
                    // Places outside the picture are dropped and not moved to its edge.
                    if (at >= 0 && at < side) {
                        probes.push_back(at);
                    }
                }
            }
        }
        std::sort(probes.begin(), probes.end());
        probes.erase(std::unique(probes.begin(), probes.end()), probes.end());
    };
    // The centres have to match the places lit above, or the probes would miss the peaks. At
    // height 1080 `middle / 2` and `blockBottom` are both 270, and the repeats are removed.
    around(sparks.columns, width, {width / 2, 2, width / 5, blockLeft});
    around(sparks.rows, height, {middle, middle / 2, height - height / 4, blockBottom});
    return sparks;
}

// On black the driver's exp lifts any glow, however faint, to at least its float's last step below
// 1, which the alpha's root shows as a few levels above an intensity of 0.5: the ground one level
// above black keeps the steep gamma without it.
TEST(EffectNeonLamp, KeepsTheGlowOfSparksOnATransparentGround) {
    struct Case {
        int width;
        int height;
        uint8_t ground;
        double intensity;
    };
    for (const Case& c : {Case{1920, 1080, 0, 0.2}, Case{1920, 1080, 0, 0.7}, Case{1920, 1080, 0, 1.0},
                          Case{1920, 1080, 0, 0.5}, Case{3840, 2160, 0, 0.5}, Case{1920, 1080, 1, 1.0}}) {
        const Sparks sparks = MakeSparks(c.width, c.height, c.ground);
        Proc::SettingsEffectNeonLamp settings;
        settings.intensity = c.intensity;
        const Image rendered = RenderOneInput("EffectNeonLamp", settings, sparks.picture);
        // Probes only the sparks' own columns and rows, as most of the frame is bare ground.
        EXPECT_TRUE(PixelsNear(rendered, NeonAt(sparks.picture, rendered, c.intensity, sparks.columns, sparks.rows)))
            << fmt::format("{}x{} on level {} at intensity {}", c.width, c.height, c.ground, c.intensity);
    }
}

}  // namespace
}  // namespace Kelpin::Test
