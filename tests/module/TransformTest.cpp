// The transform effect under its four settings classes, against CPU placements of the picture.
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <typeinfo>

#include <fmt/format.h>

#include "GeometryTestSupport.h"
#include "settings/geometry/GeometrySettings.h"
#include "settings/geometry/TransformSettings.h"

namespace Kelpin::Test {
namespace {

// Compares whole pixels with tolerance 0, since flips and quarter turns only move pixels and never
// blend them. Sides of 7 and 5 differ, so a mix-up of width and height shows, and being odd they
// leave a middle row and column that must stay in place when mirrored.
TEST(EffectTransform, FlipsAndQuarterTurnsAreExactOnAnOddPicture) {
    const Image input = Pattern(7, 5);
    const int w = input.width;
    const int h = input.height;
    struct Case {
        const char* classId;
        const char* json;
        bool swaps;
        // Goes from an output pixel back to the input pixel it shows. For the clockwise turn the
        // output is 5 by 7 and its pixel (0, 0) comes from (0, 4), the bottom left of the input.
        std::function<std::pair<int, int>(int, int)> source;
    };
    // The two matrix cases repeat placements from above, the clockwise turn and the horizontal
    // flip, so both ways of asking must give the same picture.
    const Case cases[] = {
        {"EffectFlip", R"({"horizontal": true})", false,
         [&](int x, int y) {
             return std::pair{w - 1 - x, y};
         }},
        {"EffectFlip", R"({"vertical": true})", false,
         [&](int x, int y) {
             return std::pair{x, h - 1 - y};
         }},
        {"EffectFlip", R"({"horizontal": true, "vertical": true})", false,
         [&](int x, int y) {
             return std::pair{w - 1 - x, h - 1 - y};
         }},
        {"EffectTranspose", R"({"type": "clockwise"})", true,
         [&](int x, int y) {
             return std::pair{y, h - 1 - x};
         }},
        {"EffectTranspose", R"({"type": "counterClockwise"})", true,
         [&](int x, int y) {
             return std::pair{w - 1 - y, x};
         }},
        {"EffectTranspose", R"({"type": "halfTurn"})", false,
         [&](int x, int y) {
             return std::pair{w - 1 - x, h - 1 - y};
         }},
        {"EffectTranspose", R"({"type": "mainDiagonal"})", true,
         [&](int x, int y) {
             return std::pair{y, x};
         }},
        {"EffectTranspose", R"({"type": "antiDiagonal"})", true,
         [&](int x, int y) {
             return std::pair{w - 1 - y, h - 1 - x};
         }},
        {"EffectDisplayMatrix", R"({"matrix": [0, 1, -1, 0]})", true,
         [&](int x, int y) {
             return std::pair{y, h - 1 - x};
         }},
        {"EffectDisplayMatrix", R"({"matrix": [-1, 0, 0, 1]})", false,
         [&](int x, int y) {
             return std::pair{w - 1 - x, y};
         }},
    };
    for (const Case& c : cases) {
        // Turns and diagonal mirrors exchange the sides; the other cases keep them.
        const int outWidth = c.swaps ? h : w;
        const int outHeight = c.swaps ? w : h;
        const Image expected = Remap(input, outWidth, outHeight, c.source);
        EXPECT_TRUE(PixelsNear(Render(c.classId, c.json, input), expected, 0)) << c.classId << " " << c.json;
        // The same placement from an input without alpha must come out fully opaque.
        EXPECT_TRUE(PixelsNear(Render(c.classId, c.json, input, {.dropAlpha = true}), Opaque(expected), 0))
            << c.classId << " " << c.json << " from RGB";
        // The size announced for the input has to match the size of the picture rendered above.
        EXPECT_EQ(AnnouncedSize(c.classId, c.json, input), (std::pair{outWidth, outHeight})) << c.json;
    }
}

// This effect keeps the frame's size, so only a square picture can match a quarter turn pixel for
// pixel. Turning by 90 and by -270 must agree exactly, without soft edges.
TEST(EffectTransform, QuarterTurnOfTheTransformKeepsHardEdges) {
    const Image input = Pattern(6, 6);
    // Turned clockwise about the centre of a square frame: the same as the quarter turn.
    const Image expected = Remap(input, 6, 6, [](int x, int y) { return std::pair{y, 5 - x}; });
    EXPECT_TRUE(PixelsNear(Render("EffectTransform", R"({"rotation": 90})", input), expected, 0));
    EXPECT_TRUE(PixelsNear(Render("EffectTransform", R"({"rotation": -270})", input), expected, 0));
}

// Each case states by hand where the picture lands; the expected image is then sampled from that
// rectangle and faded.
TEST(EffectTransform, PlacesScalesAndFadesThePicture) {
    const Image input = Pattern(8, 4);
    struct Case {
        std::string json;
        RenderOptions options;
        // Positions are fractions of the frame, and scaling is about the centre. In the first case
        // the picture is 4 by 2, which centred starts at (2, 1); 0.25 * 8 moves it 2 to the right,
        // to (4, 1). In the animated case, halfway to -0.5 is -0.25, so it moves 2 to the left, to
        // 0, and opacity is halfway from 1 to 0.
        double left, top, width, height;  // the picture's place, in output pixels
        double opacity;
    };
    const Case cases[] = {
        {R"({"positionX": 0.25, "scaleX": 0.5, "scaleY": 0.5})", {}, 4, 1, 4, 2, 1},
        {R"({"positionY": -0.25, "opacity": 0.5})", {}, 0, -1, 8, 4, 0.5},
        {R"({"scaleX": 0.5, "scaleY": 0.5, "animated": true, "endPositionX": -0.5, "endScaleX": 0.5,
             "endScaleY": 0.5, "endOpacity": 0})",
         {.progress = 0.5},
         0,
         1,
         4,
         2,
         0.5},
    };
    for (const Case& c : cases) {
        const Image expected = MapPixels(input, 8, 4, [&](double x, double y) -> std::optional<Uv> {
            // Points outside the rectangle have no source in the picture.
            if (x < c.left || x > c.left + c.width || y < c.top || y > c.top + c.height) {
                return std::nullopt;
            }
            return Uv{(x - c.left) / c.width, (y - c.top) / c.height};
        });
        // Opacity scales alpha alone; the colour channels keep their values.
        const Image faded = expected.Map([&](const std::array<double, 4>& p) {
            return std::array<double, 4>{p[0], p[1], p[2], p[3] * c.opacity};
        });
        EXPECT_TRUE(PixelsNear(Render("EffectTransform", c.json, input, c.options), faded, 2)) << c.json;
    }
    const Image nothing{8, 4, std::vector<uint8_t>(8 * 4 * 4, 0)};
    EXPECT_TRUE(PixelsNear(Render("EffectTransform", R"({"opacity": 0, "rotation": 33})", input), nothing, 0));
    // A shift of 1.5 * 8 = 12 pixels puts the picture wholly beyond the right side of the frame,
    // which is 8 wide.
    EXPECT_TRUE(PixelsNear(Render("EffectTransform", R"({"positionX": 1.5})", input), nothing, 0));
}

