// The blend-mode compositor: every mode against its formula worked out on the CPU, placement,
// colour mode, the layer fold and what it refuses.
#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "PictureReference.h"
#include "TestHost.h"
#include "foundation/Exception.h"
#include "proc/Blend.h"
#include "settings/compositing/BlendSettings.h"

namespace Kelpin::Test {
namespace {

using Rgb = std::array<double, 3>;
using Rgba = std::array<double, 4>;
using Settings = Proc::SettingsEffectColorBlender;
using Mode = Settings::BlendMode;

// Values 0 to 25 are cast straight to Mode by the loops below: twenty are handled in Separable and
// six in BlendColors. 26 itself also serves as the first value that SetSettings has to refuse, so
// a new mode means changing this number together with the formulas.
constexpr int kModeCount = 26;
// Sums of 8-bit levels and their luminosities are multiples of 1/255 and 1/25500; this absorbs
// only the rounding of the double arithmetic, so that equal ones compare equal.
constexpr double kLevelRounding = 1e-9;

// The weights add up to 1, so a grey has its own level as luminosity, and adding d to all three
// channels moves the luminosity by exactly d. SetLum relies on that.
double Lum(const Rgb& c) {
    return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
}

// Pulls a colour back into 0 to 1 by shrinking its distance from its own luminosity, which
// therefore stays as it was. The luminosity and both extremes are taken once, before a channel
// changes. That is enough because SetLum only shifts colours whose channels span at most 1, so
// they cannot fall below 0 and rise above 1 at once.
Rgb ClipColor(Rgb c) {
    const double l = Lum(c);
    const double n = std::min({c[0], c[1], c[2]});
    const double x = std::max({c[0], c[1], c[2]});
    for (double& channel : c) {
        // The l > n test keeps the divisor above zero; l equals n only for a grey, which has no
        // distance to shrink.
        if (n < 0 && l > n) {
            channel = l + (channel - l) * l / (l - n);
        }
    }
    for (double& channel : c) {
        if (x > 1 && x > l) {
            channel = l + (channel - l) * (1 - l) / (x - l);
        }
    }
    return c;
}

// Example: {1, 0, 0} has luminosity 0.3; asked for 0.5, it is shifted by 0.2 to {1.2, 0.2, 0.2}.
// ClipColor then scales the distances from 0.5 by 0.5 / 0.7, giving about {1, 0.286, 0.286}, whose
// luminosity is still 0.5.
Rgb SetLum(Rgb c, double l) {
    const double d = l - Lum(c);
    for (double& channel : c) {
        channel += d;
    }
    return ClipColor(c);
}

double Sat(const Rgb& c) {
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}

// Stretches the channels so that the lowest becomes 0 and the highest becomes s, with the middle
// one in proportion: {0.2, 0.6, 1.0} with s = 0.4 gives {0, 0.2, 0.4}. This changes the
// luminosity, so callers apply SetLum afterwards.
Rgb SetSat(Rgb c, double s) {
    const double m = std::min({c[0], c[1], c[2]});
    const double d = std::max({c[0], c[1], c[2]}) - m;
    for (double& channel : c) {
        // A grey has no spread to divide by and becomes black, which SetLum then turns into a grey
        // of the wanted luminosity. The limit 0.001 lies below one 8-bit step, about 0.0039, so
        // channels that really differ are still stretched.
        channel = d < 0.001 ? 0 : (channel - m) * s / d;
    }
    return c;
}

/// The separable modes, with 0/0 resolved so that black stays black and white stays white.
double Separable(Mode mode, double b, double s) {
    // Here b is the bottom channel and s the top one; swapping them changes the asymmetric modes.
    // Linear burn, add, linear light and subtract can leave the range 0 to 1, and Composite clamps
    // the result before using it.
    switch (mode) {
        case Mode::Normal:
            return s;
        case Mode::Darken:
            return std::min(s, b);
        case Mode::Multiply:
            return s * b;
        case Mode::ColorBurn:
            // With a black top only a white bottom stays white, anything darker burns to 0.
            // Otherwise, for example, b = 0.6 and s = 0.8 give 1 - 0.4 / 0.8 = 0.5.
            return s < 0.001 ? (1 - b < 0.001 ? 1 : 0) : 1 - std::clamp((1 - b) / s, 0.0, 1.0);
        case Mode::LinearBurn:
            return s + b - 1;
        case Mode::Lighten:
            return std::max(s, b);
        case Mode::Screen:
            return s + b - s * b;
        case Mode::ColorDodge:
            return s >= 1 ? (b > 0 ? 1 : 0) : std::clamp(b / (1 - s), 0.0, 1.0);
        case Mode::Add:
            return s + b;
        case Mode::Overlay:
            return 2 * b <= 1 ? 2 * s * b : 1 - 2 * (1 - b) * (1 - s);
        case Mode::SoftLight:
            // A top of 0.5 leaves the bottom unchanged, since the factor 1 - 2s or 2s - 1 is then
            // 0. Above it the curve changes at b = 0.25, where both pieces add the same 0.25 * (2s
            // - 1), so there is no jump between them.
            if (2 * s <= 1) {
                return b - (1 - 2 * s) * b * (1 - b);
            }
            if (4 * b <= 1) {
                return b + (2 * s - 1) * (4 * b * (4 * b + 1) * (b - 1) + 7 * b);
            }
            return b + (2 * s - 1) * (std::sqrt(b) - b);
        case Mode::HardLight:
            // This is the overlay formula with the two channels in exchanged roles: the top, not
            // the bottom, picks between multiplying and screening.
            return 2 * s <= 1 ? 2 * s * b : 1 - 2 * (1 - b) * (1 - s);
        case Mode::VividLight:
            // The lower half is a colour burn with 2s as the top, the upper half a colour dodge
            // with 2s - 1. The ends s = 0 and s = 1 would divide by zero, so they are decided by
            // the bottom alone.
            if (2 * s <= 1) {
                return s <= 0 ? (b >= 1 ? 1 : 0) : 1 - std::clamp(0.5 * (1 - b) / s, 0.0, 1.0);
            }
            return s >= 1 ? (b > 0 ? 1 : 0) : std::clamp(0.5 * b / (1 - s), 0.0, 1.0);
        case Mode::LinearLight:
            return 2 * s + b - 1;
        case Mode::PinLight:
            return 2 * s <= 1 ? std::min(2 * s, b) : std::max(2 * s - 1, b);
        case Mode::HardMix:
            // A sum of exactly 1 counts as black. Levels such as 100 and 155 may add up to
            // slightly more than 1 in doubles, which the margin absorbs; the next possible sum,
            // 256/255, is about 0.0039 higher and still gives white.
            return s + b <= 1 + kLevelRounding ? 0 : 1;
        case Mode::Difference:
            return std::abs(b - s);
        case Mode::Exclusion:
            return s + b - 2 * s * b;
        case Mode::Subtract:
            return b - s;
        case Mode::Divide:
            return s <= 0 ? (b > 0 ? 1 : 0) : std::min(b / s, 1.0);
        default:
            // BlendColors takes out the six modes that need all three channels together before it
            // calls this, so only a value without a formula here ends up throwing.
            throw std::logic_error("not a separable mode");
    }
}

Rgb BlendColors(Mode mode, const Rgb& cb, const Rgb& cs) {
    // In a comparison of luminosities the bottom wins only when it is darker or lighter by more
    // than the rounding margin, so a tie goes to the top. The least real difference, 1/25500 or
    // about 0.00004, is far above the margin.
    switch (mode) {
        case Mode::DarkerColor:
            return Lum(cb) < Lum(cs) - kLevelRounding ? cb : cs;
        case Mode::LighterColor:
            return Lum(cb) > Lum(cs) + kLevelRounding ? cb : cs;
        case Mode::Hue:
            // SetSat has to run before SetLum, because it disturbs the luminosity that SetLum then
            // fixes. The result has the top's hue with the bottom's saturation and luminosity; the
            // saturation mode below exchanges which colour supplies hue and saturation.
            return SetLum(SetSat(cs, Sat(cb)), Lum(cb));
        case Mode::Saturation:
            return SetLum(SetSat(cb, Sat(cs)), Lum(cb));
        case Mode::Color:
            return SetLum(cs, Lum(cb));
        case Mode::Luminosity:
            return SetLum(cb, Lum(cs));
        default:
            return {Separable(mode, cb[0], cs[0]), Separable(mode, cb[1], cs[1]), Separable(mode, cb[2], cs[2])};
    }
}

/// Straight RGBA of the top composited over the bottom, mixed with the bottom by `intensity`.
Rgba Composite(Mode mode, const Rgba& bottom, const Rgba& top, double intensity) {
    const Rgb cb{bottom[0], bottom[1], bottom[2]};
    const Rgb cs{top[0], top[1], top[2]};
    const Rgb blended = BlendColors(mode, cb, cs);
    const double ab = bottom[3];
    const double as = top[3];
    const double ao = as + ab - as * ab;
    const double alpha = (1 - intensity) * ab + intensity * ao;
    // Nothing is visible, so the colour is set to zero rather than divided by a zero alpha below.
    if (alpha <= 0) {
        return {0, 0, 0, 0};
    }
    Rgba out{0, 0, 0, alpha};
    for (int c = 0; c < 3; ++c) {
        // Three areas add up: where both layers cover, the blended colour shows; where only one
        // covers, that layer's own colour does. With a transparent top only ab * cb is left, so
        // the bottom comes back unchanged. Only the blended colour needs clamping.
        const double premultiplied =
            as * ab * std::clamp(blended[c], 0.0, 1.0) + as * (1 - ab) * cs[c] + ab * (1 - as) * cb[c];
        // The mix with the bottom is done on premultiplied colours and divided by the mixed alpha
        // at the end. Example: an opaque bottom, a top of alpha 0.5 and intensity 0.6 give 0.4 cb
        // + 0.6 * (0.5 blended + 0.5 cb) = 0.7 cb + 0.3 blended.
        out[c] = ((1 - intensity) * ab * cb[c] + intensity * premultiplied) / alpha;
    }
    return out;
}

// Stores the bytes unchanged, without rounding or scaling. The position is not checked, so x and y
// must lie inside the image.
void Put(Image& image, int x, int y, const std::array<uint8_t, 4>& value) {
    const auto offset = static_cast<std::size_t>(y * image.width + x) * 4;
    std::copy(value.begin(), value.end(), image.rgba.begin() + static_cast<std::ptrdiff_t>(offset));
}

/// Rows 0 and 1 translucent, row 2 the same colours opaque, row 3 the pairs where modes divide
/// by zero, compare at their thresholds or meet a transparent layer, row 4 dark against bright
/// channels in both orders, which every branch of every mode meets. Colours outside row 3 are
/// even, so that no sum of a bottom and a top channel lands exactly on 1.
std::pair<Image, Image> ModeFixture() {
    constexpr int kWidth = 8;
    Image bottom = Pattern(kWidth, 5, 1);
    Image top = Pattern(kWidth, 5, 2);
    for (Image* image : {&bottom, &top}) {
        for (std::size_t i = 0; i < image->rgba.size(); ++i) {
            if (i % 4 != 3) {
                // Clearing the lowest bit makes the colour bytes even, while a sum of exactly 1
                // means 255, which is odd. Alpha is left alone.
                image->rgba[i] &= 0xfe;
            }
        }
        for (int x = 0; x < kWidth; ++x) {
            // The copy of row 1 has to come after the masking above, so that row 2 differs from it
            // in alpha only.
            auto pixel = image->At(x, 1);
            pixel[3] = 255;
            Put(*image, x, 2, pixel);
        }
    }
    using P = std::array<uint8_t, 4>;
    const std::pair<P, P> edges[kWidth] = {
        {{0, 255, 0, 255}, {255, 0, 0, 255}},        // dodge and vivid light at 0/0, divide 0 by 0
        {{128, 204, 2, 255}, {255, 204, 0, 255}},    // dodge by white, add past 1, divide by 0
        {{200, 60, 90, 200}, {120, 120, 120, 255}},  // hue and saturation of a grey top
        {{30, 140, 220, 180}, {250, 10, 70, 0}},     // transparent top
        {{90, 30, 200, 0}, {40, 180, 100, 160}},     // transparent bottom
        {{90, 30, 200, 0}, {40, 180, 100, 0}},       // both transparent
        {{255, 128, 0, 255}, {0, 0, 64, 255}},       // burn by black
        {{0, 64, 190, 255}, {255, 190, 64, 255}},    // hard mix with a sum of exactly 1
    };
    constexpr std::array<uint8_t, kWidth> kRising{16, 40, 60, 100, 140, 180, 220, 250};
    constexpr std::array<uint8_t, kWidth> kFalling{240, 200, 180, 130, 90, 60, 30, 6};
    // Row 4 reads the tables at shifted positions so that the channels of a pixel differ. At x = 0
    // the bottom is {16, 100, 180, 255} and the top {240, 180, 220, 255}; at x = 7 they are {250,
    // 60, 140, 150} and {6, 200, 180, 255}. The bottom's alpha alternates between 255 and 150.
    for (int x = 0; x < kWidth; ++x) {
        Put(bottom, x, 3, edges[x].first);
        Put(top, x, 3, edges[x].second);
        const auto alpha = static_cast<uint8_t>(x % 2 == 0 ? 255 : 150);
        Put(bottom, x, 4, P{kRising[x], kRising[(x + 3) % kWidth], kRising[(x + 5) % kWidth], alpha});
        Put(top, x, 4, P{kFalling[x], kFalling[(x + 2) % kWidth], kRising[(x + 6) % kWidth], 255});
    }
    return {bottom, top};
}

// Both pictures must have the same size, since the bottom's bounds also index the top.
// ExpectedPlacement handles differing sizes.
Image ExpectedBlend(Mode mode, const Image& bottom, const Image& top, double intensity) {
    Image expected = bottom;
    for (int y = 0; y < bottom.height; ++y) {
        for (int x = 0; x < bottom.width; ++x) {
            Put(expected, x, y, Composite(mode, ToUnit(bottom.At(x, y)), ToUnit(top.At(x, y)), intensity));
        }
    }
    return expected;
}

std::string ModeName(Mode mode) {
    for (const auto& named : Proc::kBlendModeNames) {
        if (named.value == mode) {
            return named.name;
        }
    }
    return "?";
}

boost::intrusive_ptr<Proc::IBlend> MakeBlender(const std::string& classId = Settings::CLASS_ID) {
    auto effect = Factory().CreateTwoInputEffect(classId, Proc::ImplNames::OGL, nullptr);
    // The returned pointer takes its own reference before the local one is released, so the effect
    // survives the return. An effect without the IBlend interface would give a null pointer.
    return dynamic_cast<Proc::IBlend*>(effect.get());
}

Image Blend(const Settings& settings, const Image& bottom, const Image& top) {
    auto blender = MakeBlender();
    blender->SetSettings(settings);
    // Process hands its result back through this pointer, so the picture is downloaded from it and
    // not from a return value.
    boost::intrusive_ptr<Proc::IDataVideo> data = ToFrame(bottom);
    blender->Process(data, ToFrame(top));
    return Download(data);
}

TEST(BlendModes, EveryModeFollowsItsFormulaOnOpaqueAndTranslucentPixels) {
    const auto [bottom, top] = ModeFixture();
    for (int value = 0; value < kModeCount; ++value) {
        const auto mode = static_cast<Mode>(value);
        for (const double intensity : {1.0, 0.6}) {
            // The doubled braces are literal ones in the format string. Going through JSON text
            // exercises the mode names as well as the modes, which the tests that fill in Settings
            // directly do not.
            const std::string json =
                fmt::format(R"({{"blendMode": "{}", "intensity": {}}})", ModeName(mode), intensity);
            const Image actual = RenderTwoInput(Settings::CLASS_ID, json, bottom, top, 0.5);
            EXPECT_TRUE(PixelsNear(actual, ExpectedBlend(mode, bottom, top, intensity)))
                << ModeName(mode) << " at intensity " << intensity;
        }
    }
}

/// The top blended over one solid colour, through the one-input program.
Image BlendOverColour(Mode mode, const Proc::Color& color, const Image& top) {
    Settings settings;
    settings.blendMode = mode;
    settings.colorMode = true;
    settings.color = color;
    auto blender = MakeBlender();
    blender->SetSettings(settings);
    // The temporary that owns the output lives until the end of the full expression, so the raw
    // pointer stays valid while Download reads it.
    return Download(dynamic_cast<Proc::IDataVideo*>(blender->ProcessData({ToFrame(top)}).get()));
}

TEST(BlendModes, OverAColourUseTheSameFormulas) {
    const auto [bottom, top] = ModeFixture();
    // The channels are 0.2, 0.4, 0.6 and 0.8 in units of 255. With an alpha below 1 the colour is
    // a translucent bottom, so the coverage terms of Composite are tested too, not just the blend
    // formula.
    const Proc::Color color{51, 102, 153, 204};
    Image colorBottom = bottom;
    for (int y = 0; y < bottom.height; ++y) {
        for (int x = 0; x < bottom.width; ++x) {
            Put(colorBottom, x, y, std::array<uint8_t, 4>{color.r, color.g, color.b, color.a});
        }
    }
    // Every one-input program.
    for (int value = 0; value < kModeCount; ++value) {
        const auto mode = static_cast<Mode>(value);
        EXPECT_TRUE(PixelsNear(BlendOverColour(mode, color, top), ExpectedBlend(mode, colorBottom, top, 1.0)))
            << ModeName(mode);
    }
}

/// The pixels of `actual` that differ from `expected` in any channel.
int CountDiffering(const Image& actual, const Image& expected) {
    int differing = 0;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            differing += actual.At(x, y) == expected.At(x, y) ? 0 : 1;
        }
    }
    return differing;
}

