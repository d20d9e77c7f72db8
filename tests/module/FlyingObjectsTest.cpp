// The flying objects: the motion of the settings class on its own, and the effect's quads, cover
// scaling and blending against the same objects drawn on the CPU.
#include <cmath>
#include <memory>
#include <numbers>

#include <fmt/format.h>

#include "LookTestSupport.h"
#include "settings/looks/FlyingObjectsSettings.h"

namespace Kelpin::Test {
namespace {

using Settings = Proc::SettingsEffectFlyingObjects;

/// A small upright sprite: a transparent ring round 4 x 4 distinct texels, some translucent, so
/// that the quads' edges blend nothing and a turned or mirrored picture shows.
Image Sprite(int seed) {
    return Shade(6, 6, [seed](int x, int y, double, double) {
        if (x == 0 || y == 0 || x == 5 || y == 5) {
            return Rgba{0, 0, 0, 0};
        }
        return Rgba{(x * 50 + seed * 30) % 256 / 255.0, (y * 60 + 20) / 255.0, ((x + y) % 2 == 0 ? 200 : 40) / 255.0,
                    x == 3 && y == 1 ? 0.5 : 1.0};
    });
}

Proc::ImagePtr ToHandler(const Image& image) {
    auto handler = std::make_shared<Proc::ImageHandler>();
    handler->width = image.width;
    handler->height = image.height;
    handler->pixels = image.rgba;
    for (std::size_t i = 0; i < handler->pixels.size(); i += 4) {
        std::swap(handler->pixels[i], handler->pixels[i + 2]);
    }
    return handler;
}

/// The input with the objects laid over it by their alpha (its own alpha kept), then mixed back
/// with the input by the intensity. Each quad is the parallelogram of the object's corners; the
/// sprite is sampled at the point of it that each pixel centre hits.
Image Expected(const Image& input, const Image& sprite, const Settings& settings, double time) {
    const double referenceWidth =
        static_cast<double>(settings.referenceFrame.width) * settings.referenceFrame.aspectNumerator;
    const double referenceHeight =
        static_cast<double>(settings.referenceFrame.height) * settings.referenceFrame.aspectDenominator;
    const double kw = input.width / referenceWidth;
    const double kh = input.height / referenceHeight;
    const double sx = std::max(kw, kh) / kw;
    const double sy = std::max(kw, kh) / kh;
    const double aR = referenceWidth / referenceHeight;
    const double diagonal = std::sqrt(aR * aR + 1);
    std::vector<Settings::ObjectDescription> objects;
    objects.reserve(settings.objectCount);
    for (uint64_t i = 0; i < settings.objectCount; ++i) {
        objects.push_back(settings.GetDescription(i, time, diagonal));
    }
    const Image covered = Shade(input.width, input.height, [&](int x, int y, double u, double v) {
        Rgba color = Texel(input, x, y);
        const double qx = (2 * u - 1) / sx;
        const double qy = (2 * v - 1) / sy;
        for (const auto& object : objects) {
            const double c = std::cos(object.angle);
            const double s = std::sin(object.angle);
            // Corner (u 1, v 1) at centre + a0, corner (0, 1) at centre + a1.
            const double a0x = (c + s) * object.size;
            const double a0y = (c - s) * object.size * aR;
            const double a1x = (s - c) * object.size;
            const double a1y = (c + s) * object.size * aR;
            const double eux = a0x - a1x;
            const double euy = a0y - a1y;
            const double evx = a0x + a1x;
            const double evy = a0y + a1y;
            const double dx = qx - (2 * object.x - 1);
            const double dy = qy + (2 * object.y - 1);
            const double determinant = eux * evy - euy * evx;
            const double su = (dx * evy - dy * evx) / determinant + 0.5;
            const double sv = (eux * dy - euy * dx) / determinant + 0.5;
            if (su < 0 || su > 1 || sv < 0 || sv > 1) {
                continue;
            }
            const Rgba texel = Sample(sprite, su, sv);
            for (int ch = 0; ch < 3; ++ch) {
                color[ch] = texel[ch] * texel[3] + color[ch] * (1 - texel[3]);
            }
        }
        return color;
    });
    return Shade(input.width, input.height, [&](int x, int y, double, double) {
        const Rgba over = Texel(covered, x, y);
        const Rgba source = Texel(input, x, y);
        Rgba out{};
        for (int c = 0; c < 4; ++c) {
            out[c] = over[c] * settings.intensity + source[c] * (1 - settings.intensity);
        }
        return out;
    });
}

Image RenderAt(const Settings& settings, const Image& input, double time) {
    auto effect = Factory().CreateOneInputEffect(Settings::CLASS_ID, Proc::ImplNames::OGL, nullptr);
    effect->SetSettings(settings);
    return RenderFrame(*effect, input, std::llround(time * 1e6));
}

TEST(EffectFlyingObjects, DrawsEachObjectWhereAndHowTheSettingsPlaceIt) {
    const Image sprite = Sprite(1);
    struct Case {
        int width = 0;
        int height = 0;
        Conf::FrameInfo reference;
        double time = 0;
        float intensity = 0;
    };
    // The reference frame itself; an output twice as wide (the layout scaled to the width and
    // cropped at the top and bottom); one twice as tall; a translucent blend back.
    const Case cases[] = {
        {32, 18, {32, 18, 1, 1}, 1.3, 1.0F},
        {40, 20, {20, 20, 1, 1}, 0.4, 1.0F},
        {20, 40, {40, 40, 1, 1}, 2.5, 1.0F},
        {32, 18, {64, 36, 1, 1}, 7.0, 0.4F},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.image = ToHandler(sprite);
        settings.referenceFrame = c.reference;
        settings.objectCount = 5;
        settings.size = 0.22;
        settings.speed = 0.3;
        settings.spin = 0.4;
        settings.intensity = c.intensity;
        const Image input = Pattern(c.width, c.height, 2);
        EXPECT_TRUE(PixelsNear(RenderAt(settings, input, c.time), Expected(input, sprite, settings, c.time), 2))
            << c.width << "x" << c.height << " at " << c.time;
    }
}

TEST(EffectFlyingObjects, FollowsANewPictureAndLeavesTheInputWithoutOne) {
    const Image input = Pattern(24, 16, 4);
    Settings settings;
    settings.referenceFrame = {24, 16, 1, 1};
    settings.objectCount = 4;
    settings.size = 0.3;
    auto effect = Factory().CreateOneInputEffect(Settings::CLASS_ID, Proc::ImplNames::OGL, nullptr);
    // The same size in other memory is another picture; the same picture again stays as it is.
    for (const int seed : {1, 2, 2}) {
        const Image sprite = Sprite(seed);
        settings.image = ToHandler(sprite);
        effect->SetSettings(settings);
        EXPECT_TRUE(PixelsNear(RenderFrame(*effect, input, 500000), Expected(input, sprite, settings, 0.5), 2)) << seed;
    }
    // An image without pixels draws no objects.
    auto empty = std::make_shared<Proc::ImageHandler>();
    empty->width = 6;
    empty->height = 6;
    settings.image = empty;
    effect->SetSettings(settings);
    EXPECT_TRUE(PixelsNear(RenderFrame(*effect, input, 500000), input, 0));
}

TEST(SettingsEffectFlyingObjects, ObjectsDriftTheWayTheyAreSentAndWrapRoundTheFrame) {
    struct Way {
        double direction;
        double dx, dy;  // signs of the drift: x from the left, y from the bottom
    };
    const double diagonal = std::sqrt(16.0 / 9 * 16.0 / 9 + 1);
    for (const Way& way : {Way{0, 1, 0}, Way{90, 0, 1}, Way{180, -1, 0}, Way{270, 0, -1}}) {
        Settings settings;
        settings.direction = way.direction;
        settings.sway = 0;
        settings.speed = 0.05;
        for (uint64_t index = 0; index < 50; ++index) {
            const auto before = settings.GetDescription(index, 3.0, diagonal);
            const auto after = settings.GetDescription(index, 3.1, diagonal);
            const double dx = after.x - before.x;
            const double dy = after.y - before.y;
            // A step of a tenth of a second moves by far less than the frame unless it wraps.
            if (std::abs(dx) > 0.5 || std::abs(dy) > 0.5) {
                EXPECT_LT(way.dx * dx + way.dy * dy, 0) << "a wrap runs against the drift";
                continue;
            }
            EXPECT_GT(way.dx * dx + way.dy * dy, 0) << way.direction << " " << index;
            EXPECT_NEAR(way.dy * dx - way.dx * dy, 0, 1e-9) << "moves across its heading";
            EXPECT_EQ(settings.GetDescription(index, 3.0, diagonal).x, before.x) << "not a pure function";
        }
    }
    // Over a long run every object stays within the frame and the margin that hides it.
    Settings settings;
    for (uint64_t index = 0; index < 40; ++index) {
        for (double time = -20; time < 200; time += 3.7) {
            const auto object = settings.GetDescription(index, time, diagonal);
            const double margin = object.size * std::numbers::sqrt2 / 2 * (16.0 / 9);
            ASSERT_GE(object.x, -margin / (16.0 / 9));
            ASSERT_LE(object.x, 1 + margin / (16.0 / 9));
            ASSERT_GE(object.y, -margin);
            ASSERT_LE(object.y, 1 + margin);
            ASSERT_GE(object.size, settings.size * (1 - settings.sizeVariation));
            ASSERT_LE(object.size, settings.size * (1 + settings.sizeVariation));
        }
    }
}

}  // namespace
}  // namespace Kelpin::Test
