// The vignette's generated programs against the falloff worked out on the CPU.
#include <fmt/format.h>

#include "LookTestSupport.h"

namespace Kelpin::Test {
namespace {

// One combination of settings to test. The same shape number goes to the effect through
// VignetteJson and to Distance, so the two must agree on its meaning.
struct VignetteCase {
    int shape;
    bool aspect;
    bool smooth;
};

// Takes offsets from the centre that are already absolute and, if asked for, aspect corrected.
// With x 0.3 and y 0.4 the shapes 0 to 5 give 0.4, 0.406, 0.44, 0.39, 0.5 and 0.3.
double Distance(int shape, double x, double y) {
    const double higher = std::max(x, y);
    const double lower = std::min(x, y);
    switch (shape) {
        case 1:
            return higher + lower * higher * 0.05;
        case 2:
            // The bulge peaks at 0.05 on the diagonal and is gone once x and y differ by about
            // 0.224, the root of 0.05.
            return higher + std::max(0.0, 0.05 - (x - y) * (x - y));
        case 3:
            return higher + (lower - higher) * 0.1;
        case 4:
            return std::hypot(x, y);
        case 5:
            return x;
        default: {
            // Shape 0 comes here. The bulge reaches only 0.1 squared, 0.01, on the diagonal and
            // ends where x and y differ by 0.05.
            const double corner = 2.0 * std::max(0.0, 0.05 - std::abs(x - y));
            return higher + corner * corner;
        }
    }
}

// Off the middle on both axes, so a flipped or swapped axis gives a different picture.
constexpr double kCenterX = 0.4;
constexpr double kCenterY = 0.65;
// The same colour as VignetteJson's default "#c81e3cdc"; change both together. kBlack pairs with
// "#000000dc" in the same way.
const Rgba kColor{200 / 255.0, 30 / 255.0, 60 / 255.0, 220 / 255.0};
const Rgba kBlack{0, 0, 0, 220 / 255.0};

Image ExpectedVignette(const Image& input, const VignetteCase& variant, double inner, double outer, double intensity,
                       const Rgba& color = kColor) {
    const double aspect = static_cast<double>(input.width) / input.height;
    return Shade(input.width, input.height, [&](int px, int py, double u, double v) {
        const double x = std::abs(u - kCenterX);
        // Correction measures height in units of the frame's width: at 1280x720 an offset of 0.2
        // in v counts as 0.1125, which makes shape 4 round in pixels.
        const double y = std::abs(v - kCenterY) * (variant.aspect ? 1 / aspect : 1.0);
        const double d = Distance(variant.shape, x, y);
        // Equal radii would divide by zero, so they become a step that includes the radius itself.
        // Otherwise radii 0.1 and 0.45 put a distance of 0.275 at 0.5.
        double falloff =
            inner == outer ? (d >= inner ? 1.0 : 0.0) : std::clamp((d - inner) / (outer - inner), 0.0, 1.0);
        if (variant.smooth) {
            // Eases both ends of the ramp: 0, 0.5 and 1 stay put, while 0.25 drops to about 0.146.
            falloff = 0.5 - 0.5 * std::cos(M_PI * falloff);
        }
        const double opacity = color[3] * falloff;
        const Rgba source = Texel(input, px, py);
        Rgba result = source;
        // Alpha is left out, so the result keeps the input's; the colour's own alpha only limits
        // the opacity, here to 220/255 at full falloff.
        for (int c = 0; c < 3; ++c) {
            const double vignetted = source[c] + (color[c] - source[c]) * opacity;
            result[c] = vignetted * intensity + source[c] * (1 - intensity);
        }
        return result;
    });
}

std::string VignetteJson(const VignetteCase& variant, double inner, double outer, double intensity,
                         const char* color = "#c81e3cdc") {
    return fmt::format(
        R"({{"shape": {}, "correctAspect": {}, "smoothFalloff": {}, "color": "{}", "centerX": {},
            "centerY": {}, "innerRadius": {}, "outerRadius": {}, "intensity": {}}})",
        variant.shape, variant.aspect ? 1 : 0, variant.smooth ? 1 : 0, color, kCenterX, kCenterY, inner, outer,
        intensity);
}

std::vector<VignetteCase> AllVariants() {
    std::vector<VignetteCase> variants;
    for (int shape = 0; shape <= 5; ++shape) {
        for (const bool aspect : {false, true}) {
            for (const bool smooth : {false, true}) {
                variants.push_back({shape, aspect, smooth});
            }
        }
    }
    return variants;
}