/// A pixel's level in each channel, rotated by a third of the range from channel to channel.
std::array<uint8_t, 4> Rotated(int level, int alpha = 255) {
    return {static_cast<uint8_t>(level), static_cast<uint8_t>((level + 85) % 256),
            static_cast<uint8_t>((level + 170) % 256), static_cast<uint8_t>(alpha)};
}

// A colour channel and its complement add up to exactly 255, the highest sum for which hard mix
// still gives black. Alpha is kept.
std::array<uint8_t, 4> Complement(const std::array<uint8_t, 4>& pixel) {
    return {static_cast<uint8_t>(255 - pixel[0]), static_cast<uint8_t>(255 - pixel[1]),
            static_cast<uint8_t>(255 - pixel[2]), pixel[3]};
}

/// The channels of `actual` that differ from `expected`.
int CountDifferingChannels(const Image& actual, const Image& expected) {
    int differing = 0;
    for (std::size_t i = 0; i < actual.rgba.size(); ++i) {
        differing += actual.rgba[i] == expected.rgba[i] ? 0 : 1;
    }
    return differing;
}

TEST(BlendModes, HardMixGivesBlackWhereTheLevelsSumToExactlyWhiteAndWhiteAboveIt) {
    // Rows 0 to 15: every level k against 255 - k; rows 16 to 31: k against 256 - k.
    Image bottom{16, 32, std::vector<uint8_t>(16 * 32 * 4)};
    Image top = bottom;
    Image expected = bottom;
    // Example: k = 100 meets 155 in the upper half and has to give black, then 156 in the lower
    // half and has to give white. One level of error in the sum would flip a channel between 0 and
    // 255, so the count of differing channels must be zero.
    for (int k = 0; k < 256; ++k) {
        const auto grey = static_cast<uint8_t>(k);
        const auto rest = static_cast<uint8_t>(255 - k);
        Put(bottom, k % 16, k / 16, std::array<uint8_t, 4>{grey, grey, grey, 255});
        Put(top, k % 16, k / 16, std::array<uint8_t, 4>{rest, rest, rest, 255});
        Put(expected, k % 16, k / 16, std::array<uint8_t, 4>{0, 0, 0, 255});
        // 0 can only meet 255, which still sums to 255.
        const auto over = static_cast<uint8_t>(std::min(255, 256 - k));
        const uint8_t white = k == 0 ? 0 : 255;
        Put(bottom, k % 16, 16 + k / 16, std::array<uint8_t, 4>{grey, grey, grey, 255});
        Put(top, k % 16, 16 + k / 16, std::array<uint8_t, 4>{over, over, over, 255});
        Put(expected, k % 16, 16 + k / 16, std::array<uint8_t, 4>{white, white, white, 255});
    }
    Settings settings;
    settings.blendMode = Mode::HardMix;
    EXPECT_EQ(CountDifferingChannels(Blend(settings, bottom, top), expected), 0) << "over a picture";

    // Over a colour, each channel a third of the range apart, so that 86 colours meet every level.
    int differing = 0;
    for (int k = 0; k < 86; ++k) {
        const auto color = Rotated(k);
        const Image over =
            BlendOverColour(Mode::HardMix, {color[0], color[1], color[2], 255}, Solid(1, 1, Complement(color)));
        differing += CountDifferingChannels(over, Solid(1, 1, {0, 0, 0, 255}));
    }
    EXPECT_EQ(differing, 0) << "of 258 channels over a colour";
}

