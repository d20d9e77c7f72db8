// The distortions, the aim overlay and the 360-degree view against their mappings on the CPU.
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "GeometryTestSupport.h"
#include "PictureReference.h"

namespace Kelpin::Test {
namespace {

// Renders small pictures through effects chosen by name and JSON settings, then compares the
// result with an expectation computed here in double precision. For the mapped distortions the
// expectation is a lambda giving the source point of an output pixel. The aim overlay instead has
// its marks painted onto a copy of the input, and the 360-degree view is checked by spot samples,
// by ray geometry and by a plain colour. Tolerances are in 8-bit levels, and 0 is used where the
// picture must come through untouched. The tests share no mutable state and can run in any order.
constexpr double kPi = std::numbers::pi;

// ---- Fish-eye --------------------------------------------------------------------------------

TEST(EffectFishEye, BulgesAndPinchesAboutTheCentre) {
    const Image input = Pattern(9, 9);
    for (const double v : {0.3, -0.5}) {
        const double power = v * kPi * std::numbers::sqrt2;
        // Scales the curve so that one radius stays in place. For 0.3 it is the corner: power is
        // about 1.333, and tan(1.333 * 0.7071) * 0.514 gives 0.7071 again. For -0.5 it is the
        // middle of an edge: atan(0.5 * 2.221 * 10) * 0.338 gives 0.5 again.
        const double mnozh = v < 0 ? 0.5 / std::atan(-5 * power) : std::sqrt(0.5) / std::tan(power * std::sqrt(0.5));
        const Image expected = MapPixels(input, 9, 9, [&](double x, double y) -> std::optional<Uv> {
            const double dx = x / 9 - 0.5;
            const double dy = y / 9 - 0.5;
            const double r = std::hypot(dx, dy);
            // Without this exit the direction dx / r would be 0 / 0 at the centre.
            if (r == 0) {
                return Uv{0.5, 0.5};
            }
            // Only the distance changes, the direction stays. Near the centre the tangent reads
            // from nearer in than r, which magnifies; the arctangent reads from farther out, which
            // shrinks.
            const double reach = (v < 0 ? std::atan(r * -power * 10) : std::tan(r * power)) * mnozh;
            return Uv{0.5 + dx / r * reach, 0.5 + dy / r * reach};
        });
        // The middle pixel of an odd picture sits exactly on the centre.
        const Image output = Render("EffectFishEye", fmt::format(R"({{"amount": {}}})", v), input);
        EXPECT_TRUE(PixelsNear(output, expected, 2)) << v;
    }
    EXPECT_TRUE(PixelsNear(Render("EffectFishEye", R"({"amount": 0.3, "intensity": 0})", input), input, 0));
}

// ---- Twirl -----------------------------------------------------------------------------------

TEST(EffectTwirl, TurnsMoreFartherOutAndMovesWithTime) {
    const Image input = Pattern(10, 6);
    // Width over height. Dividing a vertical offset by it expresses that offset in picture widths,
    // so that angles and distances are true on a picture that isn't square.
    const double aspect = 10.0 / 6.0;
    struct Case {
        std::string json;
        int64_t timeUs;
        double twirl;
        double rotate;
    };
    // Here twirl is in radians per picture width of distance and rotate in radians for the whole
    // picture. An angle of 0.25 is a quarter turn, and the last row must give the same twist as
    // the first although it is reached through speed and time.
    const Case cases[] = {
        {R"({"twirlAmount": 0.1})", 0, 0.1 * 8 * kPi, 0},
        {R"({"twirlAmount": 0, "angle": 0.25})", 0, 0, kPi / 2},
        {R"({"twirlAmount": 0, "angleSpeed": 1})", 250000, 0, (std::cos(kPi / 4) - 1) * 2 * kPi},
        // Wound past a full period of the wave.
        {R"({"twirlAmount": 0, "twirlSpeed": 0.1, "intensity": 0.5})", 9500000, 0.1 * 8 * kPi, 0},
    };
    for (const Case& c : cases) {
        const Image expected = MapPixels(input, 10, 6, [&](double x, double y) -> std::optional<Uv> {
            const double cx = x / 10 - 0.5;
            const double cy = y / 6 - 0.5;
            // With a twirl of 0.1 * 8 * pi, the middle of the left edge lies 0.5 widths out and
            // turns by about 1.26 radians, or 72 degrees, while the centre doesn't turn at all.
            const double phi = std::hypot(cx, cy / aspect) * c.twirl + c.rotate;
            const double u = 0.5 + cx * std::cos(phi) - cy * std::sin(phi) / aspect;
            const double v = 0.5 + cx * std::sin(phi) * aspect + cy * std::cos(phi);
            // Points outside the picture wrap round to the opposite side. Taking off the floor
            // works for negatives too: -0.2 becomes 0.8.
            return Uv{u - std::floor(u), v - std::floor(v)};
        });
        EXPECT_TRUE(PixelsNear(Render("EffectTwirl", c.json, input, {.timeUs = c.timeUs}), expected, 3)) << c.json;
    }
}

// ---- Displacement map ------------------------------------------------------------------------

TEST(EffectDisplacementMap, ShiftsByTheMapAndKeepsPixelsThatWouldLeave) {
    const Image input = Pattern(8, 4);
    // The shifts are fractions of the picture multiplied by the intensity: 2 * 0.125 of 8 columns
    // is two columns, and 2 * 0.25 of 4 rows is two rows.
    const std::string json = R"({"intensity": 2, "xShift": 0.125, "yShift": 0.25})";
    // Red and green at 128 stand for no shift, so the blue of 77 has nothing to scale and the
    // picture must come back exactly.
    EXPECT_TRUE(PixelsNear(RenderTwoInput("EffectDisplacementMap", json, input, Solid(8, 4, {128, 128, 77, 255}), 0.5),
                           input, 0));
    // Full red: each pixel comes from two columns to the right, where there is one.
    const Image right = Remap(input, 8, 4, [](int x, int y) { return std::pair{x + 2 < 8 ? x + 2 : x, y}; });
    // Columns 6 and 7 would read from columns 8 and 9, which don't exist, so they keep their own
    // pixels.
    EXPECT_TRUE(PixelsNear(RenderTwoInput("EffectDisplacementMap", json, input, Solid(8, 4, {255, 128, 255, 255}), 0.5),
                           right, 1));
    // No green: from two rows above; half blue halves it.
    const Image up = Remap(input, 8, 4, [](int x, int y) { return std::pair{x, y - 1 >= 0 ? y - 1 : y}; });
    // Two rows halved by the blue of 128 leave one, so only the top row has no source and stays as
    // it is.
    EXPECT_TRUE(
        PixelsNear(RenderTwoInput("EffectDisplacementMap", json, input, Solid(8, 4, {128, 0, 128, 255}), 0.5), up, 1));
}

// ---- Aim -------------------------------------------------------------------------------------

std::string AimJson(const char* type, int64_t start, int64_t duration) {
    // The two boxes overlap in time, which makes their order in the list matter. Thickness,
    // crossLen and radius are repeated as plain numbers in ExpectedAim and must be changed in both
    // places. Doubled braces are fmt's escape for a literal brace.
    return fmt::format(R"({{"type": "{}", "thickness": 0.06, "crossLen": 0.3, "radius": 0.25,
        "boxes": [{{"start": {}, "duration": {}, "x": 0.2, "y": 0.3, "width": 0.5, "height": 0.45}},
                  {{"start": 0, "duration": 9000000, "x": 0.6, "y": 0.6, "width": 0.3, "height": 0.3}}]}})",
                       type, start, duration);
}

