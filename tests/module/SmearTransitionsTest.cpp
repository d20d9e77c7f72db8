// The smear, the whoosh and the zoom blur part way, against their taps worked out on the CPU.
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "PictureReference.h"
#include "TestHost.h"
#include "TransitionExpectations.h"
#include "TransitionSampling.h"
#include "settings/transitions/SmearTransitionSettings.h"

namespace Kelpin::Test {
namespace {

TEST(TransitionSmear, SmearsBothPicturesTheNamedWayAndAddsThemWeightedByAlpha) {
    constexpr int kWidth = 12;
    constexpr int kHeight = 8;
    const Image a = Pattern(kWidth, kHeight, 1);
    const Image b = Pattern(kWidth, kHeight, 4);
    struct Case {
        const char* direction;
        double du;
        double dv;
    };
    const double progress = 0.5;
    // Each picture half way is smeared over half the longest length: twenty taps trailing back
    // from each point over 0.25 of the frame.
    const double smear = 0.5 * 0.5;
    for (const Case c : {Case{"right", 1, 0}, Case{"left", -1, 0}, Case{"up", 0, -1}, Case{"down", 0, 1}}) {
        const Image expected = Computed(kWidth, kHeight, [&](double u, double v) {
            Rgba sum{};
            for (int i = 0; i < 20; ++i) {
                const double back = i * smear / 19;
                for (const auto& [image, weight] : {std::pair{&a, 1 - progress}, std::pair{&b, progress}}) {
                    const Rgba tap = Sample(*image, u - back * c.du, v - back * c.dv);
                    for (int k = 0; k < 3; ++k) {
                        sum[k] += tap[k] * tap[3] * weight / 20;
                    }
                    sum[3] += tap[3] * weight / 20;
                }
            }
            // Added up premultiplied, handed out straight.
            for (int k = 0; k < 3; ++k) {
                sum[k] = sum[3] > 0 ? sum[k] / sum[3] : 0;
            }
            return sum;
        });
        const std::string settings = std::string(R"({"length": 0.5, "direction": ")") + c.direction + "\"}";
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionSmear", settings, a, b, progress), expected, 2))
            << c.direction;
    }
}

TEST(TransitionSmear, MatricesSmearNeitherPictureWhereItShowsAlone) {
    Proc::SettingsTransitionSmear settings;
    std::array<float, 9> first{};
    std::array<float, 9> second{};
    settings.GetMatrices(first.data(), second.data(), 0);
    EXPECT_EQ(first, (std::array<float, 9>{}));
    EXPECT_NE(second[6], 0);
    settings.GetMatrices(first.data(), second.data(), 1);
    EXPECT_EQ(second, (std::array<float, 9>{}));
    // The outgoing picture moves right, in texture u, by the longest smear.
    EXPECT_NEAR(19 * 0.025 * std::pow(first[6], 3), settings.length, 1e-6);
    EXPECT_EQ(first[7], 0);
}

TEST(TransitionWhoosh, SweepsAcrossMirroredCopiesOntoTheUprightIncomingPicture) {
    // Without blur, the view has moved 3 x progress frames; three tenths of a frame are whole
    // pixels of a 10 x 10 frame.
    constexpr int kSize = 10;
    const Image a = Pattern(kSize, kSize, 1);
    const Image b = Pattern(kSize, kSize, 4);
    struct Case {
        const char* direction;
        double progress;
        double du;
        double dv;
    };
    const Case cases[] = {
        {"fromLeft", 0.9, -1, 0}, {"fromRight", 0.1, 1, 0}, {"fromTop", 0.9, 0, -1}, {"fromBottom", 0.9, 0, 1}};
    for (const auto& c : cases) {
        const Image expected = Computed(kSize, kSize, [&](double u, double v) {
            double su = u + 3 * c.progress * c.du;
            double sv = v + 3 * c.progress * c.dv;
            if (su > -1 && su < 2 && sv > -1 && sv < 2) {
                return Sample(a, Mirrored(su), Mirrored(sv));
            }
            su += c.du != 0 ? 1 : 0;
            sv += c.dv != 0 ? 1 : 0;
            return Sample(b, Mirrored(su), Mirrored(sv));
        });
        const std::string settings = std::string(R"({"maxMotionBlurScale": 0, "direction": ")") + c.direction + "\"}";
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionWhoosh", settings, a, b, c.progress), expected))
            << c.direction;
    }
}

TEST(TransitionWhoosh, BlursAlongTheMotionWithTenStratifiedTaps) {
    // From one solid picture to another the taps that reach past the seam between them count in
    // tenths. At 0.45 the view has moved 1.35 frames and the blur reaches 0.45 frames, nine
    // tenths of half the maximum, 1.
    constexpr int kSize = 40;
    constexpr double kProgress = 0.45;
    constexpr double kMaximum = 1;
    const double reach = kMaximum * 0.5 - std::abs(2 * kProgress - 1) * kMaximum * 0.5;
    const std::array<uint8_t, 4> outgoing{200, 40, 120, 255};
    const std::array<uint8_t, 4> incoming{20, 230, 60, 140};
    const Image a = Solid(kSize, kSize, outgoing);
    const Image b = Solid(kSize, kSize, incoming);
    struct Case {
        const char* direction;
        bool alongV;
        double sense;
    };
    for (const Case& c : {Case{"fromLeft", false, -1}, Case{"fromRight", false, 1}, Case{"fromTop", true, -1},
                          Case{"fromBottom", true, 1}}) {
        const std::string settings = std::string(R"({"maxMotionBlurScale": 1, "direction": ")") + c.direction + "\"}";
        const Image out = RenderTwoInput("TransitionWhoosh", settings, a, b, kProgress);
        int worst = 0;
        std::string where;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const double along = ((c.alongV ? y : x) + 0.5) / kSize;
                // How far the taps have to reach to pass the seam; the random start r in [0, 1)
                // puts tap i at (r + i) / 10 of the reach.
                const double toSeam = 1.5 - 3 * kProgress + c.sense * (0.5 - along);
                int fewest = 0;
                int most = 0;
                for (int i = 0; i < 10; ++i) {
                    fewest += i * reach / 10 > toSeam + 1e-4 ? 1 : 0;
                    most += (i + 1) * reach / 10 >= toSeam - 1e-4 ? 1 : 0;
                }
                int error = 256;
                for (int taps = fewest; taps <= most; ++taps) {
                    const Rgba expected = MixPlain(outgoing, incoming, taps / 10.0);
                    int tapError = 0;
                    for (int k = 0; k < 4; ++k) {
                        tapError = std::max(tapError, std::abs(out.At(x, y)[k] - ToByte(expected[k])));
                    }
                    error = std::min(error, tapError);
                }
                if (error > worst) {
                    worst = error;
                    where = std::to_string(x) + ", " + std::to_string(y) + ": " + std::to_string(fewest) + " to " +
                            std::to_string(most) + " taps past the seam";
                }
            }
        }
        EXPECT_LE(worst, 1) << c.direction << ", worst at " << where;
    }
}

