// The blur, fade and glitch transitions against pictures worked out on the CPU.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "PictureReference.h"
#include "TestHost.h"
#include "TransitionExpectations.h"
#include "TransitionSampling.h"
#include "foundation/Exception.h"
#include "settings/transitions/CompositeTransitionSettings.h"

namespace Kelpin::Test {
namespace {

double BlurWidth(double amount) {
    return amount * 1.6666666666666667 + 0.5;
}

TEST(BlurTransition, BlursThePictureItsDirectionNames) {
    const Image a = Pattern(12, 8, 0);
    const Image b = Pattern(12, 8, 3);
    const double p = 0.25;
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionBlur", R"({"direction": "blurOutgoing"})", a, b, p),
                           MixedBy(GaussianBlurred(a, BlurWidth(p)), b, [&](double, double) { return p; })));
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionBlur", R"({"direction": "focusIncoming"})", a, b, p),
                           MixedBy(GaussianBlurred(b, BlurWidth(1 - p)), a, [&](double, double) { return 1 - p; })));
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionBlur", R"({"direction": "both"})", a, b, p),
                           MixedBy(GaussianBlurred(a, BlurWidth(p)), GaussianBlurred(b, BlurWidth(1 - p)),
                                   [&](double, double) { return p; })));
}

TEST(BlurTransition, TakesAtMostOneFrameMoreThanTheCrossfadeInEveryDirection) {
    // Each direction at a width of its own, after a crossfade of that size, whose inputs and output
    // the pool then holds: what the blur makes beyond them shows as bytes pooled once it is gone.
    int width = 320;
    constexpr int kHeight = 180;
    for (const char* direction : {"blurOutgoing", "focusIncoming", "both"}) {
        const Image a = Pattern(width, kHeight, 0);
        const Image b = Pattern(width, kHeight, 3);
        EmptyTexturePool();
        RenderTwoInput("TransitionCrossfade", "", a, b, 0.4);
        const std::size_t pooled = TexturesInUseAndBytesPooled().second;
        RenderTwoInput("TransitionBlur", fmt::format(R"({{"direction": "{}"}})", direction), a, b, 0.4);
        const std::size_t made = TexturesInUseAndBytesPooled().second - pooled;
        EXPECT_LE(made, static_cast<std::size_t>(width) * kHeight * 4) << direction << ": " << made << " bytes made";
        width += 2;
    }
}

TEST(FadeTransition, FadesTheOutgoingPictureOutThenTheIncomingOneIn) {
    const Image a = Pattern(6, 4, 0);
    const Image b = Pattern(6, 4, 3);
    const auto faded = [](const Image& picture, double factor) {
        return picture.Map([&](const std::array<double, 4>& c) { return std::array{c[0], c[1], c[2], c[3] * factor}; });
    };
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionFadeInFadeOut", "", a, b, 0.25), faded(a, 0.5)));
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionFadeInFadeOut", "", a, b, 0.875), faded(b, 0.75)));
}

TEST(GlitchTransition, PixelatesInSquaresThatGrowTowardsTheMiddle) {
    const Image a = Pattern(16, 10, 0);
    const Image b = Pattern(16, 10, 3);
    const double p = 0.31;
    // The distance from the end goes up in steps of 1/50: 0.31 of the way the squares are
    // 2 x 0.32 / 20 = 0.032 a side, sampled at their centres.
    const double square = 2 * (std::ceil(p * 50) / 50) / 20;
    const Image expected = Computed(16, 10, [&](double u, double v) {
        const double su = (std::floor(u / square) + 0.5) * square;
        const double sv = (std::floor(v / square) + 0.5) * square;
        const Rgba from = Sample(a, su, sv);
        const Rgba to = Sample(b, su, sv);
        Rgba mixed{};
        for (int c = 0; c < 4; ++c) {
            mixed[c] = from[c] + (to[c] - from[c]) * p;
        }
        return mixed;
    });
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionGlitch", R"({"type": "pixelate"})", a, b, p), expected));
}

double Smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

