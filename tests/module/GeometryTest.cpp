// The geometry effects against pictures worked out on the CPU: which input point each output
// pixel shows, sampled as the GL's linear filter does.
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "GeometryTestSupport.h"
#include "settings/geometry/GeometrySettings.h"

namespace Kelpin::Test {
namespace {

// ---- Crop ----------------------------------------------------------------------------------

TEST(EffectCrop, CutsExactPixelsOutOfAnOddPicture) {
    const Image input = Pattern(7, 5);
    // A width or height of 0 asks for everything up to the far edge, and a rectangle reaching past
    // the edge is cut off there. On the 7 x 5 picture, cropX 1 and cropY 2 with 0 x 0 give 6 x 3,
    // and 9 columns asked for from column 3 give 4.
    struct Case {
        unsigned x, y, width, height;
        int expectedWidth, expectedHeight;
    };
    for (const Case& c : {Case{2, 1, 3, 3, 3, 3}, Case{0, 0, 7, 5, 7, 5}, Case{6, 4, 0, 0, 1, 1},
                          Case{1, 2, 0, 0, 6, 3}, Case{3, 0, 9, 2, 4, 2}}) {
        const std::string json =
            fmt::format(R"({{"cropX": {}, "cropY": {}, "width": {}, "height": {}}})", c.x, c.y, c.width, c.height);
        const Image expected =
            SubImage(input, static_cast<int>(c.x), static_cast<int>(c.y), c.expectedWidth, c.expectedHeight);
        // No tolerance: a crop moves whole pixels without filtering or blending, so one level of
        // difference already means a wrong offset or a resampled picture.
        EXPECT_TRUE(PixelsNear(Render("EffectCrop", json, input), expected, 0)) << json;
        EXPECT_TRUE(PixelsNear(Render("EffectCrop", json, input, {.dropAlpha = true}), Opaque(expected), 0)) << json;
        // The announced size has to be the size after the cut at the edge, not the one in the
        // settings, or it would disagree with the frame that is rendered.
        EXPECT_EQ(AnnouncedSize("EffectCrop", json, input), (std::pair{c.expectedWidth, c.expectedHeight})) << json;
    }
}

TEST(EffectCrop, FollowsChangedSettingsAndSizes) {
    const Image small = Pattern(7, 5);
    const Image large = Pattern(9, 6, 2);
    // One effect lives through all three frames. First the settings change while the input size
    // stays, then the size changes under the same settings, so neither a kept rectangle nor a kept
    // frame size may outlive what it was worked out from.
    auto effect = MakeEffect("EffectCrop", R"({"cropX": 1, "cropY": 1, "width": 3, "height": 2})");
    EXPECT_TRUE(PixelsNear(RunFrame(*effect, small), SubImage(small, 1, 1, 3, 2), 0));
    effect->SetSettings(Core::Property::FromJsonText(R"({"cropX": 4, "cropY": 2, "width": 2, "height": 3})"));
    EXPECT_TRUE(PixelsNear(RunFrame(*effect, small), SubImage(small, 4, 2, 2, 3), 0));
    EXPECT_TRUE(PixelsNear(RunFrame(*effect, large), SubImage(large, 4, 2, 2, 3), 0));
}

TEST(EffectCrop, RefusesARectangleOutsideTheFrame) {
    // Column 7 is the first one past a picture 7 wide; cropX 6 still leaves one column, as the 1 x
    // 1 case above shows. The effect is made without complaint, and the failure comes with the
    // frame, whose size decides whether the rectangle fits.
    auto effect = MakeEffect("EffectCrop", R"({"cropX": 7})");
    EXPECT_EQ(FailureOf([&] { RunFrame(*effect, Pattern(7, 5)); }), "The crop rectangle lies outside the frame");
}

// ---- Sub-frame -------------------------------------------------------------------------------

TEST(EffectSubFrame, DrawsTheSourceRectangleIntoTheOutputRectangleOfATransparentFrame) {
    const Image input = Pattern(8, 4);
    // Rectangles are left, top, right, bottom in shares of the frame. The source with left 1 and
    // right 0 is allowed and shows the picture mirrored.
    struct Case {
        Proc::Rectangle source, output;
    };
    for (const Case& c : {Case{{0.25, 0, 0.75, 0.5}, {0, 0.5, 0.5, 1}}, Case{{0, 0, 1, 1}, {0.25, 0.25, 0.75, 0.75}},
                          Case{{1, 0, 0, 1}, {0, 0, 1, 1}},
                          // The same rectangle on both sides still clears what lies round it.
                          Case{{0.25, 0.25, 0.75, 0.75}, {0.25, 0.25, 0.75, 0.75}}}) {
        const std::string json = fmt::format(R"({{"sourceRect": [{}], "outputRect": [{}]}})", fmt::join(c.source, ","),
                                             fmt::join(c.output, ","));
        // Runs from the output back to the input. In the first case the output point (2, 3) is
        // (0.25, 0.75) of the frame and halfway along both sides of the output rectangle, so it
        // shows the source rectangle's middle, (0.5, 0.25).
        const auto where = [&](double x, double y) -> std::optional<Uv> {
            const double sx = x / input.width;
            const double sy = y / input.height;
            // The rectangles' edges all fall between pixels (0.25 of 8 columns is 2, 0.25 of 4
            // rows is 1), so each pixel is wholly in or out and no partly covered edge has to be
            // modelled. Other shares or sizes could break that.
            if (sx < c.output[0] || sx > c.output[2] || sy < c.output[1] || sy > c.output[3]) {
                return std::nullopt;
            }
            const double fx = (sx - c.output[0]) / (c.output[2] - c.output[0]);
            const double fy = (sy - c.output[1]) / (c.output[3] - c.output[1]);
            return Uv{c.source[0] + fx * (c.source[2] - c.source[0]), c.source[1] + fy * (c.source[3] - c.source[1])};
        };
        const Image expected = MapPixels(input, input.width, input.height, where);
        EXPECT_TRUE(PixelsNear(Render("EffectSubFrame", json, input), expected, 2)) << json;
        // An RGB input comes out opaque inside the rectangle and transparent round it.
        EXPECT_TRUE(PixelsNear(Render("EffectSubFrame", json, input, {.dropAlpha = true}),
                               MapPixels(Opaque(input), input.width, input.height, where), 2))
            << json;
    }
    // Transparent round the rectangle, so the application is told of alpha even for an RGB input.
    auto format = Conf::MakeFormatCodecVideo(PixFmt::RGB, Conf::ColorSpace::BT709, {input.width, input.height, 1, 1});
    MakeEffect("EffectSubFrame", "")->AdjustOutputFormat(format);
    EXPECT_EQ(format->GetPixelFormat(), PixFmt::RGBA);
    // Only the pixel format may change: the rectangles place the picture within the frame and
    // never resize the frame itself.
    EXPECT_EQ(format->GetFrameInfo().width, input.width);
}

// ---- Zoom ------------------------------------------------------------------------------------

TEST(EffectZoom, ClosesInOverTheStartAndOpensOutOverTheEnd) {
    const Image input = Pattern(8, 4);
    // The durations are shares of the clip, not seconds. At progress 0.125 the zoom in is 0.125 /
    // 0.25 = half done; from 0.25 to 0.5 the rectangle is held; at 0.75 the zoom out has (1 -
    // 0.75) / 0.5 = half left to go.
    const std::string json =
        R"({"zoomRect": [0.25, 0.25, 0.75, 0.75], "zoomInDuration": 0.25, "zoomOutDuration": 0.5})";
    // k: the share of the way from the whole frame to the rectangle.
    for (const auto& [progress, k] :
         {std::pair{0.0, 0.0}, std::pair{0.125, 0.5}, std::pair{0.4, 1.0}, std::pair{0.75, 0.5}, std::pair{1.0, 0.0}}) {
        // Each edge moves in a straight line from the whole frame's edge to the rectangle's: at k
        // 0.5 the shown part runs from 0.125 to 0.875. The same pair serves x and y only because
        // this rectangle has equal bounds on both axes.
        const double x0 = 0.25 * k;
        const double x1 = 0.75 * k + (1 - k);
        const Image expected = MapPixels(input, 8, 4, [&](double x, double y) -> std::optional<Uv> {
            return Uv{x0 + (x1 - x0) * x / 8, x0 + (x1 - x0) * y / 4};
        });
        EXPECT_TRUE(PixelsNear(Render("EffectZoom", json, input, {.progress = progress}), expected, 2)) << progress;
    }
}

TEST(EffectZoom, CropsToTheRectangleAndAnnouncesItsSize) {
    const Image input = Pattern(8, 4);
    // With both durations 0 there is no ramp at all, so the first and last moments of the clip
    // must already show the full rectangle, without a division by the zero duration upsetting
    // them.
    const std::string json = R"({"zoomRect": [0.25, 0.5, 0.75, 1], "cropToRect": true, "zoomInDuration": 0,
                                 "zoomOutDuration": 0})";
    for (const double progress : {0.0, 0.5, 1.0}) {
        // The rectangle covers columns 2 to 5 and rows 2 to 3 of the 8 x 4 input, and the output
        // is just as large, so pixels map one to one and must match exactly.
        EXPECT_TRUE(
            PixelsNear(Render("EffectZoom", json, input, {.progress = progress}), SubImage(input, 2, 2, 4, 2), 0))
            << progress;
    }
    EXPECT_EQ(AnnouncedSize("EffectZoom", json, input), (std::pair{4, 2}));
    // Without cropToRect the rectangle is scaled up into a frame of the input's size, so the
    // announced size stays 8 x 4.
    EXPECT_EQ(AnnouncedSize("EffectZoom", R"({"zoomRect": [0.25, 0.5, 0.75, 1]})", input), (std::pair{8, 4}));
}

