// The colour balance, colour correction and channel mixer against their formulas on the CPU.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include <fmt/format.h>

#include "ColorReference.h"
#include "TestHost.h"
#include "settings/color/CorrectionSettings.h"

namespace Kelpin::Test {
namespace {

using PixelMap = std::function<Rgba(const Rgba&)>;

double Clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}

// Works on luma and chroma with 0.5 as neutral chroma, in the order contrast and saturation,
// gamma, then hue. Contrast, brightness and saturation come through the settings' GetFF
// conversions, while gamma, its weight and the hue are read as they stand.
Rgba Balance(const Proc::SettingsEffectColorBalance& s, const Rgba& c) {
    Rgba yuva = ToYuva(c);
    for (double& channel : yuva) {
        channel = Clamp01(channel);
    }
    // Brightness is added after the contrast, so the contrast does not scale it. The clamps also
    // keep the bases of the powers below from going negative, which would give NaN for a
    // fractional exponent.
    double y = Clamp01((yuva[0] - 0.5) * s.GetFFContrast() + 0.5 + s.GetFFBrightness());
    double u = Clamp01((yuva[1] - 0.5) * s.GetFFSaturation() + 0.5);
    double v = Clamp01((yuva[2] - 0.5) * s.GetFFSaturation() + 0.5);
    const double weight = s.gammaWeight;
    // The weight blends between the plain and the gamma-corrected value. With gamma 2.2, green 1.2
    // and weight 0.6, a y of 0.5 is raised to 1 / 2.64, giving 0.769, and ends at about 0.66.
    y = Clamp01(y * (1 - weight) + std::pow(y, 1 / (s.gamma * s.gammaGreen)) * weight);
    // The power acts on the stored chroma, not on its distance from 0.5, so unequal gammas tint
    // greys: green 1.2 and blue 3 at weight 0.6 move a neutral 0.5 to about 0.59.
    u = Clamp01(u * (1 - weight) + std::pow(u, std::sqrt(s.gammaGreen / s.gammaBlue)) * weight);
    v = Clamp01(v * (1 - weight) + std::pow(v, std::sqrt(s.gammaGreen / s.gammaRed)) * weight);
    const double angle = s.hue * std::numbers::pi / 180;
    // Both offsets are taken before u is overwritten, since the rotation needs the old pair for
    // each result. A hue of 180 degrees negates both, turning a u of 0.7 into 0.3.
    const double du = u - 0.5;
    const double dv = v - 0.5;
    u = Clamp01(0.5 + du * std::cos(angle) - dv * std::sin(angle));
    v = Clamp01(0.5 + du * std::sin(angle) + dv * std::cos(angle));
    Rgba out = FromYuva({y, u, v, yuva[3]});
    // A valid luma and chroma triple can still lie outside the RGB cube.
    for (double& channel : out) {
        channel = Clamp01(channel);
    }
    return out;
}

/// Hue, saturation and value in 0..1, written out from the hexcone rather than shared with the shader.
std::array<double, 3> ToHsv(double r, double g, double b) {
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    const double range = high - low;
    double hue = 0;
    if (range > 0) {
        if (high == r) {
            // Adding 6 before the remainder keeps hues between magenta and red positive: (1, 0,
            // 0.5) gives -0.5, hence 5.5. Comparing for equality is sound because high is a copy
            // of one of the channels.
            hue = std::fmod((g - b) / range + 6, 6);
        } else if (high == g) {
            hue = (b - r) / range + 2;
        } else {
            hue = (r - g) / range + 4;
        }
    }
    // A grey has no range and keeps hue 0; black would divide by zero, so its saturation is set to
    // 0.
    return {hue / 6, high > 0 ? range / high : 0, high};
}

std::array<double, 3> FromHsv(double h, double s, double v) {
    // The remainder brings a hue of exactly 1 back to sector 0, the same red as hue 0. The hue
    // must not be negative, as that would land in the default case. For h = 0.25 and full s and v,
    // the sector is 1.5 and f 0.5, which gives (0.5, 1, 0).
    const double sector = std::fmod(h * 6, 6);
    const double f = sector - std::floor(sector);
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    switch (static_cast<int>(std::floor(sector))) {
        case 0:
            return {v, t, p};
        case 1:
            return {q, v, p};
        case 2:
            return {p, v, t};
        case 3:
            return {p, q, v};
        case 4:
            return {t, p, v};
        default:
            return {v, p, q};
    }
}

Rgba Correction(const Proc::SettingsEffectColorCorrection& s, const Rgba& c) {
    const double exposure = s.exposure * 0.5;
    // Contrast 0 gives a slope of tan(45°) = 1, -1 gives 0 and so flattens everything to 0.5, and
    // the slope grows steeply towards 1.
    const double contrast = std::tan((s.contrast + 1.0) * std::numbers::pi / 4);
    std::array<double, 3> rgb{};
    for (std::size_t i = 0; i < 3; ++i) {
        // Positive exposure moves a channel towards white, negative scales it towards black. At
        // the extremes of 1 and -1, 0.4 becomes 0.7 or 0.2.
        double value = exposure < 0 ? c[i] * (1 + exposure) : c[i] + (1 - c[i]) * exposure;
        value += s.brightness;
        rgb[i] = Clamp01((value - 0.5) * contrast + 0.5);
    }
    if (s.hue != 0 || s.saturation != 1) {
        auto [h, sat, v] = ToHsv(rgb[0], rgb[1], rgb[2]);
        // The hue here is a fraction of a turn, not degrees as in Balance. The remainder keeps its
        // sign, so 0.1 shifted by -0.3 gives -0.2, which the next line wraps to 0.8.
        h = std::fmod(h + s.hue, 1.0);
        h = h < 0 ? h + 1 : h;
        rgb = FromHsv(Clamp01(h), Clamp01(sat * s.saturation), v);
    }
    return {Clamp01(rgb[0]), Clamp01(rgb[1]), Clamp01(rgb[2]), c[3]};
}

// Each run of three weights makes one output channel. Unlike Balance and Correction, nothing is
// clamped here.
Rgba Mixer(const std::array<float, 9>& m, const Rgba& c) {
    return {m[0] * c[0] + m[1] * c[1] + m[2] * c[2], m[3] * c[0] + m[4] * c[1] + m[5] * c[2],
            m[6] * c[0] + m[7] * c[1] + m[8] * c[2], c[3]};
}

struct CorrectionCase {
    std::string classId;
    std::string settings;
    PixelMap expected;
};

template <class S>
S Read(const std::string& json) {
    S settings;
    settings.Deserialize(Core::Property(Core::Property::Json::parse(json)));
    return settings;
}

// The lambda holds its own copy of the settings, because it is called long after this function has
// returned.
PixelMap BalanceOf(const std::string& json) {
    const auto settings = Read<Proc::SettingsEffectColorBalance>(json);
    return [=](const Rgba& c) { return Balance(settings, c); };
}

PixelMap CorrectionOf(const std::string& json) {
    const auto settings = Read<Proc::SettingsEffectColorCorrection>(json);
    return [=](const Rgba& c) { return Correction(settings, c); };
}

// The capture copies the array behind the reference, which matters because the matrices in the
// test's loop are gone before the cases are rendered.
PixelMap MixerOf(const std::array<float, 9>& m) {
    return [=](const Rgba& c) { return Mixer(m, c); };
}

TEST(CorrectionEffects, FollowTheirFormulasOnRgbaAndRgb) {
    const std::vector<std::string> balances{
        "{}",
        R"({"hue": 180})",
        R"({"contrast": -100, "brightness": 10})",
        R"({"contrast": 40, "brightness": -20, "saturation": 80, "hue": -60})",
        R"({"gamma": 2.2, "gammaRed": 0.7, "gammaGreen": 1.2, "gammaBlue": 3, "gammaWeight": 0.6})",
        R"({"saturation": -100, "gamma": 0.4})",
    };
    const std::vector<std::string> corrections{
        "{}",
        R"({"exposure": 1})",
        R"({"exposure": -1, "brightness": 0.1})",
        R"({"contrast": -1})",
        R"({"contrast": 0.3, "brightness": -0.2, "hue": 0.25, "saturation": 1.7})",
        R"({"hue": 0.5})",
        R"({"hue": -0.3, "saturation": 0})",
        R"({"exposure": 0.4, "contrast": -0.4, "saturation": 0.5})",
    };
    std::vector<CorrectionCase> cases;
    cases.reserve(balances.size() + corrections.size());
    for (const auto& json : balances) {
        cases.push_back({"EffectColorBalance", json, BalanceOf(json)});
    }
    for (const auto& json : corrections) {
        cases.push_back({"EffectColorCorrection", json, CorrectionOf(json)});
    }
    // Identity, red and blue exchanged, and a general matrix. The first two are symmetric, so only
    // the third can tell rows from columns; it also has a negative weight and a blue row that adds
    // up to 1.1.
    for (const auto& m :
         {std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}, std::array<float, 9>{0, 0, 1, 0, 1, 0, 1, 0, 0},
          std::array<float, 9>{0.5F, 0.3F, 0.2F, -0.2F, 1.1F, 0.1F, 0.1F, 0.4F, 0.6F}}) {
        cases.push_back({"EffectChannelMixer", fmt::format(R"({{"mixer": [{}]}})", fmt::join(m, ", ")), MixerOf(m)});
    }
    const Image input = Pattern(9, 7);
    for (const auto& [classId, settings, expected] : cases) {
        EXPECT_TRUE(PixelsNear(RenderOneInput(classId, settings, input), input.Map(expected)))
            << classId << " " << settings;
        // Without alpha the reference starts from the opaque input, so the expected alpha is full.
        EXPECT_TRUE(PixelsNear(RenderOneInput(classId, settings, input, true), Opaque(input).Map(expected)))
            << classId << " " << settings << " without alpha";
    }
}