// Works in fractions of the picture, so on the 20x16 input the ring of the cross is an ellipse in
// pixels. Box marks are green, cross marks orange; they replace the pixel, alpha included, and the
// rest stays as in the input.
Image ExpectedAim(const Image& input, bool isBox, double x, double y, double width, double height) {
    Image expected = input;
    constexpr double h = 0.06;
    for (int py = 0; py < input.height; ++py) {
        for (int px = 0; px < input.width; ++px) {
            const double u = (px + 0.5) / input.width;
            const double v = (py + 0.5) / input.height;
            bool paint = false;
            if (isBox) {
                // The frame reaches h to either side of the box's edge. For x = 0.2 and 20 columns
                // the left side covers 0.14 to 0.26, which holds the centres of columns 3 and 4
                // (0.175 and 0.225).
                const bool outer = u > x - h && u < x + width + h && v > y - h && v < y + height + h;
                const bool inner = u > x + h && u < x + width - h && v > y + h && v < y + height - h;
                paint = outer && !inner;
            } else {
                // The cross uses the box only for its centre; width and height don't change its
                // size.
                const double mx = x + width / 2;
                const double my = y + height / 2;
                paint = (std::abs(mx - u) < h && std::abs(my - v) < 0.3) ||
                        (std::abs(mx - u) < 0.3 && std::abs(my - v) < h) ||
                        std::abs(std::hypot(mx - u, my - v) - 0.25) < h;
            }
            if (paint) {
                const std::array<uint8_t, 4> color =
                    isBox ? std::array<uint8_t, 4>{0, 255, 0, 255} : std::array<uint8_t, 4>{255, 128, 0, 255};
                std::copy(color.begin(), color.end(),
                          expected.rgba.begin() + (static_cast<std::ptrdiff_t>(py) * input.width + px) * 4);
            }
        }
    }
    return expected;
}

