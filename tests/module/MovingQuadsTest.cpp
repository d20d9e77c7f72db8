// The moving-quad transitions part way, against pictures assembled on the CPU from shifted,
// scaled or uncovered parts of the inputs. Moves are whole pixels, so no filtering enters.
#include <cmath>
#include <functional>
#include <string>

#include "TestHost.h"
#include "TransitionExpectations.h"
#include "proc/Effect.h"

namespace Kelpin::Test {
namespace {

constexpr int kSize = 8;
using Pixel = std::array<uint8_t, 4>;

const Image& A() {
    static const Image image = Pattern(kSize, kSize, 0);
    return image;
}
const Image& B() {
    static const Image image = Pattern(kSize, kSize, 3);
    return image;
}

/// A picture made of `inside` where `where` holds and of `outside` elsewhere.
Image Split(const std::function<bool(int x, int y)>& where, const std::function<Pixel(int x, int y)>& inside,
            const std::function<Pixel(int x, int y)>& outside) {
    return Assembled(kSize, kSize, [&](int x, int y) { return where(x, y) ? inside(x, y) : outside(x, y); });
}

std::function<Pixel(int, int)> From(const Image& image, int dx = 0, int dy = 0) {
    return [&image, dx, dy](int x, int y) { return image.At(x + dx, y + dy); };
}

TEST(TransitionBarnDoor, DoorsOpenOnTheIncomingOrCloseOverTheOutgoingPicture) {
    // Half way the doors have moved a quarter of the frame, two pixels, from their closed place.
    struct Case {
        const char* direction = nullptr;
        Image expected;
    };
    const Case cases[] = {
        {"openLeftRight", Split([](int x, int /*y*/) { return x < 2; }, From(A(), 2),
                                [](int x, int y) { return x >= 6 ? A().At(x - 2, y) : B().At(x, y); })},
        {"closeTopBottom", Split([](int /*x*/, int y) { return y < 2; }, From(B(), 0, 2),
                                 [](int x, int y) { return y >= 6 ? B().At(x, y - 2) : A().At(x, y); })},
        {"openTopBottom", Split([](int /*x*/, int y) { return y < 2; }, From(A(), 0, 2),
                                [](int x, int y) { return y >= 6 ? A().At(x, y - 2) : B().At(x, y); })},
        {"closeLeftRight", Split([](int x, int /*y*/) { return x < 2; }, From(B(), 2),
                                 [](int x, int y) { return x >= 6 ? B().At(x - 2, y) : A().At(x, y); })},
        {"openQuarters",
         Split([](int x, int y) { return (x < 2 || x >= 6) && (y < 2 || y >= 6); },
               [](int x, int y) { return A().At(x < 2 ? x + 2 : x - 2, y < 2 ? y + 2 : y - 2); }, From(B()))},
        {"closeQuarters",
         Split([](int x, int y) { return (x < 2 || x >= 6) && (y < 2 || y >= 6); },
               [](int x, int y) { return B().At(x < 2 ? x + 2 : x - 2, y < 2 ? y + 2 : y - 2); }, From(A()))},
    };
    for (const auto& c : cases) {
        const std::string settings = std::string(R"({"direction": ")") + c.direction + "\"}";
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionBarnDoor", settings, A(), B(), 0.5), c.expected, 0))
            << c.direction;
    }
}

TEST(TransitionBlinds, UncoversEachStripFromItsTopEdge) {
    const Image expected = Split([](int /*x*/, int y) { return y % 2 == 0; }, From(B()), From(A()));
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionBlinds", "", A(), B(), 0.5), expected, 0));
}

TEST(TransitionSlide, SlidesInFromTheNamedEdgeOrCorner) {
    struct Case {
        const char* direction = nullptr;
        Image expected;
    };
    // A quarter of the way: the incoming picture's far quarter, two pixels, has come in.
    const Case cases[] = {
        {"fromLeft", Split([](int x, int /*y*/) { return x < 2; }, From(B(), 6), From(A()))},
        {"fromRight", Split([](int x, int /*y*/) { return x >= 6; }, From(B(), -6), From(A()))},
        {"fromTop", Split([](int /*x*/, int y) { return y < 2; }, From(B(), 0, 6), From(A()))},
        {"fromBottom", Split([](int /*x*/, int y) { return y >= 6; }, From(B(), 0, -6), From(A()))},
        {"fromTopLeft", Split([](int x, int y) { return x < 2 && y < 2; }, From(B(), 6, 6), From(A()))},
        {"fromTopRight", Split([](int x, int y) { return x >= 6 && y < 2; }, From(B(), -6, 6), From(A()))},
        {"fromBottomLeft", Split([](int x, int y) { return x < 2 && y >= 6; }, From(B(), 6, -6), From(A()))},
        {"fromBottomRight", Split([](int x, int y) { return x >= 6 && y >= 6; }, From(B(), -6, -6), From(A()))},
    };
    for (const auto& c : cases) {
        const std::string settings = std::string(R"({"direction": ")") + c.direction + "\"}";
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionSlide", settings, A(), B(), 0.25), c.expected, 0))
            << c.direction;
    }
}

TEST(TransitionPush, PushesTheOutgoingPictureOutFromTheNamedEdge) {
    struct Case {
        const char* dir = nullptr;
        Image expected;
    };
    const Case cases[] = {
        {"fromRight", Split([](int x, int /*y*/) { return x >= 6; }, From(B(), -6), From(A(), 2))},
        {"fromLeft", Split([](int x, int /*y*/) { return x < 2; }, From(B(), 6), From(A(), -2))},
        {"fromTop", Split([](int /*x*/, int y) { return y < 2; }, From(B(), 0, 6), From(A(), 0, -2))},
        {"fromBottom", Split([](int /*x*/, int y) { return y >= 6; }, From(B(), 0, -6), From(A(), 0, 2))},
    };
    for (const auto& c : cases) {
        const std::string settings = std::string(R"({"dir": ")") + c.dir + "\"}";
        EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionPush", settings, A(), B(), 0.25), c.expected, 0)) << c.dir;
    }
}

TEST(TransitionScale, ScalesOnePictureAboutTheCentre) {
    // Pictures made of 2 x 2 blocks show their 4 x 4 originals exactly at half size.
    const Image smallA = Pattern(kSize / 2, kSize / 2, 1);
    const Image smallB = Pattern(kSize / 2, kSize / 2, 4);
    const auto blocks = [](const Image& small) {
        return Assembled(kSize, kSize, [&](int x, int y) { return small.At(x / 2, y / 2); });
    };
    const Image a = blocks(smallA);
    const Image b = blocks(smallB);
    const auto centre = [](int x, int y) { return x >= 2 && x < 6 && y >= 2 && y < 6; };
    const auto halved = [](const Image& small) { return From(small, -2, -2); };
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionScale", R"({"type": "growIncoming"})", a, b, 0.5),
                           Split(centre, halved(smallB), From(a)), 0));
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionScale", R"({"type": "shrinkOutgoing"})", a, b, 0.5),
                           Split(centre, halved(smallA), From(b)), 0));
}