/// Steps that keep the luminosity 30 r + 59 g + 11 b of a colour, and steps that raise or lower it
/// by the least it can move, one in 25500.
constexpr std::array<std::array<int, 3>, 8> kLuminositySteps{
    {{59, -30, 0}, {11, 0, -30}, {0, 11, -59}, {-48, 19, 29}, {2, -1, 0}, {-2, 1, 0}, {0, -3, 16}, {0, 3, -16}}};

// The Lum weights times 100 on whole levels, up to 25500 for white. Being integers, equal
// luminosities compare equal without a margin.
int Luminosity(const std::array<uint8_t, 4>& pixel) {
    return 30 * pixel[0] + 59 * pixel[1] + 11 * pixel[2];
}

/// What darker or lighter colour gives for opaque pixels, from their luminosities in integers.
Image ExpectedChoice(Mode mode, const Image& bottom, const Image& top) {
    // Starting from the top makes it the answer for a tie; the bottom is written only where it is
    // strictly darker or, for the other mode, strictly lighter.
    Image expected = top;
    for (int y = 0; y < top.height; ++y) {
        for (int x = 0; x < top.width; ++x) {
            const int under = Luminosity(bottom.At(x, y));
            const int over = Luminosity(top.At(x, y));
            if (mode == Mode::DarkerColor ? under < over : under > over) {
                Put(expected, x, y, bottom.At(x, y));
            }
        }
    }
    return expected;
}