TEST(EffectZoom, KeepsTheRectanglesShapeAndClearsTheRest) {
    const Image input = Pattern(8, 4);
    const std::string json = R"({"zoomRect": [0, 0, 0.5, 1], "zoomInDuration": 0, "zoomOutDuration": 0})";
    // Half as wide as high, relative to the frame: it fills the middle half of the columns.
    const Image expected = MapPixels(input, 8, 4, [](double x, double y) -> std::optional<Uv> {
        if (x < 2 || x > 6) {
            return std::nullopt;
        }
        // The rectangle is 4 x 4 pixels and already as high as the frame, so it is shown unscaled,
        // only moved to the centre: x from 2 to 6 runs over u from 0 to 0.5. The divisor is 8
        // because u counts the input's whole width.
        return Uv{(x - 2) / 8, y / 4};
    });
    EXPECT_TRUE(PixelsNear(Render("EffectZoom", json, input), expected, 1));
}

TEST(EffectZoom, RefusesAnEmptyOrInvertedRectangle) {
    // One rectangle has no width, the other its top below its bottom. Unlike the sub-frame effect,
    // where swapped sides mirror the picture, the zoom refuses them.
    for (const char* json : {R"({"zoomRect": [0.5, 0, 0.5, 1]})", R"({"zoomRect": [0, 0.75, 1, 0.25]})"}) {
        auto effect = MakeEffect("EffectZoom", json);
        EXPECT_EQ(FailureOf([&] { RunFrame(*effect, Pattern(8, 4)); }), "The zoom rectangle is empty or inverted")
            << json;
    }
    // From C++, a rectangle without end asks for a frame too large to make, and is told so.
    Proc::SettingsEffectZoom endless;
    // An infinite side passes the check for empty or inverted rectangles. Converting such a double
    // to int is undefined in C++, so the size has to be limited to the largest int before the
    // conversion.
    endless.zoomRect = {0, 0, std::numeric_limits<double>::infinity(), 1};
    endless.cropToRect = true;
    EXPECT_EQ(endless.GetOutputFrame({8, 4, 1, 1}).width, std::numeric_limits<int>::max());
    // Any standard exception will do, as this test does not fix which step turns the huge frame
    // down.
    EXPECT_THROW(RenderOneInput("EffectZoom", endless, Pattern(8, 4)), std::exception);
}

