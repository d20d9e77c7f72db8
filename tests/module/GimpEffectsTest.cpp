// The hue-lightness and linear-light filters against their formulas worked out on the CPU.
#include <algorithm>
#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "ColorReference.h"
#include "TestHost.h"
#include "settings/color/GimpSettings.h"

namespace Kelpin::Test {
namespace {

using PixelMap = std::function<Rgba(const Rgba&)>;
using Hsl = std::array<double, 3>;

double Clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}

// Gives hue, saturation and lightness, with hue as a fraction of a turn in 0 to 1 instead of
// degrees. Channels must lie in 0 to 1. FromHsl takes the same units back.
Hsl ToHsl(const Rgba& c) {
    const double high = std::max({c[0], c[1], c[2]});
    const double low = std::min({c[0], c[1], c[2]});
    const double lightness = (high + low) / 2;
    const double range = high - low;
    // Grey has no hue, and its zero range would be divided by below. Black and white also leave
    // here, so the divisor 1 - |2 * lightness - 1| of the last line is never zero for channels in
    // 0 to 1.
    if (range <= 0) {
        return {0, 0, lightness};
    }
    double hue = 0;
    if (high == c[0]) {
        // Adding 6 before the fmod keeps hues between magenta and red positive: (1, 0, 0.5) gives
        // -0.5 + 6 = 5.5 sixths, a hue of about 0.917.
        hue = std::fmod((c[1] - c[2]) / range + 6, 6);
    } else if (high == c[1]) {
        hue = (c[2] - c[0]) / range + 2;
    } else {
        hue = (c[0] - c[1]) / range + 4;
    }
    return {hue / 6, range / (1 - std::abs(2 * lightness - 1)), lightness};
}

// One channel as a trapezoid over the hue circle: it rises from p to q in the first sixth, stays
// at q up to a half, falls back until two thirds and then stays at p. With p = 0.2, q = 0.8 and t
// = 1/12 it gives 0.5.
double HueChannel(double p, double q, double t) {
    // FromHsl passes h + 1/3 and h - 1/3, which can leave 0 to 1; taking off the floor wraps them,
    // so -0.1 becomes 0.9.
    t = t - std::floor(t);
    if (t < 1.0 / 6) {
        return p + (q - p) * 6 * t;
    }
    if (t < 0.5) {
        return q;
    }
    if (t < 2.0 / 3) {
        return p + (q - p) * (2.0 / 3 - t) * 6;
    }
    return p;
}

Rgba FromHsl(const Hsl& hsl, double alpha) {
    const auto [h, s, l] = hsl;
    // q is the highest channel and p the lowest, with p + q = 2 * l. Lightness 0.5 and saturation
    // 0.5 give q = 0.75 and p = 0.25. At saturation 0 both equal l, so the hue no longer matters.
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    return {HueChannel(p, q, h + 1.0 / 3), HueChannel(p, q, h), HueChannel(p, q, h - 1.0 / 3), alpha};
}

// Blends all four channels, alpha included. The callers here give both colours the same alpha, so
// it passes through unchanged.
Rgba Mix(const Rgba& a, const Rgba& b, double t) {
    Rgba out{};
    for (std::size_t i = 0; i < 4; ++i) {
        out[i] = a[i] + (b[i] - a[i]) * t;
    }
    return out;
}

PixelMap BalanceChroma(const Proc::SettingsEffectGIMPBalanceChroma& s) {
    // The capture copies the settings that s refers to. This is needed because the test passes a
    // temporary, which is gone by the time the map runs on pixels.
    return [=](const Rgba& c) {
        const double l = ToHsl(c)[2];
        // The three weights overlap in ramps 0.25 wide and add up to 1. Shadows count fully below
        // a lightness of 0.208 and end at 0.458; highlights start at 0.542 and are full from
        // 0.792. At 0.333 shadows and midtones have 0.5 each.
        const double shadow = Clamp01((l - 0.333) / -0.25 + 0.5);
        const double mid = Clamp01((l - 0.333) / 0.25 + 0.5) * Clamp01((l + 0.333 - 1) / -0.25 + 0.5);
        const double high = Clamp01((l + 0.333 - 1) / 0.25 + 0.5);
        Rgba out = c;
        for (std::size_t i = 0; i < 3; ++i) {
            // An amount of 100 at full weight moves a channel by 0.7; shadows of 30 at weight 0.5
            // add 0.105. The weights come from the input's lightness, not from the shifted colour.
            out[i] = Clamp01(c[i] + (s.shadows[i] * shadow + s.midtones[i] * mid + s.highlights[i] * high) / 100 * 0.7);
        }
        // Puts the input's lightness back and keeps the hue and saturation of the shifted colour.
        // The clamping above must come first, since ToHsl needs channels in 0 to 1.
        if (s.preserveLuminosity) {
            Hsl hsl = ToHsl(out);
            hsl[2] = l;
            out = FromHsl(hsl, out[3]);
        }
        return out;
    };
}

// Hue and saturation are fractions of 1, and lightness runs from -1 to 1. Only the pixel's
// luminance survives: it becomes the HSL lightness of a colour with fixed hue and saturation,
// which is then blended over the input by intensity.
PixelMap Colorize(double hue, double saturation, double lightness, double intensity) {
    return [=](const Rgba& c) {
        double lum = 0.22248840 * c[0] + 0.71690369 * c[1] + 0.06060791 * c[2];
        // Positive lightness fades the luminance towards 1 and negative lightness scales it
        // towards 0. A luminance of 0.5 becomes 0.65 at 0.3 and 0.275 at -0.45. At 1 or -1 every
        // pixel turns white or black.
        lum = lightness > 0 ? lum * (1 - lightness) + lightness : lum * (lightness + 1);
        return Mix(c, FromHsl({hue, saturation, lum}, c[3]), intensity);
    };
}

// Entry 0 of each array applies to all hues, and entries 1 to 6 belong to the six sectors in hue
// order from red. The pixel's sector, or two neighbouring ones within the overlap, decides which
// entries are added to entry 0.
PixelMap HueSaturation(const Proc::SettingsEffectGIMPHueSaturation& s) {
    std::array<double, 7> hue{};
    std::array<double, 7> sat{};
    std::array<double, 7> light{};
    for (std::size_t i = 0; i < 7; ++i) {
        hue[i] = s.hue[i] / 180.0;
        sat[i] = s.saturation[i] / 100.0;
        light[i] = s.lightness[i] / 100.0;
    }
    // Half the width of the blending zone on either side of a sector border, in sectors: an
    // overlap of 40 gives 0.2, so a border at 1.5 blends from 1.3 to 1.7.
    const double overlap = s.overlap / 100.0 * 0.5;
    return [=](const Rgba& c) {
        const Hsl hsl = ToHsl(c);
        const double h = hsl[0];
        const double sv = hsl[1];
        const double l = hsl[2];
        // Sectors are centred on whole numbers, so red covers both ends of the range, below 0.5
        // and above 5.5.
        const double sector = h * 6;
        int primary = 0;
        int secondary = -1;
        double ws = 0;
        for (int k = 0; k <= 6; ++k) {
            // The first sector whose upper border plus the overlap lies above the hue is the
            // primary one. With an overlap of 0.2, sector 1.4 gives primary 1 and secondary 2 with
            // ws = (1.4 - 1.5 + 0.2) / 0.4 = 0.25. At the border itself ws is 0.5.
            if (sector < k + 0.5 + overlap) {
                primary = k;
                if (overlap > 0 && sector > k + 0.5 - overlap) {
                    secondary = k + 1;
                    ws = (sector - (k + 0.5) + overlap) / (2 * overlap);
                }
                break;
            }
        }
        // The end of the circle is red again, so 6 folds back to 0. The next line does the same
        // for a secondary sector reached from sector 5.
        if (primary >= 6) {
            primary = 0;
            secondary = -1;
        }
        secondary = secondary >= 6 ? 0 : secondary;
        // Skips entry 0, the one shared by all hues.
        const auto p = static_cast<std::size_t>(primary) + 1;
        // The shared and the sector's amounts are added, then scale the saturation: 0.1 and 0.5
        // turn 0.5 into 0.8. Grey stays grey, as its saturation of 0 is only multiplied.
        const auto mapS = [&](std::size_t i) { return Clamp01(sv * (sat[0] + sat[i] + 1)); };
        // Lightness takes the mean of the two amounts, not their sum, so both must be -100 to
        // reach black. A positive mean moves the value that share of the way to 1.
        const auto mapL = [&](std::size_t i) {
            const double n = (light[0] + light[i]) / 2;
            return n < 0 ? l * (n + 1) : l + n * (1 - l);
        };
        // Amounts are in half turns, hence the division by 2: a shared hue of 180 turns the hue by
        // 0.5. One correction is enough as long as both amounts stay within -180 to 180.
        const auto mapH = [&](double offset) {
            double turned = h + (hue[0] + offset) / 2;
            return turned < 0 ? turned + 1 : (turned > 1 ? turned - 1 : turned);
        };
        Hsl mapped{mapH(hue[p]), mapS(p), mapL(p)};
        if (secondary >= 0) {
            const auto q = static_cast<std::size_t>(secondary) + 1;
            // The hue offsets are blended before they are applied, so the blend never averages two
            // hues across the seam at 0 and 1. Saturation and lightness are mapped for each sector
            // first, with their clamping, and blended afterwards.
            mapped = {mapH(hue[p] * (1 - ws) + hue[q] * ws), mapS(p) * (1 - ws) + mapS(q) * ws,
                      mapL(p) * (1 - ws) + mapL(q) * ws};
        }
        return Mix(c, FromHsl(mapped, c[3]), s.intensity);
    };
}

// Lets the CPU model read its settings from the same JSON text that the effect receives, so the
// two cannot drift apart.
template <class S>
S Read(const std::string& json) {
    S settings;
    settings.Deserialize(Core::Property(Core::Property::Json::parse(json)));
    return settings;
}

// The expected map works on the stored pixel values directly, with no decoding to linear light.
struct FilterCase {
    std::string classId;
    std::string settings;
    PixelMap expected;
};

// Every case is drawn twice, with and without alpha, against the same formula.
TEST(HueLightnessFilters, FollowTheirFormulasOnRgbaAndRgb) {
    std::vector<FilterCase> cases;
    for (const std::string json :
         {R"({"shadows": [30, -20, 10]})", R"({"midtones": [-40, 25, 60], "highlights": [10, 0, -50]})",
          R"({"shadows": [50, 0, -30], "midtones": [0, 40, 0], "preserveLuminosity": true})"}) {
        cases.push_back(
            {"EffectGIMPBalanceChroma", json, BalanceChroma(Read<Proc::SettingsEffectGIMPBalanceChroma>(json))});
    }
    cases.push_back({"EffectGIMPColorize", "", Colorize(30.0 / 360, 0.45, 0, 1)});
    cases.push_back({"EffectGIMPColorize", R"({"hue": 200, "saturation": 80, "lightness": 30, "intensity": 0.6})",
                     Colorize(200.0 / 360, 0.8, 0.3, 0.6)});
    // Only the lightness is given, so the expected map spells out the values the other settings
    // must have: hue 30, saturation 45 and intensity 1.
    cases.push_back({"EffectGIMPColorize", R"({"lightness": -45})", Colorize(30.0 / 360, 0.45, -0.45, 1)});
    // A valid colour replaces hue, saturation and lightness: #4080c0 is hue 210, saturation 0.5,
    // lightness 0.5; grey keeps the settings' hue with saturation 0; black takes lightness -1.
    cases.push_back({"EffectGIMPColorize", R"({"useColor": true, "color": "#4080c0"})",
                     Colorize(210.0 / 360, 0.5, 2 * (0x40 + 0xc0) / 510.0 - 1, 1)});
    // The lightness is (max + min) / 255 - 1 on the scale from -1 to 1, here 256 / 255 - 1, or
    // about 0.004.
    cases.push_back({"EffectGIMPColorize", R"({"useColor": true, "color": "#808080", "hue": 100})",
                     Colorize(100.0 / 360, 0, 2 * 128 / 255.0 - 1, 1)});
    cases.push_back(
        {"EffectGIMPColorize", R"({"useColor": true, "color": "#000000"})", Colorize(30.0 / 360, 0.45, -1, 1)});
    // Red at the top with a negative hue, green at the top, and a light colour, whose saturation is
    // its spread over 2 - max - min; white keeps the settings' hue and saturation with lightness 1.
    cases.push_back({"EffectGIMPColorize", R"({"useColor": true, "color": "#a04060"})",
                     Colorize(340.0 / 360, 96.0 / 224, 224 / 255.0 - 1, 1)});
    // The channels are 48, 96 and 64: the hue is 60 * (16 / 48 + 2) = 140, and the saturation is
    // the spread 48 over the sum 144, as the colour is dark.
    cases.push_back({"EffectGIMPColorize", R"({"useColor": true, "color": "#306040"})",
                     Colorize(140.0 / 360, 48.0 / 144, 144 / 255.0 - 1, 1)});
    // The channels are 224, 160 and 128, with spread 96 and sum 352. The saturation divides by 510
    // - 352 = 158, and the hue is 60 * 32 / 96 = 20.
    cases.push_back({"EffectGIMPColorize", R"({"useColor": true, "color": "#e0a080"})",
                     Colorize(20.0 / 360, 96.0 / 158, 352 / 255.0 - 1, 1)});
    cases.push_back(
        {"EffectGIMPColorize", R"({"useColor": true, "color": "#ffffff"})", Colorize(30.0 / 360, 0.45, 1, 1)});
    // In turn: a half turn through the shared entry alone, different amounts per sector, blending
    // across borders with a partial intensity, and lightness at its lower end, which gives black.
    for (
        const std::string json :
        {R"({"hue": [180, 0, 0, 0, 0, 0, 0]})",
         R"({"hue": [20, -40, 30, 0, 60, 0, -90], "saturation": [10, 50, -30, 0, 20, -60, 0], "lightness": [0, 20, -10, 30, 0, -40, 10]})",
         R"({"hue": [0, 60, -60, 30, -30, 90, -90], "saturation": [-20, 40, 10, -50, 30, 0, 60], "overlap": 40, "intensity": 0.7})",
         R"({"lightness": [-100, -100, -100, -100, -100, -100, -100]})"}) {
        cases.push_back(
            {"EffectGIMPHueSaturation", json, HueSaturation(Read<Proc::SettingsEffectGIMPHueSaturation>(json))});
    }
    const Image input = Pattern(11, 9);
    for (const auto& [classId, settings, expected] : cases) {
        EXPECT_TRUE(PixelsNear(RenderOneInput(classId, settings, input), input.Map(expected)))
            << classId << " " << settings;
        // The expected picture starts from the opaque copy, since an input without alpha has to
        // come out with full alpha.
        EXPECT_TRUE(PixelsNear(RenderOneInput(classId, settings, input, true), Opaque(input).Map(expected)))
            << classId << " " << settings << " without alpha";
    }
}

/// The black-body fit, in double, with the blue floor.
std::array<double, 3> BlackBody(double kelvin) {
    // The fit is only evaluated from 1000 to 12000 K; temperatures outside give the colour of the
    // nearer end.
    const double t = std::clamp(kelvin, 1000.0, 12000.0);
    // Indexed by channel, then numerator or denominator, then coefficient from the fifth power
    // down to the constant.
    const std::array<std::array<std::array<double, 6>, 2>, 3> fit{{
        {{{0.6938992, 2771.9387, 20999316, -4.8889436e9, -11899786, -47418.426},
          {1, 3543.4395, -561593.56, 2.7369466e8, 1.6295814e8, 439750.72}}},
        {{{0.9541743, 2204.1042, -3014233.2, -3511.1987, -5.703097, 0.6181093},
          {1, 1372.861, 1309918.5, -2175.7405, -2.3892455, 0.8107901}}},
        {{{-7.1151624e10, 3.3728185e16, -7.939618e19, 2.9699116e22, -9.75204e22, -2.9250107e20},
          {1, 1.3888667e16, 2.3899765e19, 1.4583607e23, 1.9766017e22, 2.939507e18}}},
    }};
    std::array<double, 3> color{};
    for (std::size_t c = 0; c < 3; ++c) {
        double numerator = 0;
        double denominator = 0;
        for (std::size_t i = 0; i < 6; ++i) {
            // Horner's scheme, which evaluates both polynomials in one loop and relies on the
            // highest power standing first.
            numerator = numerator * t + fit[c][0][i];
            denominator = denominator * t + fit[c][1][i];
        }
        // Temperature divides by these values, so the floor also keeps its ratio finite and
        // positive.
        color[c] = std::max(numerator / denominator, 0.01);
    }
    return color;
}

/// The temperature change on linear light, for an input in linear BT.709 frames.
PixelMap Temperature(double original, double intended, double intensity) {
    // Both colours depend on the settings alone, so they are worked out once and captured, not
    // computed for each pixel.
    const auto o = BlackBody(original);
    const auto i = BlackBody(intended);
    return [=](const Rgba& c) {
        Rgba linear{Decode709(c[0]), Decode709(c[1]), Decode709(c[2]), c[3]};
        Rgba changed = linear;
        for (std::size_t k = 0; k < 3; ++k) {
            // Equal temperatures give a ratio of 1 and leave the colour alone. The ratio is
            // original over intended, so swapping the two reverses the change.
            changed[k] = linear[k] * o[k] / i[k];
        }
        // The blend happens before encoding, so an intensity of 0.5 averages light and not the
        // encoded values.
        const Rgba mixed = Mix(linear, changed, intensity);
        return Rgba{Encode709(mixed[0]), Encode709(mixed[1]), Encode709(mixed[2]), c[3]};
    };
}

TEST(EffectGIMPColorTemperature, ScalesLinearLightByTheRatioOfTwoBlackBodies) {
    // The curve at three points, as the fit was made to give.
    EXPECT_NEAR(BlackBody(2000)[0], 2.52, 0.01);
    EXPECT_NEAR(BlackBody(6500)[1], 0.984, 0.002);
    EXPECT_NEAR(BlackBody(12000)[2], 1.57, 0.01);
    struct TemperatureCase {
        float original;
        float intended;
        float intensity;
    };
    const Image input = Pattern(9, 7);
    // The first case must change nothing. The last lies outside the fitted range at both ends and
    // must act like 1000 K to 12000 K.
    for (const auto [original, intended, intensity] :
         {TemperatureCase{6500, 6500, 1}, TemperatureCase{5000, 6500, 1}, TemperatureCase{9000, 4000, 0.5F},
          TemperatureCase{1500, 6500, 1}, TemperatureCase{6500, 1200, 1}, TemperatureCase{500, 20000, 1}}) {
        Proc::SettingsEffectGIMPColorTemperature settings;
        settings.originalTemperature = original;
        settings.intendedTemperature = intended;
        settings.intensity = intensity;
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectGIMPColorTemperature", settings, input),
                               input.Map(Temperature(original, intended, intensity))))
            << original << " K to " << intended << " K at " << intensity;
    }
}

TEST(LinearLightFilters, WorkOnBt709LightWhateverTheInputSpace) {
    // Greys and gentle colours, which stay inside the BT.709 gamut when taken out of BT.2020.
    const Image input = Pattern(7, 5, 2).Map([](const Rgba& c) {
        return Rgba{0.4 + 0.2 * c[0], 0.4 + 0.2 * c[1], 0.4 + 0.2 * c[2], c[3]};
    });
    Conf::ColorSpace tag;
    Proc::SettingsEffectGIMPColorTemperature temperature;
    temperature.originalTemperature = 4500;
    temperature.intendedTemperature = 8000;
    temperature.intensity = 0.8F;
    const PixelMap change = Temperature(4500, 8000, 0.8);
    // The expected path converts to BT.709 primaries, applies the change there and converts back.
    // Applying the change straight to the BT.2020 values would give other colours.
    EXPECT_TRUE(PixelsNear(
        RenderOneInput("EffectGIMPColorTemperature", temperature, input, false, Conf::ColorSpace::BT2020, &tag),
        input.Map([&](const Rgba& c) { return ChangePrimaries(change(ChangePrimaries(c, k2020To709)), k709To2020); })));
    EXPECT_EQ(tag, Conf::ColorSpace::BT2020);

    // The same colours given in BT.709 come out the same, up to the rounding of the 8-bit copy.
    Proc::SettingsEffectGIMPShadowsHightlights shadows;
    shadows.shadows = 60;
    shadows.highlights = -40;
    const Image in709 = input.Map([](const Rgba& c) { return ChangePrimaries(c, k2020To709); });
    // The reference here is the effect's own output for BT.709 input, converted to BT.2020. This
    // checks the handling of the colour space; the filter's model has its own test below.
    const Image expected = RenderOneInput("EffectGIMPShadowsHightlights", shadows, in709).Map([](const Rgba& c) {
        return ChangePrimaries(c, k709To2020);
    });
    EXPECT_TRUE(PixelsNear(
        RenderOneInput("EffectGIMPShadowsHightlights", shadows, input, false, Conf::ColorSpace::BT2020, &tag), expected,
        2));
    EXPECT_EQ(tag, Conf::ColorSpace::BT2020);
}

/// The shadows-highlights filter on one pixel of linear light, in double: CIE L*a*b* with white at
/// X = Y = Z = 1, overlay steps counted by the squared amounts, and the colour scaled with them.
PixelMap ShadowsHighlights(const Proc::SettingsEffectGIMPShadowsHightlights& settings) {
    constexpr double kEpsilon = 0.008856;
    constexpr double kKappa = 903.296326;
    // Each row of the two matrices sums to 1 up to rounding, so a grey v gives X = Y = Z = v. Its
    // a* and b* are then zero, and grey stays grey.
    constexpr std::array<std::array<double, 3>, 3> kToXyz{
        {{0.452223, 0.399415, 0.148362}, {0.222488, 0.716904, 0.060608}, {0.016870, 0.117663, 0.865468}}};
    constexpr std::array<std::array<double, 3>, 3> kToRgb{
        {{3.022078, -1.617277, -0.404801}, {-0.943756, 1.916160, 0.027595}, {0.069400, -0.228983, 1.159583}}};
    // Amounts are doubled and later squared: 60 becomes 1.2, and 1.44 overlay steps. The square
    // loses the sign, which is why it is kept separately below.
    const double shadows = 2 * settings.shadows / 100.0;
    const double highlights = 2 * settings.highlights / 100.0;
    const double shadowsSign = std::copysign(1.0, shadows);
    // Negated, so that negative highlights, which darken, get a direction of 1, just as positive
    // shadows, which lighten, do.
    const double highlightsSign = std::copysign(1.0, -highlights);
    // A negative direction mirrors the colour correction around 0.5: 70 stays 0.7 for positive
    // shadows and becomes 0.3 for negative ones.
    const double shadowsColor = (settings.shadowsColorCorrect / 100.0 - 0.5) * shadowsSign + 0.5;
    const double highlightsColor = (settings.highlightsColorCorrect / 100.0 - 0.5) * highlightsSign + 0.5;
    const double whitepoint = 1 - settings.whitepoint / 100.0;
    // The cap keeps 1 - compress above zero, as both tone weights below divide by it.
    const double compress = std::min(settings.compress / 100.0, 0.99);
    const double intensity = settings.intensity;
    const auto sign = [](double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; };
    const auto reference = [&](double v) { return sign(v) * (std::abs(v) > 0.01 ? 1 / std::abs(v) : 100); };
    return [=](const Rgba& c) {
        std::array<double, 3> xyz{};
        for (std::size_t i = 0; i < 3; ++i) {
            xyz[i] = kToXyz[i][0] * c[0] + kToXyz[i][1] * c[1] + kToXyz[i][2] * c[2];
        }
        // The L*a*b* curve: a cube root, with a straight line near black where the root would be
        // too steep. An input of 1 gives 1 and a lightness of 100; 0 gives 16 / 116 and a
        // lightness of 0.
        const auto f = [&](double v) { return v > kEpsilon ? std::cbrt(v) : (kKappa * v + 16) / 116; };
        const double lightness = 116 * f(xyz[1]) - 16;
        // The a values are the pixel being changed, scaled to about 1. tb0 is the inverted
        // lightness, which steers the overlay and the tone weights and stays fixed during the
        // passes.
        double ta0 = lightness / 100;
        double ta1 = 500 * (f(xyz[0]) - f(xyz[1])) / 128;
        double ta2 = 200 * (f(xyz[1]) - f(xyz[2])) / 128;
        double tb0 = (100 - lightness) / 100;
        // The divisor is 1 - whitepoint / 100, so this model needs a white point below 100. A
        // white point of 5 brings lightness 95 up to 1.
        if (ta0 > 0) {
            ta0 /= whitepoint;
        }
        if (tb0 > 0) {
            tb0 /= whitepoint;
        }
        // Repeats an overlay of tb0 on the lightness, each step starting from the previous result.
        // The last step takes the fractional rest as its opacity, and an amount of 0 does nothing.
        const auto pass = [&](double amount, double xform, double direction, double low, double high) {
            for (double remaining = amount; remaining > 0; remaining -= 1) {
                const double optrans = std::min(remaining, 1.0) * xform;
                const double la = ta0;
                // With direction 1, lb is the inverted lightness: la = 0.2 with 0.8 gives an
                // overlay of 0.32, a lift, while la = 0.9 with 0.1 gives 0.82, a drop. Direction
                // -1 reverses both. At la = 1 the sign is 0 and lb = 0.5, which leaves the overlay
                // equal to la.
                const double lb = (tb0 - 0.5) * direction * sign(1 - la) + 0.5;
                const double overlay = la > 0.5 ? 1 - (1 - 2 * (la - 0.5)) * (1 - lb) : 2 * la * lb;
                ta0 = la * (1 - optrans) + overlay * optrans;
                // Scales the colour with the lightness: low weighs the ratio of new to old, high
                // the same ratio measured from white. The two weights sum to 1, so an unchanged
                // lightness between 0.01 and 0.99 gives k = 1.
                const double k = ta0 * reference(la) * low + (1 - ta0) * reference(1 - la) * high;
                ta1 = ta1 * (1 - optrans) + ta1 * k * optrans;
                ta2 = ta2 * (1 - optrans) + ta2 * k * optrans;
            }
        };
        // The weight falls from 1 at white to 0 where tb0 reaches 1 - compress: at compress 0.5, a
        // tb0 of 0.1 gives 0.8.
        if (tb0 < 1 - compress) {
            pass(highlights * highlights, std::min(1 - tb0 / (1 - compress), 1.0), highlightsSign, 1 - highlightsColor,
                 highlightsColor);
        }
        // The mirror image for dark pixels, (tb0 - compress) / (1 - compress), limited to 1
        // because the white point can push tb0 higher. It continues from what the highlights pass
        // left; with compress below 0.5 the middle tones get both.
        if (tb0 > compress) {
            pass(shadows * shadows, std::min(tb0 / (1 - compress) - compress / (1 - compress), 1.0), shadowsSign,
                 shadowsColor, 1 - shadowsColor);
        }
        const double l = ta0 * 100;
        // Undoes the scaling and the L*a*b* step in reverse order; back is the inverse of f, with
        // its cubic and straight parts.
        const double fy = (l + 16) / 116;
        const double fx = fy + ta1 * 128 / 500;
        const double fz = fy - ta2 * 128 / 200;
        const auto back = [&](double v) { return v * v * v > kEpsilon ? v * v * v : (116 * v - 16) / kKappa; };
        const std::array<double, 3> r{back(fx), l > kKappa * kEpsilon ? fy * fy * fy : l / kKappa, back(fz)};
        Rgba out{0, 0, 0, c[3]};
        for (std::size_t i = 0; i < 3; ++i) {
            const double changed = kToRgb[i][0] * r[0] + kToRgb[i][1] * r[1] + kToRgb[i][2] * r[2];
            out[i] = c[i] + (changed - c[i]) * intensity;
        }
        return out;
    };
}

TEST(EffectGIMPShadowsHightlights, FollowsItsModelPixelByPixel) {
    struct Case {
        float shadows;
        float highlights;
        float whitepoint;
        float compress;
        float shadowsColorCorrect;
        float highlightsColorCorrect;
        float intensity;
    };
    // 75 is 1.5 squared to 2.25: two whole steps and a quarter. A compress of 100 leaves only the
    // darkest pixels to the shadows, so that these settings change next to nothing, drawn all the same.
    const std::array cases{
        Case{60, -40, 0, 50, 100, 50, 1}, Case{75, 30, 0, 20, 30, 80, 1},  Case{-50, 90, 5, 0, 70, 10, 0.6F},
        Case{0, -75, -8, 35, 100, 25, 1}, Case{60, 0, 0, 100, 100, 50, 1}, Case{0, 0, 6, 50, 100, 50, 1},
    };
    // The pattern, then near black and near white pixels whose lightness is within 0.01 of an end.
    Image input = Pattern(9, 7);
    // Nine pixels, exactly one row of the picture's width of 9. The height is raised by one below
    // to match, so a change to this list must keep whole rows.
    for (const std::array<uint8_t, 4> pixel : {std::array<uint8_t, 4>{0, 0, 20, 255},
                                               {1, 0, 6, 255},
                                               {3, 0, 0, 255},
                                               {0, 2, 9, 255},
                                               {255, 246, 255, 255},
                                               {243, 255, 255, 255},
                                               {255, 255, 236, 255},
                                               {250, 255, 244, 255},
                                               {254, 252, 255, 255}}) {
        input.rgba.insert(input.rgba.end(), pixel.begin(), pixel.end());
    }
    input.height += 1;
    for (const auto& item : cases) {
        Proc::SettingsEffectGIMPShadowsHightlights settings;
        settings.shadows = item.shadows;
        settings.highlights = item.highlights;
        settings.whitepoint = item.whitepoint;
        settings.compress = item.compress;
        settings.shadowsColorCorrect = item.shadowsColorCorrect;
        settings.highlightsColorCorrect = item.highlightsColorCorrect;
        settings.intensity = item.intensity;
        // ASSERT ends the test here, so the remaining cases do not run once one set of settings
        // counts as empty.
        ASSERT_FALSE(settings.IsEmpty());
        const PixelMap model = ShadowsHighlights(settings);
        const Image expected = input.Map([&](const Rgba& c) {
            // The model works on linear light, so the pixels are decoded before it and encoded
            // after it.
            const Rgba out = model({Decode709(c[0]), Decode709(c[1]), Decode709(c[2]), c[3]});
            return Rgba{Encode709(out[0]), Encode709(out[1]), Encode709(out[2]), out[3]};
        });
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectGIMPShadowsHightlights", settings, input), expected))
            << item.shadows << " " << item.highlights << " " << item.whitepoint << " " << item.compress << " "
            << item.shadowsColorCorrect << " " << item.highlightsColorCorrect << " " << item.intensity;
    }
}

TEST(EffectGIMPShadowsHightlights, NeutralSettingsKeepThePictureAndAmountsMoveTheRightTones) {
    const Image input = Pattern(9, 7);
    Proc::SettingsEffectGIMPShadowsHightlights settings;
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectGIMPShadowsHightlights", settings, input), input));
    // A white point of 100 is beyond the range, and must still give numbers.
    settings.whitepoint = 100;
    const Image white = RenderOneInput("EffectGIMPShadowsHightlights", settings, input);
    // Starts at 3 in steps of 4, which visits the alpha byte of each pixel.
    for (std::size_t i = 3; i < white.rgba.size(); i += 4) {
        EXPECT_EQ(white.rgba[i], input.rgba[i]);
    }

    // Dark greys are lifted by the shadows, light ones lowered by negative highlights; the middle
    // of the range moves least.
    Image greys = Pattern(5, 1);
    for (int x = 0; x < 5; ++x) {
        // The greys are 20, 70, 120, 170 and 220; the alpha of the pattern is kept.
        const auto level = static_cast<uint8_t>(20 + x * 50);
        greys.rgba[static_cast<std::size_t>(x) * 4] = greys.rgba[static_cast<std::size_t>(x) * 4 + 1] =
            greys.rgba[static_cast<std::size_t>(x) * 4 + 2] = level;
    }
    Proc::SettingsEffectGIMPShadowsHightlights lift;
    lift.shadows = 60;
    const Image lifted = RenderOneInput("EffectGIMPShadowsHightlights", lift, greys);
    // Pixel 0 is the darkest grey and pixel 4 the lightest: the shadows must lift the first by
    // more than 5 and move the other by at most 2. The dimmed picture is checked the other way
    // round.
    EXPECT_GT(lifted.At(0, 0)[0], greys.At(0, 0)[0] + 5);
    EXPECT_NEAR(lifted.At(4, 0)[0], greys.At(4, 0)[0], 2);
    Proc::SettingsEffectGIMPShadowsHightlights dim;
    dim.highlights = -60;
    const Image dimmed = RenderOneInput("EffectGIMPShadowsHightlights", dim, greys);
    EXPECT_LT(dimmed.At(4, 0)[0], greys.At(4, 0)[0] - 5);
    EXPECT_NEAR(dimmed.At(0, 0)[0], greys.At(0, 0)[0], 2);
    for (int x = 0; x < 5; ++x) {
        EXPECT_NEAR(lifted.At(x, 0)[0], lifted.At(x, 0)[2], 2) << "grey stays grey";
    }
}

}  // namespace
}  // namespace Kelpin::Test