TEST(GlitchTransition, PushesEachPictureAboutByTheOtherThroughAGreyFlash) {
    constexpr int kWidth = 12;
    constexpr int kHeight = 8;
    const Image a = Pattern(kWidth, kHeight, 0);
    const Image b = Pattern(kWidth, kHeight, 3);
    const auto easeInOut = [](double t) {
        return t <= 0 || t >= 1 ? t : t < 0.5 ? 0.5 * std::pow(2, 20 * t - 10) : 1 - 0.5 * std::pow(2, 10 - 20 * t);
    };
    // A picture's colour moves the point at which the other is read.
    const auto displaced = [](const Rgba& by, double u, double v, double depth, double textureDepth, double strength) {
        return std::array<double, 2>{u + (by[0] * (depth - textureDepth) + textureDepth * depth) * strength,
                                     v + (by[1] * (depth - textureDepth) + textureDepth * depth) * strength};
    };
    for (const double p : {0.3, 0.7}) {
        const double eased = easeInOut(p);
        const double easedOut = 1 - std::pow(2, -10 * p);
        const Image expected = Computed(kWidth, kHeight, [&](double u, double v) {
            Rgba outgoing = Sample(a, u, v);
            Rgba incoming = Sample(b, u, v);
            const auto [iu, iv] = displaced(outgoing, u, v, 0.33, 0.7, 1 - eased);
            const auto [ou, ov] = displaced(incoming, u, v, 0.33, 0.5, easedOut);
            const Rgba displacedIncoming = Sample(b, iu, iv);
            const Rgba displacedOutgoing = Sample(a, ou, ov);
            double grey = 0;
            const double luma[3] = {0.299, 0.587, 0.114};
            for (int c = 0; c < 3; ++c) {
                grey += std::min(displacedIncoming[c], displacedOutgoing[c]) * luma[c];
            }
            const Rgba flash{2 * grey, 2 * grey, 2 * grey, 2};
            Rgba result{};
            for (int c = 0; c < 4; ++c) {
                outgoing[c] += (flash[c] - outgoing[c]) * Smoothstep(0, 0.5, p);
                incoming[c] += (displacedIncoming[c] - incoming[c]) * Smoothstep(1, 0.5, p);
                result[c] = outgoing[c] + (incoming[c] - outgoing[c]) * eased;
            }
            return result;
        });
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionGlitch", R"({"type": "grayFlash"})", a, b, p), expected))
            << "at " << p;
    }
}

TEST(GlitchTransition, SwapsTheGlitchedStreamsWithinAHundredthOfTheMiddle) {
    // Both streams get the same glitch, so the picture of a pair of equal inputs is that input's
    // glitched stream, and the swap's weight can be read from the mix of the two.
    constexpr int kWidth = 16;
    constexpr int kHeight = 8;
    const Image a = Pattern(kWidth, kHeight, 0);
    const Image b = Pattern(kWidth, kHeight, 3);
    const std::string settings = R"({"type": "streamSwap"})";
    for (const auto& [p, weight] :
         {std::pair{0.485, 0.0}, std::pair{0.495, 0.25}, std::pair{0.505, 0.75}, std::pair{0.515, 1.0}}) {
        const Image outgoing = RenderTwoInput("TransitionGlitch", settings, a, a, p);
        const Image incoming = RenderTwoInput("TransitionGlitch", settings, b, b, p);
        EXPECT_TRUE(
            PixelsNear(RenderTwoInput("TransitionGlitch", settings, a, b, p), MixPictures(outgoing, incoming, weight)))
            << "at " << p;
    }
}

TEST(GlitchTransition, RefusesAnUnknownTypeWhenItDraws) {
    Proc::SettingsTransitionGlitch settings;
    settings.type = static_cast<Proc::SettingsTransitionGlitch::Type>(4);
    const Image a = Pattern(4, 4, 0);
    try {
        RenderTwoInput("TransitionGlitch", settings, a, a, 0.5);
        ADD_FAILURE() << "type 4 was drawn";
    } catch (const std::exception& error) {
        EXPECT_EQ(DescribeException(error), "Unknow glitch type: 4");
        EXPECT_EQ(RecordedFunction(error), "operator ()");
    }
}

/// The tape roll's shake for the step k = floor(30 p): the shader's hash of the point (k, k) through
/// the identity seed, worked in single precision as the GPU works it, over 25. One rounding of
/// the hash's dot product moves its sine by thousands of steps of 1/25, so each order a driver
/// may compile it in is given: plain, and fused into a multiply-add either way round.
std::vector<double> TapeShakes(double progress) {
    const float k = std::floor(static_cast<float>(progress) * 30.0F);
    const float seed = 2 * k + 1;
    const volatile float byX = seed * 12.9898F;
    const volatile float byY = seed * 78.233F;
    std::vector<double> shakes;
    for (const float dot : {byX + byY, std::fma(seed, 78.233F, byX), std::fma(seed, 12.9898F, byY)}) {
        const float hashed = std::sin(dot) * 43758.5453F;
        shakes.push_back((hashed - std::floor(hashed)) / 25.0);
    }
    return shakes;
}