/// A small generator, so that the pairs are the same on every run.
class Draws {
public:
    int Next(int range) {
        // Unsigned overflow wraps, which the generator needs. Its lowest bits repeat after short
        // cycles, so the result is taken from the upper 24. The range must be positive, and
        // results run from 0 to range - 1.
        state_ = state_ * 1664525U + 1013904223U;
        return static_cast<int>((state_ >> 8) % static_cast<uint32_t>(range));
    }

private:
    uint32_t state_ = 12345;
};

TEST(BlendModes, DarkerAndLighterColourTakeTheTopOnlyWhereTheLuminositiesAreEqual) {
    // 1024 opaque pairs: a random bottom and a top one step away from it, half of them of equal
    // luminosity.
    constexpr int kSide = 32;
    Image bottom{kSide, kSide, std::vector<uint8_t>(kSide * kSide * 4)};
    Image top = bottom;
    Draws draws;
    for (int i = 0; i < kSide * kSide; ++i) {
        const auto& step = kLuminositySteps[static_cast<std::size_t>(i) % kLuminositySteps.size()];
        std::array<uint8_t, 4> under{0, 0, 0, 255};
        std::array<uint8_t, 4> over{0, 0, 0, 255};
        for (std::size_t c = 0; c < 3; ++c) {
            // The start is drawn so that it and the stepped level both stay within 0 to 255. A
            // step of -48 starts from 48 to 255 and ends at 0 to 207; a step of 59 starts from 0
            // to 196 and ends at 59 to 255. Clipping or wrapping would spoil the planned
            // luminosity difference.
            const int level = std::max(0, -step[c]) + draws.Next(256 - std::abs(step[c]));
            under[c] = static_cast<uint8_t>(level);
            over[c] = static_cast<uint8_t>(level + step[c]);
        }
        Put(bottom, i % kSide, i / kSide, under);
        Put(top, i % kSide, i / kSide, over);
    }
    for (const Mode mode : {Mode::DarkerColor, Mode::LighterColor}) {
        Settings settings;
        settings.blendMode = mode;
        EXPECT_EQ(CountDiffering(Blend(settings, bottom, top), ExpectedChoice(mode, bottom, top)), 0)
            << ModeName(mode) << ", of 1024 pairs";
        // Over a colour: a top a step either way from each of 16 colours, for every step.
        int differing = 0;
        for (int i = 0; i < 16; ++i) {
            std::array<uint8_t, 4> color{0, 0, 0, 255};
            for (std::size_t c = 0; c < 3; ++c) {
                // Levels from 60 to 195 leave room for the largest step, 59, in both directions:
                // the moved channels stay within 1 to 254. The draws continue from the same
                // generator, so the two modes get different colours.
                color[c] = static_cast<uint8_t>(60 + draws.Next(136));
            }
            const int width = 2 * static_cast<int>(kLuminositySteps.size());
            Image tops{width, 1, std::vector<uint8_t>(static_cast<std::size_t>(width) * 4)};
            for (int x = 0; x < width; ++x) {
                const auto& step = kLuminositySteps[static_cast<std::size_t>(x / 2)];
                // Neighbouring columns apply the same step forwards and backwards, so 8 steps fill
                // 16 columns, and 16 colours make 256 pixels for a mode.
                const int sign = x % 2 == 0 ? 1 : -1;
                std::array<uint8_t, 4> moved = color;
                for (std::size_t c = 0; c < 3; ++c) {
                    moved[c] = static_cast<uint8_t>(color[c] + sign * step[c]);
                }
                Put(tops, x, 0, moved);
            }
            differing += CountDiffering(BlendOverColour(mode, {color[0], color[1], color[2], 255}, tops),
                                        ExpectedChoice(mode, Solid(width, 1, color), tops));
        }
        EXPECT_EQ(differing, 0) << ModeName(mode) << ", of 256 over a colour";
    }
}