// ---- Mirror ----------------------------------------------------------------------------------

TEST(EffectMirror, MirrorsTheChosenHalves) {
    const Image input = Pattern(8, 6);
    struct Case {
        const char* horizontal;
        const char* vertical;
        // Source column and row of output column x, row y.
        std::function<int(int)> column;
        std::function<int(int)> row;
    };
    const auto same = [](int i) { return i; };
    // Columns 0 to 3 take 7 to 4, and columns 4 to 7 stay as they are. Both sides of the picture
    // are even, so no middle column or row lies on the axis.
    const auto rightOntoLeft = [](int x) { return x < 4 ? 7 - x : x; };
    const auto leftOntoRight = [](int x) { return x < 4 ? x : 7 - x; };
    const auto bottomOntoTop = [](int y) { return y < 3 ? 5 - y : y; };
    const auto topOntoBottom = [](int y) { return y < 3 ? y : 5 - y; };
    for (const Case& c :
         {Case{"rightOntoLeft", "none", rightOntoLeft, same}, Case{"leftOntoRight", "none", leftOntoRight, same},
          Case{"none", "bottomOntoTop", same, bottomOntoTop}, Case{"none", "topOntoBottom", same, topOntoBottom},
          Case{"rightOntoLeft", "bottomOntoTop", rightOntoLeft, bottomOntoTop}}) {
        const std::string json =
            fmt::format(R"({{"horizontalMode": "{}", "verticalMode": "{}"}})", c.horizontal, c.vertical);
        // The axes are independent: in the last case the top left pixel (0, 0) shows the input's
        // (7, 5).
        const Image expected = Remap(input, 8, 6, [&](int x, int y) { return std::pair{c.column(x), c.row(y)}; });
        EXPECT_TRUE(PixelsNear(Render("EffectMirror", json, input), expected, 0)) << json;
    }
}