TEST(EffectAim, MarksTheFirstBoxOfTheFrameTime) {
    const Image input = Pattern(20, 16);
    constexpr int64_t kStart = 1000000;
    for (const char* type : {"box", "cross"}) {
        const bool isBox = std::string(type) == "box";
        const std::string json = AimJson(type, kStart, 500000);
        const Image first = ExpectedAim(input, isBox, 0.2, 0.3, 0.5, 0.45);
        const Image second = ExpectedAim(input, isBox, 0.6, 0.6, 0.3, 0.3);
        // The first entry wins from its start up to, not including, its end; the second elsewhere.
        EXPECT_TRUE(PixelsNear(Render("EffectAim", json, input, {.timeUs = kStart}), first, 1)) << type;
        EXPECT_TRUE(PixelsNear(Render("EffectAim", json, input, {.timeUs = kStart + 499999}), first, 1)) << type;
        // At 1500000 the first box is over, while the second, running since 0, is still on.
        EXPECT_TRUE(PixelsNear(Render("EffectAim", json, input, {.timeUs = kStart + 500000}), second, 1)) << type;
        // The end of the second box is exclusive as well, so at 9000000 nothing is drawn.
        EXPECT_TRUE(PixelsNear(Render("EffectAim", json, input, {.timeUs = 9000000}), input, 0)) << type;
    }
    EXPECT_TRUE(PixelsNear(Render("EffectAim", R"({"type": "cross"})", input), input, 0));
}

TEST(EffectAim, FindsABoxThatStartsWhereTheSecondsRoundDown) {
    // A stamp whose seconds, times a million, fall just short of it.
    int64_t stamp = 1;
    // Searches for the stamp instead of fixing one. The cast drops the fraction, so a product just
    // below the whole number comes out one microsecond early, and a start compared with such a
    // time would miss the box on its first frame.
    while (static_cast<int64_t>(static_cast<double>(stamp) / 1e6 * 1e6) == stamp) {
        ++stamp;
    }
    const Image input = Pattern(20, 16);
    const std::string json = fmt::format(
        R"({{"thickness": 0.06, "boxes": [{{"start": {}, "duration": 33333, "x": 0.2, "y": 0.3, "width": 0.5,
        "height": 0.45}}]}})",
        stamp);
    EXPECT_TRUE(PixelsNear(Render("EffectAim", json, input, {.timeUs = stamp}),
                           ExpectedAim(input, true, 0.2, 0.3, 0.5, 0.45), 1))
        << stamp;
}

// ---- Lens distortion -------------------------------------------------------------------------