/// A drawn over B as the blend does it: colours weighted by A's alpha, alphas accumulated.
Pixel Over(const Pixel& a, const Pixel& b) {
    const double coverage = a[3] / 255.0;
    Pixel out{};
    for (std::size_t c = 0; c < 3; ++c) {
        out[c] = ToByte((coverage * a[c] + (1 - coverage) * b[c]) / 255.0);
    }
    out[3] = ToByte(coverage + b[3] / 255.0 * (1 - coverage));
    return out;
}

/// How a triangle's pixel lands on what is beneath it.
using Landing = std::function<Pixel(const Pixel& triangle, const Pixel& beneath)>;

/// The cross half way: each of A's triangles (the one nearest each frame edge) has moved two
/// pixels towards that edge; beneath lies `beneath`. Pixels on A's diagonals show what is beneath.
Image CrossHalfWay(const Image& a, const std::function<Pixel(int x, int y)>& beneath, const Landing& land = Over) {
    return Assembled(kSize, kSize, [&](int x, int y) -> Pixel {
        struct Triangle {
            int dx;
            int dy;
        };
        for (const Triangle t : {Triangle{2, 0}, Triangle{-2, 0}, Triangle{0, 2}, Triangle{0, -2}}) {
            const int sx = x + t.dx;
            const int sy = y + t.dy;
            if (sx < 0 || sx >= kSize || sy < 0 || sy >= kSize) {
                continue;
            }
            // Distances of the source pixel from the four edges, in pixels.
            const int left = sx;
            const int right = kSize - 1 - sx;
            const int top = sy;
            const int bottom = kSize - 1 - sy;
            const int nearest = std::min({left, right, top, bottom});
            const int edge = t.dx > 0 ? left : t.dx < 0 ? right : t.dy > 0 ? top : bottom;
            const bool onDiagonal = sx == sy || sx + sy == kSize - 1;
            if (edge == nearest && !onDiagonal) {
                const int ties = (left == nearest) + (right == nearest) + (top == nearest) + (bottom == nearest);
                if (ties == 1) {
                    return land(a.At(sx, sy), beneath(x, y));
                }
            }
        }
        return beneath(x, y);
    });
}

