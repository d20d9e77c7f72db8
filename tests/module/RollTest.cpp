// The roll part way: the uncovered and the flat picture on the right sides of the roll.
#include <string>

#include "TestHost.h"
#include "TransitionExpectations.h"

namespace Kelpin::Test {
namespace {

constexpr int kSize = 8;

struct Case {
    const char* dir;
    const char* type;
    // Distance of pixel (x, y) from where the incoming picture is first uncovered, in pixels.
    int (*fromStart)(int x, int y);
};

const Case kCases[] = {
    {"right", "roll", [](int x, int /*y*/) { return x; }},
    {"left", "roll", [](int x, int /*y*/) { return kSize - 1 - x; }},
    {"down", "roll", [](int /*x*/, int y) { return y; }},
    {"up", "roll", [](int /*x*/, int y) { return kSize - 1 - y; }},
    {"right", "unroll", [](int x, int /*y*/) { return x; }},
    {"up", "unroll", [](int /*x*/, int y) { return kSize - 1 - y; }},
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
            kSize, kSize, [&](int x, int y) { return c.fromStart(x, y) < kSize / 2 ? b.At(x, y) : a.At(x, y); });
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
            const double place = (c.fromStart(x, y) + 0.5) / kSize;
            if (place < uncoveredTo) {
                return b.At(x, y);
            }
            return place > flatFrom ? a.At(x, y) : actual.At(x, y);
        });
        EXPECT_TRUE(PixelsNear(actual, expected, 0)) << c.dir << " " << c.type;
    }
}

}  // namespace
}  // namespace Kelpin::Test