TEST(EffectVignetteFilter, EveryGeneratedVariantFollowsItsFalloffAndTheyDiffer) {
    // The frame must not be square, or the aspect correction would change nothing and the variants
    // could not differ.
    const Image input = Pattern(9, 5);
    std::vector<std::pair<VignetteCase, Image>> rendered;
    for (const auto& variant : AllVariants()) {
        const Image actual = RenderOneInput("EffectVignetteFilter", VignetteJson(variant, 0.1, 0.45, 0.75), input);
        EXPECT_TRUE(PixelsNear(actual, ExpectedVignette(input, variant, 0.1, 0.45, 0.75)))
            << "shape " << variant.shape << " aspect " << variant.aspect << " smooth " << variant.smooth;
        for (const auto& [other, earlier] : rendered) {
            // The sides measure across only, so the aspect correction cannot change them.
            const bool alike = variant.shape == 5 && other.shape == 5 && variant.smooth == other.smooth;
            // Checks both directions: variants that should differ must not match, and the two
            // aspect settings of shape 5 must match byte for byte.
            EXPECT_EQ(alike, earlier.rgba == actual.rgba) << "shape " << variant.shape << " and " << other.shape;
        }
        // Added after the loop, so a variant is not compared with itself.
        rendered.emplace_back(variant, actual);
    }
}

// On a frame of this size the pixels round the centre are copied rather than shaded, band by
// band: the picture must not show where.
TEST(EffectVignetteFilter, TheCopiedCentreJoinsTheShadedRestOnALargeFrame) {
    const Image input = Pattern(1280, 720);
    for (int shape = 0; shape <= 5; ++shape) {
        for (const bool black : {false, true}) {
            // The coloured runs use the smooth falloff and the black ones the linear, except shape
            // 4, which is smooth in both.
            const VignetteCase variant{shape, shape != 5, !black || shape == 4};
            const std::string json = VignetteJson(variant, 0.3, 0.55, 1, black ? "#000000dc" : "#c81e3cdc");
            const Image expected = ExpectedVignette(input, variant, 0.3, 0.55, 1, black ? kBlack : kColor);
            EXPECT_TRUE(PixelsNear(RenderOneInput("EffectVignetteFilter", json, input), expected))
                << "shape " << shape << (black ? " towards black" : "");
        }
    }
    // Within the inner radius every pixel is the input's, bit for bit.
    const VignetteCase circle{4, true, true};
    // The three points lie at distances of about 0.001, 0.159 and 0.164 from the centre, well
    // inside the inner radius of 0.3.
    const Image actual = RenderOneInput("EffectVignetteFilter", VignetteJson(circle, 0.3, 0.55, 1), input);
    for (const auto& [x, y] : {std::pair{512, 468}, std::pair{320, 400}, std::pair{700, 560}}) {
        EXPECT_EQ(Texel(actual, x, y), Texel(input, x, y)) << x << ", " << y;
    }
}

TEST(EffectVignetteFilter, EqualRadiiGiveAHardEdge) {
    const Image input = Pattern(8, 6);
    const VignetteCase circle{4, true, true};
    const Image actual = RenderOneInput("EffectVignetteFilter", VignetteJson(circle, 0.3, 0.3, 1), input);
    EXPECT_TRUE(PixelsNear(actual, ExpectedVignette(input, circle, 0.3, 0.3, 1)));
}

// One effect instance gets new settings and a new frame size between two frames, so a program or
// size wrongly kept from the first would spoil the second.
TEST(EffectVignetteFilter, ARunningEffectFollowsANewShapeAndSize) {
    const VignetteCase circle{4, true, false};
    const VignetteCase sides{5, false, true};
    auto effect = MakeEffect("EffectVignetteFilter", VignetteJson(circle, 0.1, 0.5, 1));
    const Image wide = Pattern(9, 4);
    EXPECT_TRUE(PixelsNear(RenderFrame(*effect, wide), ExpectedVignette(wide, circle, 0.1, 0.5, 1)));
    effect->SetSettings(Core::Property::FromJsonText(VignetteJson(sides, 0.05, 0.3, 1)));
    const Image tall = Pattern(4, 7);
    EXPECT_TRUE(PixelsNear(RenderFrame(*effect, tall), ExpectedVignette(tall, sides, 0.05, 0.3, 1)));
}

}  // namespace
}  // namespace Kelpin::Test
