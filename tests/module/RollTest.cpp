// The roll part way: the uncovered and the flat picture on the right sides of the roll, and the
// roll between them shaded and wound as a cylinder would be.
#include <algorithm>
#include <cmath>
#include <string>

#include "PictureReference.h"
#include "TestHost.h"
#include "TransitionExpectations.h"

namespace Kelpin::Test {
namespace {

constexpr int kSize = 8;

struct Case {
    const char* dir;
    const char* type;
    // Distance of pixel (x, y) of a square frame from where the incoming picture is first
    // uncovered, in pixels.
    int (*fromStart)(int x, int y, int size);
};

const Case kCases[] = {
    {"right", "roll", [](int x, int /*y*/, int /*size*/) { return x; }},
    {"left", "roll", [](int x, int /*y*/, int size) { return size - 1 - x; }},
    {"down", "roll", [](int /*x*/, int y, int /*size*/) { return y; }},
    {"up", "roll", [](int /*x*/, int y, int size) { return size - 1 - y; }},
    {"right", "unroll", [](int x, int /*y*/, int /*size*/) { return x; }},
    {"up", "unroll", [](int /*x*/, int y, int size) { return size - 1 - y; }},
};

std::string Settings(const Case& c, int size) {
    return std::string(R"({"dir": ")") + c.dir + R"(", "type": ")" + c.type + R"(", "size": )" + std::to_string(size) +
           "}";
}

TEST(TransitionRoll, WithoutThicknessIsAHardWipeInTheChosenDirection) {
    const Image a = Pattern(kSize, kSize, 0);
    const Image b = Pattern(kSize, kSize, 3);
    for (const auto& c : kCases) {
        const Image expected = Assembled(
            kSize, kSize, [&](int x, int y) { return c.fromStart(x, y, kSize) < kSize / 2 ? b.At(x, y) : a.At(x, y); });
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionRoll", Settings(c, 0), a, b, 0.5), expected, 0))
            << c.dir << " " << c.type;
    }
}

TEST(TransitionRoll, KeepsBothPicturesInPlaceOnEitherSideOfTheRoll) {
    const Image a = Pattern(kSize, kSize, 0);
    const Image b = Pattern(kSize, kSize, 3);
    for (const auto& c : kCases) {
        const bool unroll = std::string(c.type) == "unroll";
        // Size 300 half way: r = 0.2, the sheet leaves the roll at (sqrt(4.2 r) + r + 2) / 4 = 0.779
        // with radius sqrt(0.779 r) = 0.395, past a quarter turn, so the roll covers 0.384 to 0.779.
        constexpr double kNear = 0.384;
        constexpr double kFar = 0.779;
        const Image actual = RenderTwoInput("TransitionRoll", Settings(c, 300), a, b, 0.5);
        // Unrolling draws the incoming picture as the sheet, from the mirrored side.
        const double uncoveredTo = unroll ? 1 - kFar : kNear;
        const double flatFrom = unroll ? 1 - kNear : kFar;
        const Image expected = Assembled(kSize, kSize, [&](int x, int y) {
            const double place = (c.fromStart(x, y, kSize) + 0.5) / kSize;
            if (place < uncoveredTo) {
                return b.At(x, y);
            }
            return place > flatFrom ? a.At(x, y) : actual.At(x, y);
        });
        EXPECT_TRUE(PixelsNear(actual, expected, 0)) << c.dir << " " << c.type;
    }
}

/// The roll's strip at `place` (0 where the incoming picture is first uncovered, 1 at the far
/// edge), with the roll's axis at cx and radius R: the sheet's place that the pixel shows, and the
/// shading, before the picture is read there.
struct RollShade {
    double shown;
    bool inner;
    double dark;
};

RollShade ShadeRoll(double place, double cx, double radius) {
    constexpr double kPi = 3.1416;
    const double fi = std::asin(std::clamp((place - cx) / radius, -1.0, 1.0));
    const double outerTurn = cx - radius * (kPi + fi);
    const bool inner = outerTurn < 0;
    return {inner ? outerTurn + radius * (kPi + 2 * fi) : outerTurn, inner, 0.2 + 0.8 * std::cos(fi)};
}

TEST(TransitionRoll, ShadesTheRollBetweenTheUncoveredAndTheFlatPicture) {
    constexpr int kRollSize = 32;
    const Image a = Pattern(kRollSize, kRollSize, 0);
    const Image b = Pattern(kRollSize, kRollSize, 3);
    constexpr double r = 300 * 0.4 / 600;
    // Half way the roll shows mostly its inner surface; at 0.8 mostly its outer turn, and the flat
    // sheet has gone past the far edge.
    for (const double q : {0.5, 0.8}) {
        const double cx = static_cast<float>((std::sqrt((r + 4) * r) + r + 2) * 0.5 * q);
        const double radius = static_cast<float>(std::sqrt(cx * r));
        const double theta = cx / radius;
        ASSERT_GT(theta, M_PI / 2);
        const double from = cx - radius;
        const double to = std::max(cx - std::sin(theta) * radius, cx);
        for (const auto& c : kCases) {
            const bool unroll = std::string(c.type) == "unroll";
            // Unrolling plays the roll backwards from the far side, the incoming picture as the sheet.
            const Image& sheet = unroll ? b : a;
            const Image& beneath = unroll ? a : b;
            const bool alongY = c.dir[0] == 'u' || c.dir[0] == 'd';
            const Image actual = RenderTwoInput("TransitionRoll", Settings(c, 300), a, b, unroll ? 1 - q : q);
            const Image expected = Generate(kRollSize, kRollSize, [&](int x, int y) {
                const double fromStart = (c.fromStart(x, y, kRollSize) + 0.5) / kRollSize;
                const double place = unroll ? 1 - fromStart : fromStart;
                if (place < from) {
                    return Texel(beneath, x, y);
                }
                if (place > to) {
                    return Texel(sheet, x, y);
                }
                const RollShade shade = ShadeRoll(place, cx, radius);
                // Back from the roll's own axis to the frame's.
                const bool reversed = (c.fromStart(kRollSize - 1, kRollSize - 1, kRollSize) == 0) != unroll;
                const double along = reversed ? 1 - shade.shown : shade.shown;
                const double u = (x + 0.5) / kRollSize;
                const double v = (y + 0.5) / kRollSize;
                Rgba color = alongY ? Sample(sheet, u, along) : Sample(sheet, along, v);
                const double light = shade.inner ? 0 : 0.3 / (16 * (1 - shade.dark) + shade.dark);
                for (int channel = 0; channel < 3; ++channel) {
                    color[channel] = (color[channel] + light) * shade.dark;
                }
                return color;
            });
            EXPECT_TRUE(PixelsNear(actual, expected)) << c.dir << " " << c.type << " at " << q;
        }
    }
}

}  // namespace
}  // namespace Kelpin::Test