TEST(EffectLensDistortion, ScalesEachPointByItsDistanceFromTheCentre) {
    const Image input = Pattern(10, 8);
    struct Case {
        double distortion, zoom;
        int terms;
        double intensity = 1;
    };
    // The intensity scales the distortion and the zoom together.
    for (const Case& c :
         {Case{0, 0.5, 0}, Case{0.3, 0, 1}, Case{-0.4, 0.2, 3}, Case{0.5, -0.25, 2}, Case{0.5, 0.4, 2, 0.5}}) {
        const std::string json = fmt::format(R"({{"distortion": {}, "zoom": {}, "memberCount": {}, "intensity": {}}})",
                                             c.distortion, c.zoom, c.terms, c.intensity);
        const Image expected = MapPixels(input, 10, 8, [&](double x, double y) -> std::optional<Uv> {
            const double ux = 2 * x / 10 - 1;
            const double uy = 2 * y / 8 - 1;
            // The squared distance, with no root taken: 1 at the middle of an edge and 2 in a
            // corner.
            const double r = ux * ux + uy * uy;
            // A factor of 2 leaves the picture as it is, since ux * 2 / 4 + 0.5 is x / 10 again. A
            // zoom of 0.5 gives 1.5, so the view spans three quarters of the picture and looks
            // larger.
            double k = 2 - c.zoom * c.intensity;
            for (int term = 1; term <= c.terms; ++term) {
                // The sum can pull the factor below zero. With -0.4, 0.2 and three terms the
                // corner pixel has r of about 1.58 and k of about -1.39, so it reads from the
                // opposite side of the centre.
                k += c.distortion * c.intensity * std::pow(r, term);
            }
            return Uv{ux * k / 4 + 0.5, uy * k / 4 + 0.5};
        });
        EXPECT_TRUE(PixelsNear(Render("EffectLensDistortion", json, input), expected, 2)) << json;
    }
}

// ---- 360-degree view -------------------------------------------------------------------------

TEST(Effect360Cylindrical, LooksAtThePictureUprightAndTheRightWayRound) {
    const Image input = Pattern(72, 36);
    // The camera at the centre facing the middle of the picture: near the view's centre the
    // picture is seen as it is, slightly magnified.
    const Image view = Render("Effect360Cylindrical", R"({"yaw": 1, "pitch": 0, "zoom": 0})", Pattern(72, 36), {});
    // On an even-sized view this pixel lies half a pixel right of and below the true centre, which
    // the tolerance of 6 levels has to absorb.
    const auto centre = view.At(36, 18);
    const auto middle = Sample(input, 0.5, 0.5);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(centre[i], middle[i] * 255, 6) << i;
    }
    // The centre alone would look the same in a mirrored or upside-down view; these two
    // comparisons tell them apart.
    EXPECT_GT(view.At(50, 18)[0], view.At(22, 18)[0]) << "red grows to the right";
    EXPECT_GT(view.At(36, 28)[1], view.At(36, 8)[1]) << "green grows downward";
    // Looking up shows the top rows, down the bottom rows.
    EXPECT_LT(Render("Effect360Cylindrical", R"({"pitch": 0.9})", input).At(36, 18)[1], 40);
    EXPECT_GT(Render("Effect360Cylindrical", R"({"pitch": -0.9})", input).At(36, 18)[1], 200);
    // A quarter turn: the middle of the view shows the column a quarter from the left.
    const auto quarter = Render("Effect360Cylindrical", R"({"yaw": 0.5})", input).At(36, 18);
    // Red varies along the width, so it is enough to identify the column. A yaw of 1 faces the
    // middle and 0.5 the quarter.
    EXPECT_NEAR(quarter[0], Sample(input, 0.25, 0.5)[0] * 255, 6);
}