/// A picture zoomed by z about the centre (in for z > 0, out with mirrored copies for z < 0) and
/// blurred towards the centre by b.
Rgba ZoomBlurred(const Image& image, double u, double v, double zoom, double blur) {
    const double cu = u + (0.5 - u) * zoom;
    const double cv = v + (0.5 - v) * zoom;
    const double du = 0.5 - cu;
    const double dv = 0.5 - cv;
    const double length = std::hypot(du, dv);
    Rgba sum{};
    for (int i = 0; i <= 20; ++i) {
        double su = cu + length * du * blur / 20 * i;
        double sv = cv + length * dv * blur / 20 * i;
        if (zoom < 0) {
            su = Mirrored(su);
            sv = Mirrored(sv);
        }
        const Rgba tap = Sample(image, su, sv);
        for (int k = 0; k < 4; ++k) {
            sum[k] += tap[k] / 21;
        }
    }
    return sum;
}

TEST(TransitionZoomBlur, EachPictureZoomsTheWayItsTypeNames) {
    constexpr int kWidth = 12;
    constexpr int kHeight = 8;
    const Image a = Pattern(kWidth, kHeight, 1);
    const Image b = Pattern(kWidth, kHeight, 4);
    struct Case {
        const char* type;
        double outgoingSign;
        double incomingSign;
    };
    for (const Case c : {Case{"inOut", 1, -1}, Case{"outIn", -1, 1}, Case{"inIn", 1, 1}, Case{"outOut", -1, -1}}) {
        // Overlap 0 cuts at 0.5, where both zooms are full; with power 1 they are half at 0.25 and 0.75.
        const std::string settings = fmt::format(
            R"({{"zoomBlurType": "{}", "zoomBlurZoom": 0.4, "zoomBlurBlur": 1.5, "zoomBlurPower": 1,
                "zoomBlurOverlap": 0}})",
            c.type);
        const Image early = Computed(kWidth, kHeight, [&](double u, double v) {
            return ZoomBlurred(a, u, v, 0.2 * c.outgoingSign, 0.75 * c.outgoingSign);
        });
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionZoomBlur", settings, a, b, 0.25), early, 2)) << c.type;
        const Image late = Computed(kWidth, kHeight, [&](double u, double v) {
            return ZoomBlurred(b, u, v, 0.2 * c.incomingSign, 0.75 * c.incomingSign);
        });
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionZoomBlur", settings, a, b, 0.75), late, 2)) << c.type;
    }
}

TEST(TransitionZoomBlur, MixesOnlyWithinTheOverlapAndRefusesAnUnknownType) {
    constexpr int kSize = 6;
    const Image a = Pattern(kSize, kSize, 1);
    const Image b = Pattern(kSize, kSize, 4);
    // Overlap 0.5: c = 0.75, and at 0.5 the zooms are (0.5 / 0.75)^2 of full.
    const double k = std::pow(0.5 / 0.75, 2.0);
    const Image expected = Computed(kSize, kSize, [&](double u, double v) {
        return MixRgba(ZoomBlurred(a, u, v, 0.3 * k, 0), ZoomBlurred(b, u, v, 0.3 * k, 0), 0.5);
    });
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionZoomBlur",
                                          R"({"zoomBlurType": "inIn", "zoomBlurZoom": 0.3, "zoomBlurBlur": 0,
                                              "zoomBlurOverlap": 0.5})",
                                          a, b, 0.5),
                           expected, 2));
    Proc::SettingsTransitionZoomBlur unknown;
    unknown.zoomBlurType = static_cast<Proc::SettingsTransitionZoomBlur::Type>(4);
    try {
        RenderTwoInput("TransitionZoomBlur", unknown, a, b, 0.5);
        ADD_FAILURE() << "an undefined zoom blur type was rendered";
    } catch (const std::invalid_argument& error) {
        // The message's first line; a call stack follows it.
        const std::string text = error.what();
        EXPECT_EQ(text.substr(0, text.find('\n')), "Invalid zoom blur transition type");
    }
}

}  // namespace
}  // namespace Kelpin::Test