/// The bottom with the top blended in normal mode where it lands at (x, y).
Image ExpectedPlacement(const Image& bottom, const Image& top, int px, int py) {
    Image expected = bottom;
    for (int y = 0; y < bottom.height; ++y) {
        for (int x = 0; x < bottom.width; ++x) {
            // (px, py) is where the top's first pixel lands and may be negative. With a 4x3 top at
            // (-1, -2), bottom pixel (0, 0) takes top pixel (1, 2), and only x = 0 to 2 of row 0
            // is covered. The rest keeps the bottom's pixels.
            const int tx = x - px;
            const int ty = y - py;
            if (tx >= 0 && ty >= 0 && tx < top.width && ty < top.height) {
                Put(expected, x, y, Composite(Mode::Normal, ToUnit(bottom.At(x, y)), ToUnit(top.At(tx, ty)), 1.0));
            }
        }
    }
    return expected;
}

TEST(ColorBlender, PlacesTheTopOverTheBottomUnderIt) {
    const Image bottom = Pattern(7, 5, 4);
    struct Case {
        int topWidth, topHeight, x, y;
    };
    for (const auto& [topWidth, topHeight, x, y] : {
             Case{3, 2, 2, 1},     // inside
             Case{4, 3, -1, -2},   // clipped at the top left
             Case{4, 3, 5, 3},     // clipped at the bottom right
             Case{10, 8, -2, -1},  // larger than the bottom, covering it
             Case{7, 5, 0, 0},     // the bottom's own size
         }) {
        const Image top = Pattern(topWidth, topHeight, 5);
        Settings settings;
        settings.x = x;
        settings.y = y;
        EXPECT_TRUE(PixelsNear(Blend(settings, bottom, top), ExpectedPlacement(bottom, top, x, y)))
            << topWidth << "x" << topHeight << " at " << x << "," << y;
    }
}

