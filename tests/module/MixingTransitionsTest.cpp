// The mixing transitions against their mixes worked out on the CPU. A is the outgoing picture, B
// the incoming one.
#include <algorithm>
#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "PictureReference.h"
#include "TestHost.h"

namespace Kelpin::Test {
namespace {

/// The transition's picture of A and B at progress p.
using Expected = std::function<Image(const Image& a, const Image& b, double p)>;

Image Crossfade(const Image& a, const Image& b, double p) {
    return Generate(a.width, a.height, [&](int x, int y) { return MixRgba(Texel(a, x, y), Texel(b, x, y), p); });
}

Image Flash(const Image& a, const Image& b, double p) {
    const double distance = std::min(p, 1 - p);
    const double abscissa = 16 * distance * distance;
    return Generate(a.width, a.height, [&](int x, int y) {
        Rgba brightened = Texel(b, x, y);
        const double brightest = std::max({brightened[0], brightened[1], brightened[2]});
        for (double& channel : brightened) {
            channel += (1 - brightest) * abscissa * channel;
        }
        return MixRgba(Texel(a, x, y), brightened, std::pow(p, 0.25));
    });
}

Expected ThroughColor(const Rgba& key) {
    return [=](const Image& a, const Image& b, double p) {
        return Generate(a.width, a.height, [&](int x, int y) {
            return p < 0.5 ? MixRgba(Texel(a, x, y), key, 2 * p) : MixRgba(Texel(b, x, y), key, 2 - 2 * p);
        });
    };
}

/// Type 0 magnifies A, 1 brings B in from three times its size, 2 does both, 3 neither.
Expected Zoom(int type) {
    return [=](const Image& a, const Image& b, double p) {
        const double scaleA = type == 0 || type == 2 ? 2 * p + 1 : 1;
        const double scaleB = type == 1 || type == 2 ? 3 - 2 * p : 1;
        return Generate(a.width, a.height, [&](int x, int y) {
            const double u = (x + 0.5) / a.width - 0.5;
            const double v = (y + 0.5) / a.height - 0.5;
            return MixRgba(Sample(a, u / scaleA + 0.5, v / scaleA + 0.5), Sample(b, u / scaleB + 0.5, v / scaleB + 0.5),
                           p);
        });
    };
}

/// The picture drawn through a quad whose corners moved `outward` clip units out of every side
/// (inward when negative), on transparent black, in 8 bits.
Image Displaced(const Image& image, double outward) {
    const double scale = 1 + outward;
    return Generate(image.width, image.height, [&](int x, int y) {
        const double clipX = -1 + (2 * x + 1.0) / image.width;
        const double clipY = -1 + (2 * y + 1.0) / image.height;
        if (std::abs(clipX) > scale || std::abs(clipY) > scale) {
            return Rgba{0, 0, 0, 0};
        }
        return Sample(image, (clipX / scale + 1) / 2, (clipY / scale + 1) / 2);
    });
}

/// Corner offsets of `spread` out of every side, as the settings hold them.
std::string Direction(double spread) {
    const double s = spread;
    return fmt::format("[{}, {}, {}, {}, {}, {}, {}, {}]", -s, -s, s, -s, s, s, -s, s);
}

Expected KenBurns(double fade, double spread, double zoom) {
    return [=](const Image& a, const Image& b, double p) {
        const Image outgoing = Displaced(a, spread * p * zoom);
        const Image incoming = Displaced(b, spread * (1 - p) * zoom);
        const double weight = fade > std::abs(2 * p - 1) ? (fade + 2 * p - 1) / (2 * fade) : std::floor(p + 0.5);
        return Generate(a.width, a.height,
                        [&](int x, int y) { return MixRgba(Texel(outgoing, x, y), Texel(incoming, x, y), weight); });
    };
}

std::string KenBurnsSettings(double fade, double spread, double zoom) {
    return fmt::format(R"({{"fade": {}, "direction": {}, "zoom": {}}})", fade, Direction(spread), zoom);
}

struct TransitionCase {
    std::string classId;
    std::string settings;
    double progress;
    Expected expected;
};

const Image& PictureA() {
    static const Image picture = Pattern(8, 6, 0);
    return picture;
}

const Image& PictureB() {
    static const Image picture = Pattern(8, 6, 5);
    return picture;
}

TEST(MixingTransitions, StartWithTheFirstPictureAndEndWithTheSecond) {
    const std::vector<std::pair<std::string, std::string>> transitions{
        {"TransitionCrossfade", ""},
        {"TransitionFlash", ""},
        {"TransitionThroughColor", ""},
        {"TransitionThroughColor", R"({"keyColorR": 1, "keyColorG": 0.5, "keyColorB": 0.25, "keyColorA": 0.5})"},
        {"TransitionZoom", ""},
        {"TransitionZoom", R"({"type": "zoomOutgoing"})"},
        {"TransitionZoom", R"({"type": "zoomIncoming"})"},
        {"TransitionZoom", R"({"type": "dissolve"})"},
        {"TransitionKenBurns", ""},
        {"TransitionKenBurns", KenBurnsSettings(1, -1.5, 0.6)},
    };
    for (const auto& [classId, settings] : transitions) {
        EXPECT_TRUE(PixelsNear(RenderTwoInput(classId, settings, PictureA(), PictureB(), 0), PictureA()))
            << classId << " " << settings << " at 0";
        EXPECT_TRUE(PixelsNear(RenderTwoInput(classId, settings, PictureA(), PictureB(), 1), PictureB()))
            << classId << " " << settings << " at 1";
    }
}

TEST(MixingTransitions, MixAsTheirFormulasSayOnTheWay) {
    const Rgba black{0, 0, 0, 1};
    const Rgba translucentOrange{1, 0.5, 0.25, 0.5};
    const std::string orange = R"({"keyColorR": 1, "keyColorG": 0.5, "keyColorB": 0.25, "keyColorA": 0.5})";
    const std::vector<TransitionCase> cases{
        {"TransitionCrossfade", "", 0.3, Crossfade},
        {"TransitionCrossfade", "", 0.8, Crossfade},
        {"TransitionFlash", "", 0.3, Flash},
        {"TransitionFlash", "", 0.5, Flash},
        {"TransitionFlash", "", 0.7, Flash},
        {"TransitionThroughColor", "", 0.25, ThroughColor(black)},
        {"TransitionThroughColor", "", 0.8, ThroughColor(black)},
        {"TransitionThroughColor", orange, 0.4, ThroughColor(translucentOrange)},
        {"TransitionThroughColor", orange, 0.5, ThroughColor(translucentOrange)},
        {"TransitionThroughColor", orange, 0.9, ThroughColor(translucentOrange)},
        {"TransitionZoom", R"({"type": "zoomOutgoing"})", 0.3, Zoom(0)},
        {"TransitionZoom", R"({"type": "zoomIncoming"})", 0.3, Zoom(1)},
        {"TransitionZoom", "", 0.3, Zoom(2)},
        {"TransitionZoom", "", 0.6, Zoom(2)},
        {"TransitionZoom", R"({"type": "dissolve"})", 0.3, Zoom(3)},
        {"TransitionKenBurns", "", 0.3, KenBurns(0.5, 1, 0.15)},
        {"TransitionKenBurns", KenBurnsSettings(1, 1, 0.15), 0.7, KenBurns(1, 1, 0.15)},
        {"TransitionKenBurns", KenBurnsSettings(0.5, 1, 0), 0.3, KenBurns(0.5, 1, 0)},
        {"TransitionKenBurns", KenBurnsSettings(0, 1, 0), 0.45, KenBurns(0, 1, 0)},
        {"TransitionKenBurns", KenBurnsSettings(0, 1, 0), 0.5, KenBurns(0, 1, 0)},
        {"TransitionKenBurns", KenBurnsSettings(1, 1, 0), 0.3, KenBurns(1, 1, 0)},
    };
    for (const auto& [classId, settings, progress, expected] : cases) {
        EXPECT_TRUE(PixelsNear(RenderTwoInput(classId, settings, PictureA(), PictureB(), progress),
                               expected(PictureA(), PictureB(), progress)))
            << classId << " " << settings << " at " << progress;
    }
}

TEST(TransitionKenBurns, PicturesMovedInwardLeaveATransparentBorder) {
    // Opaque white first, so that the pooled textures the transition draws into hold it.
    const Image white = Generate(8, 8, [](int, int) { return Rgba{1, 1, 1, 1}; });
    RenderTwoInput("TransitionCrossfade", "", white, white, 0.5);
    RenderTwoInput("TransitionKenBurns", "", white, white, 0.5);

    // Both pictures shrunk to half, then A to three quarters and B to a quarter. The corners land on
    // whole pixels, where the rasteriser's snapping of vertices moves nothing.
    const Image a = Pattern(8, 8, 1);
    const Image b = Pattern(8, 8, 4);
    for (const auto& [fade, progress] : {std::pair{0.5, 0.5}, std::pair{1.0, 0.25}}) {
        const std::string settings = KenBurnsSettings(fade, -2, 0.5);
        const Image actual = RenderTwoInput("TransitionKenBurns", settings, a, b, progress);
        EXPECT_TRUE(PixelsNear(actual, KenBurns(fade, -2, 0.5)(a, b, progress))) << settings << " at " << progress;
        for (const int x : {0, actual.width - 1}) {
            EXPECT_EQ(actual.At(x, 0), (std::array<uint8_t, 4>{0, 0, 0, 0})) << settings << " at " << progress;
        }
    }
}

}  // namespace
}  // namespace Kelpin::Test