TEST(Effect360Cylindrical, SeesSixtyDegreesFromTopToBottom) {
    // Bands of 10 degrees of longitude alternate in red, of 5 degrees of latitude in green: their
    // edges are the sphere's own rows and columns, so they land where the camera puts the mesh's
    // points, and the field of view fixes how far apart they lie.
    constexpr int kWidth = 720;
    constexpr int kHeight = 360;
    const Image input = Shade(kWidth, kHeight, [](int, int, double u, double v) {
        const bool redBand = static_cast<int>(std::floor(u * 36)) % 2 == 0;
        const bool greenBand = static_cast<int>(std::floor(v * 36)) % 2 == 0;
        return Rgba{redBand ? 1.0 : 0.0, greenBand ? 1.0 : 0.0, 0.5, 1.0};
    });
    // Half of the sixty degrees, as the height of the view's edge at distance 1 from the camera.
    const double t = std::tan(kPi / 6);
    const double aspect = static_cast<double>(kWidth) / kHeight;
    const auto onSphere = [](double longitude, double latitude) {
        const double theta = longitude * kPi / 180;
        const double phi = latitude * kPi / 180;
        return std::array{std::cos(theta) * std::cos(phi), std::sin(theta) * std::cos(phi), std::sin(phi)};
    };
    // Its sign tells on which side of the plane through the camera, a and b the vector c lies.
    // Only the sign is used, so the ray needs no normalising.
    const auto determinant = [](const std::array<double, 3>& a, const std::array<double, 3>& b,
                                const std::array<double, 3>& c) {
        return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
               a[2] * (b[0] * c[1] - b[1] * c[0]);
    };
    // Facing longitude 180 from the centre: right is +y, up +z, clip y -1 the top row.
    const auto bands = [&](double x, double y) {
        const double right = (2 * x / kWidth - 1) * aspect * t;
        const double up = (2 * y / kHeight - 1) * t;
        const std::array ray{-1.0, right, up};
        // Longitude falls towards the right of the view, whereas texture columns rise, hence the
        // 35 - below. Just right of the centre the longitude is a little under 180, west is 170
        // and the column is 18, the first of the right half.
        const double longitude = 180 - std::atan(right) * 180 / kPi;
        const double west = 10 * std::floor(longitude / 10);
        const int column = 35 - static_cast<int>(west / 10);
        // The rows between the band's two meridians are flat chords; count those the ray passes above.
        int row = 0;
        for (int latitude = -85; latitude <= 85; latitude += 5) {
            const auto a = onSphere(west, latitude);
            const auto b = onSphere(west + 10, latitude);
            // The ray is past this chord when it lies on the same side as the +z axis. Just below
            // the middle of the view it has passed the 18 chords from -85 to 0, which gives row
            // 18.
            if (determinant(a, b, ray) * determinant(a, b, {0, 0, 1}) > 0) {
                ++row;
            }
        }
        return std::pair{column % 2 == 0, row % 2 == 0};
    };
    // Worked out for the whole view first, in row order, because the check below also looks up the
    // neighbours of a pixel.
    std::vector<std::pair<bool, bool>> expected;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            expected.push_back(bands(x + 0.5, y + 0.5));
        }
    }
    const auto at = [&](int x, int y) { return expected[static_cast<std::size_t>(y) * kWidth + x]; };
    const Image view = Render("Effect360Cylindrical", R"({"yaw": 1, "pitch": 0, "zoom": 0})", input);
    int checked = 0;
    int wrong = 0;
    // Three pixels from a band's edge the linear filter reads one band only.
    constexpr int kMargin = 3;
    for (int y = kMargin; y < kHeight - kMargin; ++y) {
        for (int x = kMargin; x < kWidth - kMargin; ++x) {
            const auto band = at(x, y);
            // Differing neighbours mean an edge is close and the filter may blend two bands. At
            // the centre a 5-degree band is about 27 pixels high, so a step of 3 can't jump over
            // one.
            if (at(x - kMargin, y) != band || at(x + kMargin, y) != band || at(x, y - kMargin) != band ||
                at(x, y + kMargin) != band) {
                continue;
            }
            ++checked;
            const auto pixel = view.At(x, y);
            if (std::abs(pixel[0] - (band.first ? 255 : 0)) > 2 || std::abs(pixel[1] - (band.second ? 255 : 0)) > 2) {
                // Reports the first wrong pixel only and counts the rest, so that a shifted view
                // doesn't flood the log.
                if (wrong++ == 0) {
                    ADD_FAILURE() << "first wrong pixel (" << x << ", " << y << "): " << int{pixel[0]} << ", "
                                  << int{pixel[1]};
                }
            }
        }
    }
    // Guards against a test that passes because it skipped nearly everything: at least two thirds
    // of the 259200 pixels must have been compared.
    EXPECT_GT(checked, kWidth * kHeight * 2 / 3);
    EXPECT_EQ(wrong, 0) << "of " << checked;
}

TEST(Effect360Cylindrical, CoversTheWholeViewFromInside) {
    const Image input = Solid(36, 18, {200, 100, 50, 255});
    for (const char* json : {R"({"zoom": 0})", R"({"zoom": 1.2, "yaw": 0.3})", R"({"zoom": -1.2, "pitch": 0.99})"}) {
        // With a single colour, a gap in the sphere or a blended seam would be the only thing to
        // differ, hence no tolerance at wide and narrow zoom or near the pole.
        EXPECT_TRUE(PixelsNear(Render("Effect360Cylindrical", json, input), input, 0)) << json;
    }
    EXPECT_TRUE(PixelsNear(Render("Effect360Cylindrical", R"({"enabled": false})", Pattern(9, 5)), Pattern(9, 5), 0));
}

}  // namespace
}  // namespace Kelpin::Test