// ---- Pan and zoom ----------------------------------------------------------------------------

TEST(EffectPanAndZoom, MovesTheShownRectangleOverTheClip) {
    const Image input = Pattern(8, 4);
    const Proc::Rectangle start{0, 0, 1, 1};
    // Both rectangles cover equal shares of width and height, and so does every one between them,
    // so the shown part keeps the frame's shape and fills it.
    const Proc::Rectangle end{0.5, 0.25, 1, 0.75};
    const std::string json =
        fmt::format(R"({{"startRect": [{}], "endRect": [{}]}})", fmt::join(start, ","), fmt::join(end, ","));
    for (const double progress : {0.0, 0.5, 1.0}) {
        Proc::Rectangle shown{};
        for (std::size_t i = 0; i < 4; ++i) {
            // All four edges move linearly with the progress, without easing: halfway the
            // rectangle is (0.25, 0.125, 1, 0.875).
            shown[i] = start[i] + (end[i] - start[i]) * progress;
        }
        const Image expected = MapPixels(input, 8, 4, [&](double x, double y) -> std::optional<Uv> {
            return Uv{shown[0] + (shown[2] - shown[0]) * x / 8, shown[1] + (shown[3] - shown[1]) * y / 4};
        });
        EXPECT_TRUE(PixelsNear(Render("EffectPanAndZoom", json, input, {.progress = progress}), expected, 2))
            << progress;
    }
}

// ---- Camera shake ----------------------------------------------------------------------------