TEST(ColorBlender, PlacesTheTopInDisplayProportionsOnNonSquarePixels) {
    struct Case {
        Conf::FrameInfo bottom;
        int topWidth, topHeight;
        // Where the top lands: destination pixels it covers.
        int x, y, width, height;
    };
    // Placements of (1, 1); wide pixels halve the top's width, tall ones its height.
    for (const auto& item : {Case{{8, 4, 2, 1}, 4, 3, 1, 1, 2, 3}, Case{{8, 4, 1, 2}, 4, 4, 1, 1, 4, 2}}) {
        const Image bottom = Pattern(item.bottom.width, item.bottom.height, 4);
        const Image top = Pattern(item.topWidth, item.topHeight, 5);
        Settings settings;
        settings.x = 1;
        settings.y = 1;
        auto blender = MakeBlender();
        blender->SetSettings(settings);
        // The frame is built directly here because it has to carry the pixel proportions of the
        // case.
        boost::intrusive_ptr<Proc::IDataVideo> data(
            new Host::CpuFrame(Conf::ColorSpace::BT709, PixFmt::RGBA, item.bottom, bottom.rgba));
        blender->Process(data, ToFrame(top));
        Image expected = bottom;
        for (int y = item.y; y < item.y + item.height; ++y) {
            for (int x = item.x; x < item.x + item.width; ++x) {
                // Sampling is at the centre of a destination pixel, as a fraction of the covered
                // area. For the first case the horizontal fractions are 0.25 and 0.75, which fall
                // on the borders after the first and the third of the top's 4 pixels.
                const Rgba sample = Sample(top, (x - item.x + 0.5) / item.width, (y - item.y + 0.5) / item.height);
                Put(expected, x, y, Composite(Mode::Normal, ToUnit(bottom.At(x, y)), sample, 1.0));
            }
        }
        EXPECT_TRUE(PixelsNear(Download(data), expected))
            << "pixels " << item.bottom.aspectNumerator << ":" << item.bottom.aspectDenominator;
    }
}