TEST(GlitchTransition, RollsTheTapeUpFromTheOutgoingPictureToTheIncomingOne) {
    // Green runs along one wave over A's height and on into B's, so that the rolled picture is
    // smooth across the seam and around the repeat, and any vertical offset changes it.
    constexpr int kWidth = 24;
    constexpr int kHeight = 64;
    const auto wave = [](double w) { return 0.5 + 0.45 * std::sin(3 * std::numbers::pi * w); };
    const Image a = Shade(kWidth, kHeight, [&](int, int, double u, double v) {
        return Rgba{0.2 + 0.6 * u, wave(v), 0.9 - 0.5 * v, 0.7 + 0.3 * u};
    });
    const Image b = Shade(kWidth, kHeight, [&](int, int, double u, double v) {
        return Rgba{0.9 - 0.7 * u, wave(v + 1), 0.3 + 0.4 * u * v, 1 - 0.3 * u};
    });
    // Below 0.4 the outgoing picture, above 0.6 the incoming one, between them rolling up; within
    // 0.2 of the middle in green alone. The worn tape on top is the tape effect itself at clock 0.
    for (const double p : {0.25, 0.41, 0.5, 0.58, 0.65}) {
        const Image output = RenderTwoInput("TransitionGlitch", R"({"type": "tapeRoll"})", a, b, p);
        const float intensity = std::pow(static_cast<float>(1 - 2 * std::abs(p - 0.5)), 4.0F);
        auto tape = MakeEffect("EffectVHS", fmt::format(R"({{"intensity": {}, "drawBorder": false}})", intensity));
        ::testing::AssertionResult matched = ::testing::AssertionFailure();
        for (const double shake : TapeShakes(p)) {
            const Image rolled = Shade(kWidth, kHeight, [&](int, int, double u, double v) {
                const double y = v + shake;
                Rgba colour{};
                if (p < 0.4) {
                    colour = Sample(a, u, y, Wrap::Repeat);
                } else if (p > 0.6) {
                    colour = Sample(b, u, y, Wrap::Repeat);
                } else {
                    const double roll = (p + 0.1 - 0.5) / 0.2;
                    colour =
                        y + roll > 1 ? Sample(b, u, y + roll - 1, Wrap::Repeat) : Sample(a, u, y + roll, Wrap::Repeat);
                }
                if (std::abs(p - 0.5) < 0.2) {
                    colour = {colour[1], colour[1], colour[1], colour[3]};
                }
                return colour;
            });
            const ::testing::AssertionResult near = PixelsNear(output, RenderFrame(*tape, rolled));
            if (near || shake == TapeShakes(p).front()) {
                matched = near;
            }
            if (near) {
                break;
            }
        }
        EXPECT_TRUE(matched) << "at " << p;
    }
}

TEST(GlitchTransition, ChangesTypeWhileRunningAndPlaysItsDefaultsBeforeAnySettings) {
    const Image a = Pattern(16, 10, 0);
    const Image b = Pattern(16, 10, 3);
    const auto make = [] {
        auto effect = Factory().CreateTwoInputEffect("TransitionGlitch", Proc::ImplNames::OGL, nullptr);
        effect->SetProgress({0, 1000000});
        return effect;
    };
    const auto render = [&](Proc::ITwoInputEffectVideo& effect, int64_t time) {
        boost::intrusive_ptr<Proc::IDataVideo> first = ToFrame(a, false, Conf::ColorSpace::BT709, time, 0);
        effect.Process(first, ToFrame(b, false, Conf::ColorSpace::BT709, time, 0));
        return Download(first);
    };
    EXPECT_NO_THROW(render(*make(), 300000));
    // The first frame is rendered with a type that needs no inner effects, so the stream swap
    // that follows finds none made for it yet.
    auto effect = make();
    effect->SetSettings(Core::Property::FromJsonText(R"({"type": "pixelate"})"));
    EXPECT_NO_THROW(render(*effect, 300000));
    for (const char* type : {"streamSwap", "tapeRoll", "grayFlash", "streamSwap"}) {
        effect->SetSettings(Core::Property::FromJsonText(fmt::format(R"({{"type": "{}"}})", type)));
        EXPECT_NO_THROW(render(*effect, 600000)) << type;
    }
    // Past the swap the stream shown is the incoming one: its glitch leaves most of it alone.
    const Image late = render(*effect, 900000);
    int closerToIncoming = 0;
    for (std::size_t i = 0; i < late.rgba.size(); ++i) {
        closerToIncoming += std::abs(late.rgba[i] - b.rgba[i]) < std::abs(late.rgba[i] - a.rgba[i]) ? 1 : 0;
    }
    EXPECT_GT(closerToIncoming, static_cast<int>(late.rgba.size()) / 2);
}

}  // namespace
}  // namespace Kelpin::Test