TEST(EffectCameraShake, ShiftsByTheNoiseAndZoomsInToHideTheBorder) {
    const Image input = Pattern(8, 6);
    Proc::SettingsEffectCameraShake settings;
    settings.shiftX = 1.5;
    settings.shiftY = 1;
    // Without rotation the expected picture is only a shift and a scale, which the mapping below
    // can express.
    settings.rotation = 0;
    settings.speed = 0.7;
    // The same values as in the settings object above, which serves only to ask for the noise; the
    // two have to be changed together. The noise parameter is left at its default in both.
    const std::string json = R"({"shiftX": 1.5, "shiftY": 1, "rotation": 0, "speed": 0.7})";
    for (const int64_t timeUs : {0LL, 400000LL, 1300000LL}) {
        const double tau = 0.7 * 5 * (timeUs / 1e6);
        const double q = settings.noiseParameter / 2;
        const double dx = 1.5 * 0.1 * settings.GetNoizeX(tau, 8, q);
        const double dy = 1.0 * 0.75 * 0.1 * settings.GetNoizeY(tau, 8, q);
        // Shrunk about the shifted centre until the nearer edge touches the picture's border.
        const double fit = std::min(1 - 2 * std::abs(dx), 1 - 2 * std::abs(dy));
        const Image expected = MapPixels(input, 8, 6, [&](double x, double y) -> std::optional<Uv> {
            return Uv{0.5 + dx + fit * (x / 8 - 0.5), 0.5 + dy + fit * (y / 6 - 0.5)};
        });
        EXPECT_TRUE(PixelsNear(Render("EffectCameraShake", json, input, {.timeUs = timeUs}), expected, 2)) << timeUs;
    }
}

TEST(EffectCameraShake, NoiseIsSmoothAndAboutUnitSize) {
    const Proc::SettingsEffectCameraShake settings;
    double largest = 0;
    double largestStep = 0;
    double previous = settings.GetNoizeX(0, 8, 0.4);
    for (int i = 1; i < 20000; ++i) {
        const double value = settings.GetNoizeX(i * 0.001, 8, 0.4);
        largest = std::max(largest, std::abs(value));
        largestStep = std::max(largestStep, std::abs(value - previous));
        previous = value;
    }
    // The lower bound keeps a curve that hardly moves from passing the limits on size and step
    // below.
    EXPECT_GT(largest, 0.3);
    EXPECT_LE(largest, 1.0);
    EXPECT_LT(largestStep, 0.05);
    // The axes need curves of their own, or the picture would only shake along one slanted line.
    EXPECT_NE(settings.GetNoizeX(1.234, 8, 0.4), settings.GetNoizeY(1.234, 8, 0.4));

    // Fractal: finer octaves, weighted by the persistence, add jitter to the one slow curve.
    const auto roughness = [&](double persistence) {
        // Sums the size of the second differences, which is 0 on a straight line and grows with
        // bends: 1, 2, 4 gives 4 - 2 * 2 + 1 = 1. Fine octaves therefore count strongly even at a
        // small weight. Starting at i = 1 keeps the earliest time asked for at 0.
        double sum = 0;
        for (int i = 1; i < 20000; ++i) {
            const double t = i * 0.001;
            sum += std::abs(settings.GetNoizeX(t + 0.001, 8, persistence) - 2 * settings.GetNoizeX(t, 8, persistence) +
                            settings.GetNoizeX(t - 0.001, 8, persistence));
        }
        return sum;
    };
    EXPECT_GT(roughness(0.4), 4 * roughness(0));
    EXPECT_GT(roughness(0.8), 4 * roughness(0.4));
    for (const double t : {0.3, 2.7, 11.1}) {
        // At persistence 0 the finer octaves weigh nothing, so eight octaves must equal a single
        // one, whose own value may not depend on the persistence. The next check makes sure that
        // the octaves do count otherwise.
        EXPECT_DOUBLE_EQ(settings.GetNoizeX(t, 8, 0), settings.GetNoizeX(t, 1, 0.4)) << t;
        EXPECT_NE(settings.GetNoizeX(t, 8, 0.4), settings.GetNoizeX(t, 1, 0.4)) << t;
    }
}

}  // namespace
}  // namespace Kelpin::Test