TEST(ColorBlender, ATopWhollyOutsideGivesOpaqueRed) {
    const Image bottom = Pattern(4, 3);
    Image red = bottom.Map([](const auto&) { return Rgba{1, 0, 0, 1}; });
    // The first two placements only just miss: x = 4 is the bottom's width and x = -3 is minus the
    // top's width. The last two check extreme offsets; the smallest 32-bit integer has no positive
    // counterpart, so negating it would overflow.
    for (const auto& [x, y] : {std::pair{4, 0}, std::pair{-3, 0}, std::pair{0, 1 << 20},
                               std::pair{std::numeric_limits<int32_t>::min(), 0}}) {
        Settings settings;
        settings.x = x;
        settings.y = y;
        EXPECT_TRUE(PixelsNear(Blend(settings, bottom, Pattern(3, 2)), red, 0)) << x << "," << y;
    }
}

TEST(ColorBlender, ColourModeBlendsOneLayerOverTheColourAndClearsAroundIt) {
    // The output has the size of the one layer, so the placement cuts the top off at two edges.
    const Image top = Pattern(4, 3, 6);
    Settings settings;
    settings.blendMode = Mode::Screen;
    settings.colorMode = true;
    settings.color = {40, 160, 90, 255};
    settings.x = 1;
    settings.y = 1;
    auto blender = MakeBlender();
    blender->SetSettings(settings);
    const auto output = blender->ProcessData({ToFrame(top)});
    const Image actual = Download(dynamic_cast<Proc::IDataVideo*>(output.get()));

    Image expected = top;
    const Rgba color = ToUnit({40, 160, 90, 255});
    for (int y = 0; y < top.height; ++y) {
        for (int x = 0; x < top.width; ++x) {
            // Pixel (1, 1) shows the top's pixel (0, 0) and pixel (3, 2) its pixel (2, 1); the
            // top's last column and last row fall outside. Row 0 and column 0 hold the plain
            // colour, unblended.
            const bool under = x >= 1 && y >= 1;
            Put(expected, x, y, under ? Composite(Mode::Screen, color, ToUnit(top.At(x - 1, y - 1)), 1.0) : color);
        }
    }
    EXPECT_TRUE(PixelsNear(actual, expected));
}

TEST(ColorBlender, FoldsLayersBottomToTopWithoutTheColour) {
    const Image layer0 = Pattern(5, 3, 7);
    const Image layer1 = Pattern(5, 3, 8);
    const Image layer2 = Pattern(5, 3, 9);
    Settings settings;
    settings.blendMode = Mode::Multiply;
    settings.intensity = 0.8F;
    settings.colorMode = true;  // takes no part with more than one layer
    settings.color = {255, 0, 0, 255};
    auto blender = MakeBlender();
    blender->SetSettings(settings);
    const auto output = blender->ProcessData({ToFrame(layer0), ToFrame(layer1), ToFrame(layer2)});
    // The step between is an 8-bit frame too.
    const Image between = ExpectedBlend(Mode::Multiply, layer0, layer1, 0.8);
    EXPECT_TRUE(PixelsNear(Download(dynamic_cast<Proc::IDataVideo*>(output.get())),
                           ExpectedBlend(Mode::Multiply, between, layer2, 0.8)));

    const auto single = ToFrame(layer0);
    // Colour mode has to be off here, as a lone layer would otherwise be blended over the colour.
    // Without it that layer comes back as the same object, and an empty list gives null.
    settings.colorMode = false;
    blender->SetSettings(settings);
    EXPECT_EQ(blender->ProcessData({single}).get(), single.get());
    EXPECT_EQ(blender->ProcessData({}).get(), nullptr);
}