TEST(EffectColorBalance, WorksInBt709WhateverTheInputSpace) {
    const auto settings = Read<Proc::SettingsEffectColorBalance>(R"({"contrast": 30, "saturation": 50, "hue": 40})");
    const Image input = Pattern(7, 5, 2);
    Conf::ColorSpace tag;
    // The reference goes from BT.2020 to BT.709 primaries, applies the balance there and goes
    // back, since the result must stay in the input's space.
    const Image expected = input.Map(
        [&](const Rgba& c) { return ChangePrimaries(Balance(settings, ChangePrimaries(c, k2020To709)), k709To2020); });
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectColorBalance", settings, input, false, Conf::ColorSpace::BT2020, &tag),
                           expected));
    // The output must still carry the input's colour space, not the one the effect worked in.
    EXPECT_EQ(tag, Conf::ColorSpace::BT2020);
    // A space that differs only in its matrix is converted too, and the picture comes out the same.
    constexpr Conf::ColorSpace kBT709Matrix5{1, 1, 5};
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectColorBalance", settings, input, false, kBT709Matrix5, &tag),
                           RenderOneInput("EffectColorBalance", settings, input)));
    EXPECT_EQ(tag, kBT709Matrix5);
}

}  // namespace
}  // namespace Kelpin::Test