TEST(TransitionCross, TrianglesPartOverTheIncomingPicture) {
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionCross", "", A(), B(), 0.5), CrossHalfWay(A(), From(B()))));
    // The scrolling copy has come half a frame down.
    const auto scrolled = [](int x, int y) { return B().At(x, (y + kSize / 2) % kSize); };
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionCross", R"({"cross2": true})", A(), B(), 0.5),
                           CrossHalfWay(A(), scrolled)));
    // A translucent outgoing picture lies over the incoming one, and over an opaque one the
    // result is opaque.
    const Image translucent = Solid(kSize, kSize, {200, 40, 90, 128});
    const Image opaque = Opaque(B());
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionCross", "", translucent, opaque, 0.5),
                           CrossHalfWay(translucent, From(opaque))));
}

/// Renders with the first or the second input marked as an empty transparent frame.
Image RenderWithEmpty(const Image& first, const Image& second, bool firstEmpty, double progress) {
    auto effect = Factory().CreateTwoInputEffect("TransitionCross", Proc::ImplNames::OGL, nullptr);
    constexpr int64_t kLength = 1000000;
    effect->SetProgress({0, kLength});
    const auto timeStamp = static_cast<int64_t>(std::llround(progress * kLength));
    boost::intrusive_ptr<Proc::IDataVideo> a = ToFrame(first, false, Conf::ColorSpace::BT709, timeStamp, 0);
    boost::intrusive_ptr<Proc::IDataVideo> b = ToFrame(second, false, Conf::ColorSpace::BT709, timeStamp, 0);
    (firstEmpty ? a : b)->SetEmptyTransparentFrameFlag(true);
    effect->Process(a, b);
    return Download(a);
}

TEST(TransitionCross, AnEmptyPictureLeavesAHoleAndLendsNoColour) {
    const Image empty{kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4, 0)};
    const Pixel clear{0, 0, 0, 0};
    // An empty outgoing picture is a transparent hole that opens on the incoming one: the
    // triangles take the alpha away and leave the colour.
    const auto hole = [](const Pixel& /*triangle*/, const Pixel& beneath) {
        return Pixel{beneath[0], beneath[1], beneath[2], 0};
    };
    EXPECT_TRUE(PixelsNear(RenderWithEmpty(empty, B(), true, 0.5), CrossHalfWay(empty, From(B()), hole), 0));
    // Over an empty incoming picture the triangles keep their own colours and alpha. Along the
    // cuts their colour is written with alpha 0, where it does not show.
    const auto kept = [](const Pixel& triangle, const Pixel& /*beneath*/) { return triangle; };
    const Image shown = RenderWithEmpty(A(), empty, false, 0.5).Map([](const Rgba& c) {
        return c[3] > 0 ? c : Rgba{0, 0, 0, 0};
    });
    EXPECT_TRUE(PixelsNear(shown,
                           CrossHalfWay(
                               A(), [&](int, int) { return clear; }, kept),
                           0));
}

}  // namespace
}  // namespace Kelpin::Test