TEST(ColorBlender, IntensityZeroReturnsTheBottomItself) {
    Settings settings;
    settings.intensity = 0;
    auto blender = MakeBlender();
    blender->SetSettings(settings);
    boost::intrusive_ptr<Proc::IDataVideo> bottom = ToFrame(Pattern(3, 2));
    // The second reference keeps the first frame alive, so the comparison of addresses cannot
    // match a new frame placed where the old one was.
    const auto original = bottom;
    // The top has a different colour space, which the next test shows being refused at the default
    // intensity. At intensity 0 it must not throw.
    blender->Process(bottom, ToFrame(Pattern(3, 2, 1), false, Conf::ColorSpace::BT2020));
    EXPECT_EQ(bottom.get(), original.get());
}

TEST(ColorBlender, RefusesWhatItCannotBlendAndKeepsItsSettings) {
    auto blender = MakeBlender();
    Settings settings;
    settings.blendMode = Mode::Overlay;
    blender->SetSettings(settings);

    Settings wrong = settings;
    wrong.blendMode = static_cast<Mode>(kModeCount);
    EXPECT_THROW(blender->SetSettings(wrong), std::invalid_argument);
    // A refused change must leave the earlier settings in force, so the mode is read back after
    // the failure.
    EXPECT_EQ(blender->GetBlendSettings().blendMode, Mode::Overlay);
    EXPECT_THROW(blender->SetSettings(Core::Property::FromJsonText(R"({"blendMode": "sparkle"})")),
                 std::invalid_argument);

    boost::intrusive_ptr<Proc::IDataVideo> bottom = ToFrame(Pattern(3, 2));
    boost::intrusive_ptr<Proc::IDataVideo> none;
    EXPECT_THROW(blender->Process(bottom, none), std::invalid_argument);
    EXPECT_THROW(blender->Process(bottom, ToFrame(Pattern(3, 2), false, Conf::ColorSpace::BT2020)),
                 std::invalid_argument);
    // A missing bottom is accepted even with a missing top and stays null, whereas a missing top
    // over a real bottom throws.
    blender->Process(none, none);
    EXPECT_EQ(none.get(), nullptr);

    struct NotVideo final : RefCounted<Proc::IData> {};
    // EXPECT_THROW checks only the type, so the exception is caught by hand to compare its message
    // and the function recorded with it. The wrong layer comes second, behind a valid one.
    try {
        blender->ProcessData({ToFrame(Pattern(3, 2)), new NotVideo});
        ADD_FAILURE() << "a layer that is not video was blended";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(DescribeException(error), "Data is not video");
        EXPECT_EQ(RecordedFunction(error), "ProcessData");
    }
}

TEST(ColorBlender, TheImageBlenderKeepsItsOwnClassAndReportsStatistics) {
    auto blender = MakeBlender(Proc::SettingsEffectImageBlender::CLASS_ID);
    EXPECT_EQ(blender->GetSettings().GetClassId(), Proc::SettingsEffectImageBlender::CLASS_ID);
    // These settings name no class, and loading them must not turn the image blender into the
    // colour blender.
    blender->SetSettings(Core::Property::FromJsonText(R"({"blendMode": "difference", "x": 1})"));
    EXPECT_EQ(blender->GetSettings().GetClassId(), Proc::SettingsEffectImageBlender::CLASS_ID);
    EXPECT_EQ(blender->GetBlendSettings().x, 1);
    // The tree names the implementation, and reads back into the same settings.
    const Core::Property tree = blender->GetSettingsProperty();
    EXPECT_EQ(tree.GetChild(Conf::IPreset::KEY_TYPE_ID).Get<std::string>(), Proc::ImplNames::OGL);
    auto other = MakeBlender(Proc::SettingsEffectImageBlender::CLASS_ID);
    other->SetSettings(tree);
    EXPECT_TRUE(other->GetSettings().IsEqualTo(blender->GetSettings()));

    boost::intrusive_ptr<Proc::IDataVideo> bottom = ToFrame(Pattern(3, 2));
    blender->Process(bottom, ToFrame(Pattern(2, 2, 1)));
    Download(bottom);
    const auto statistics = blender->GetStatistic();
    // The image blender reports under the same implementation name as the colour blender. The
    // frame count is 1 because just one Process call was made on this object; loading and reading
    // settings does not count.
    EXPECT_EQ(statistics.GetChild("name").Get<std::string>(), "Kelpin::Ogl::EffectColorBlender::GetStatistic");
    EXPECT_EQ(statistics.GetChild("frameCount").Get<uint64_t>(), 1U);
    EXPECT_TRUE(statistics.HasChild("uploader"));
}

}  // namespace
}  // namespace Kelpin::Test
