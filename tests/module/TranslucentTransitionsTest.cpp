// Transitions that compose premultiplied colour in a scratch frame and hand out straight colour:
// translucent pictures keep their colours, against the blend worked out on the CPU and divided by
// its alpha.
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "PictureReference.h"
#include "TestHost.h"

namespace Kelpin::Test {
namespace {

constexpr std::array<uint8_t, 4> kA{200, 40, 90, 128};
constexpr std::array<uint8_t, 4> kB{30, 160, 220, 100};
constexpr std::array<uint8_t, 4> kOpaqueA{255, 0, 0, 255};
constexpr std::array<uint8_t, 4> kOpaqueB{0, 0, 255, 255};
constexpr std::array<uint8_t, 4> kClear{0, 0, 0, 0};

Rgba Premultiplied(const std::array<uint8_t, 4>& pixel) {
    const Rgba unit = ToUnit(pixel);
    return {unit[0] * unit[3], unit[1] * unit[3], unit[2] * unit[3], unit[3]};
}

/// Premultiplied colour back to straight; transparent black where nothing is left.
Rgba Straight(const Rgba& premultiplied) {
    if (premultiplied[3] <= 0) {
        return {0, 0, 0, 0};
    }
    return {premultiplied[0] / premultiplied[3], premultiplied[1] / premultiplied[3],
            premultiplied[2] / premultiplied[3], premultiplied[3]};
}

/// `top` over `bottom` with premultiplied "over" (source 1, destination 1 - source alpha).
Rgba Over(const Rgba& top, const Rgba& bottom) {
    Rgba result{};
    for (int c = 0; c < 4; ++c) {
        result[c] = top[c] + bottom[c] * (1 - top[3]);
    }
    return result;
}

std::array<uint8_t, 4> Bytes(const Rgba& color) {
    return {ToByte(color[0]), ToByte(color[1]), ToByte(color[2]), ToByte(color[3])};
}

struct Size {
    int width;
    int height;
};
const std::vector<Size> kSizes{{1920, 1080}, {333, 197}};

TEST(TranslucentTransitions, PageTurnComposesPremultipliedAndHandsOutStraightColour) {
    const Rgba aOverB = Straight(Over(Premultiplied(kA), Premultiplied(kB)));
    const Rgba bAlone = ToUnit(kB);
    for (const Size size : kSizes) {
        const Image a = Solid(size.width, size.height, kA);
        const Image b = Solid(size.width, size.height, kB);
        for (const char* type : {"plain", "framed"}) {
            const std::string settings = fmt::format(R"({{"type": "{}"}})", type);
            // Where the flat sheet lies over the full background, opaque pictures show exactly A;
            // where nothing covers it, exactly B; where nothing is drawn, nothing. Those places
            // keep those roles with translucent pictures; the curl and the faded edges are skipped.
            for (const double progress : {0.0, 0.5, 1.0}) {
                const Image roles =
                    RenderTwoInput("TransitionPageturn", settings, Solid(size.width, size.height, kOpaqueA),
                                   Solid(size.width, size.height, kOpaqueB), progress);
                // An opaque sheet hides the background's faded edges, which a translucent one shows.
                const Image background =
                    RenderTwoInput("TransitionPageturn", settings, Solid(size.width, size.height, kClear),
                                   Solid(size.width, size.height, kOpaqueB), progress);
                const Image output = RenderTwoInput("TransitionPageturn", settings, a, b, progress);
                const std::array<uint8_t, 4> expectedOver = Bytes(aOverB);
                const std::array<uint8_t, 4> expectedBeneath = Bytes(bAlone);
                constexpr std::array<uint8_t, 4> kNothing{0, 0, 0, 0};
                int checked = 0;
                int wrong = 0;
                std::string first;
                for (int y = 0; y < size.height; ++y) {
                    for (int x = 0; x < size.width; ++x) {
                        const auto role = roles.At(x, y);
                        const bool bareBackground = background.At(x, y) == kOpaqueB;
                        const std::array<uint8_t, 4>* expected = nullptr;
                        if (role == kOpaqueA && bareBackground) {
                            expected = &expectedOver;
                        } else if (role == kOpaqueB && bareBackground) {
                            expected = &expectedBeneath;
                        } else if (role[3] == 0) {
                            expected = &kNothing;
                        } else {
                            continue;
                        }
                        ++checked;
                        const auto actual = output.At(x, y);
                        bool near = true;
                        for (int c = 0; c < 4; ++c) {
                            near = near && std::abs(actual[c] - (*expected)[c]) <= 1;
                        }
                        if (!near && wrong++ == 0) {
                            first = fmt::format("pixel {},{} is {} where {} was expected", x, y, fmt::join(actual, ","),
                                                fmt::join(*expected, ","));
                        }
                    }
                }
                const std::string where = fmt::format("{} at {} on {}x{}", type, progress, size.width, size.height);
                EXPECT_EQ(wrong, 0) << where << ": " << wrong << " of " << checked << " pixels wrong, " << first;
                // The ends are the flat sheet and the bare background everywhere; half way both
                // show in large parts.
                EXPECT_GT(checked, size.width * size.height * (progress == 0.5 ? 0.3 : 0.99)) << where;
            }
        }
    }
}

TEST(TranslucentTransitions, SmearAddsPremultipliedAndHandsOutStraightColour) {
    // A flat picture smears into itself, so each pixel is the weighted sum of the two colours.
    for (const Size size : kSizes) {
        for (const double progress : {0.0, 0.5, 1.0}) {
            Rgba sum{};
            for (int c = 0; c < 4; ++c) {
                sum[c] = Premultiplied(kA)[c] * (1 - progress) + Premultiplied(kB)[c] * progress;
            }
            const Image expected = Generate(size.width, size.height, [&](int, int) { return Straight(sum); });
            EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionSmear", "{}", Solid(size.width, size.height, kA),
                                                  Solid(size.width, size.height, kB), progress),
                                   expected))
                << "at " << progress << " on " << size.width << "x" << size.height;
        }
    }
}

}  // namespace
}  // namespace Kelpin::Test