// Maps each output pixel back into the picture and sorts it by distance from the border: well
// inside it must match a sample, well outside it must be empty, and just inside it must be partly
// faded.
TEST(EffectTransform, TurnsAboutTheCentreWithSoftEdges) {
    const Image input = Pattern(12, 12);
    constexpr double kDegrees = 30;
    const double angle = kDegrees * std::numbers::pi / 180;
    const Image output = Render("EffectTransform", R"({"rotation": 30})", input);
    int inside = 0;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            // Back from the output pixel to the picture: turned counter-clockwise about the centre.
            const double px = x + 0.5 - 6;
            const double py = y + 0.5 - 6;
            // The inverse of the clockwise turn, with y pointing down. Output pixel (0, 0) has px
            // and py -5.5 and lands at about sx -1.51, sy 3.99, so it lies left of the picture.
            const double sx = std::cos(angle) * px + std::sin(angle) * py + 6;
            const double sy = -std::sin(angle) * px + std::cos(angle) * py + 6;
            // Smallest of the four signed distances to the sides: positive inside the picture,
            // negative outside it.
            const double edge = std::min({sx, sy, 12 - sx, 12 - sy});
            const auto got = output.At(x, y);
            // Pixels within 1.5 of the border are left out of the exact comparison, because the
            // soft edge affects them.
            if (edge > 1.5) {
                ++inside;
                const auto want = Sample(input, sx / 12, sy / 12);
                for (std::size_t i = 0; i < 4; ++i) {
                    EXPECT_NEAR(got[i], want[i] * 255, 2.5) << x << "," << y << " channel " << i;
                }
            } else if (edge < -1.5) {
                // Colour must be zero as well as alpha.
                EXPECT_EQ(got, (std::array<uint8_t, 4>{0, 0, 0, 0})) << x << "," << y;
            } else if (edge > 0.1 && edge < 0.4) {
                // Within the soft edge the picture is partly transparent.
                EXPECT_LT(got[3], Sample(input, sx / 12, sy / 12)[3] * 255 - 2) << x << "," << y;
            }
        }
    }
    // Guards against a loop that compares next to nothing. The part deeper than 1.5 is a square of
    // side 9, roughly 80 pixels, so 40 leaves ample room.
    EXPECT_GT(inside, 40);
}

// Fixes the order of the two steps: scaling along the picture's own axes, then turning in pixels.
// On this 12 by 8 frame, scaleX 0.5 with rotation 90 makes the picture 6 by 8 and then turns it
// into 8 wide by 6 high.
TEST(EffectTransform, ScalesThePicturesOwnAxesThenTurnsItInDisplayUnits) {
    const Image input = Pattern(12, 8);
    struct Case {
        double rotation, scaleX, scaleY;
    };
    // Quarter and half turns keep hard edges, so every pixel can be compared.
    for (const Case& c : {Case{90, 0.5, 1}, Case{-90, 1, 0.5}, Case{180, 0.5, 0.75}, Case{0, 0.5, 0.75}}) {
        // Doubled braces are how fmt writes a literal brace, here the ones around the JSON object.
        const std::string json =
            fmt::format(R"({{"rotation": {}, "scaleX": {}, "scaleY": {}}})", c.rotation, c.scaleX, c.scaleY);
        const double angle = c.rotation * std::numbers::pi / 180;
        const Image expected = MapPixels(input, 12, 8, [&](double x, double y) -> std::optional<Uv> {
            // Back from the output: turned counter-clockwise about the centre, then unscaled.
            const double px = x - 6;
            const double py = y - 4;
            const double qx = std::cos(angle) * px + std::sin(angle) * py;
            const double qy = -std::sin(angle) * px + std::cos(angle) * py;
            // The point is unscaled only after it was turned back, the reverse of the effect's
            // order. For rotation 90 and scaleX 0.5, the output point (2.5, 1.5) gives qx -2.5 and
            // qy 3.5, so u is 1 / 12 and v is 7.5 / 8.
            const Uv uv{(qx / c.scaleX + 6) / 12, (qy / c.scaleY + 4) / 8};
            if (uv.u < 0 || uv.u > 1 || uv.v < 0 || uv.v > 1) {
                return std::nullopt;
            }
            return uv;
        });
        EXPECT_TRUE(PixelsNear(Render("EffectTransform", json, input), expected, 2)) << json;
    }
}

// One effect object goes through three states: no settings yet, flip settings, and a refused call
// after which the flip must still hold.
TEST(EffectTransform, PassesFramesUntilSettingsArriveAndRefusesForeignSettings) {
    const Image input = Pattern(5, 3);
    auto effect = Factory().CreateOneInputEffect("EffectTransform", Proc::ImplNames::OGL, nullptr);
    EXPECT_TRUE(PixelsNear(RunFrame(*effect, input), input, 0));

    Proc::SettingsEffectFlip flip;
    flip.horizontal = true;
    // An effect created as EffectTransform also takes the flip's settings class and then behaves
    // as a flip.
    effect->SetSettings(flip);
    const Image flipped = Remap(input, 5, 3, [](int x, int y) { return std::pair{4 - x, y}; });
    EXPECT_TRUE(PixelsNear(RunFrame(*effect, input), flipped, 0));
    EXPECT_THROW(effect->SetSettings(Proc::SettingsEffectCrop{}), std::bad_cast);
    // A refused call must change nothing: the flip is still reported, and the next frame is still
    // flipped.
    EXPECT_EQ(effect->GetSettings().GetClassId(), "EffectFlip");
    EXPECT_TRUE(PixelsNear(RunFrame(*effect, input), flipped, 0));
}

}  // namespace
}  // namespace Kelpin::Test
