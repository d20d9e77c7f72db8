/*
 * Draws the host's default pictures and mask, and converts pictures between three and four
 * channels. Each drawing function hands Draw a lambda that turns a pixel centre into a colour, and
 * Draw rounds the result to bytes. Inside the lambdas, layers are painted from back to front: Mix
 * lays a colour over the one so far, often weighted by Coverage for smooth edges, so the order of
 * the steps decides what hides what. Nothing is kept between calls, so equal sizes give equal
 * pictures.
 */
#include "Picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace Kelpin::Host {
namespace {

using Rgb = std::array<double, 3>;

// Weight 0 gives `a` and 1 gives `b`. The weight is not clamped: one outside [0, 1] runs past the
// two colours, and ToByte brings the channel back into range at the end.
Rgb Mix(const Rgb& a, const Rgb& b, double t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

/// How much of a pixel lies inside a shape, from its signed distance to the edge in pixels
/// (positive inside): a one-pixel ramp, so that edges are smooth but stay sharp.
double Coverage(double insidePixels) {
    // An edge through the pixel's centre gives 0.5; half a pixel further in gives 1, half a pixel
    // out gives 0.
    return std::clamp(insidePixels + 0.5, 0.0, 1.0);
}

// Clamps before scaling, since a larger value would wrap in the cast; 0.5 becomes 127.5 and rounds
// to 128.
uint8_t ToByte(double value) {
    constexpr double kLevels = 255.0;
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * kLevels));
}

/// Draws an opaque picture from a function of the pixel centre (x, y) in pixels.
template <class Shade>
Picture Draw(int width, int height, Shade shade) {
    Picture picture{width, height, false, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb color = shade(x + 0.5, y + 0.5);
            // Widened before multiplying, so that a large picture does not overflow int. In a
            // picture 4 wide, pixel (1, 2) starts at (2 * 4 + 1) * 3 = 27.
            const std::size_t offset = (static_cast<std::size_t>(y) * width + x) * 3;
            for (std::size_t c = 0; c < 3; ++c) {
                picture.pixels[offset + c] = ToByte(color[c]);
            }
        }
    }
    return picture;
}

/// A repeatable value in [0, 1) for a pair of whole numbers.
double Hash(int a, int b) {
    // Unsigned, so that the products wrap in a defined way. Dividing by 2^32 keeps even the
    // largest h below 1; the pair (0, 0) gives exactly 0.
    uint32_t h = static_cast<uint32_t>(a) * 0x9E3779B1U ^ static_cast<uint32_t>(b) * 0x85EBCA77U;
    h ^= h >> 15;
    h *= 0x2C1B3C6DU;
    h ^= h >> 12;
    constexpr double kRange = 4294967296.0;
    return h / kRange;
}

}  // namespace

Picture WithAlpha(const Picture& picture) {
    if (picture.alpha) {
        return picture;
    }
    constexpr uint8_t kOpaque = 255;
    Picture result{picture.width, picture.height, true, {}};
    result.pixels.reserve(picture.pixels.size() / 3 * 4);
    // Relies on whole pixels: the copy takes three bytes at a time without checking for a shorter
    // rest.
    for (std::size_t i = 0; i < picture.pixels.size(); i += 3) {
        result.pixels.insert(result.pixels.end(), picture.pixels.begin() + static_cast<std::ptrdiff_t>(i),
                             picture.pixels.begin() + static_cast<std::ptrdiff_t>(i + 3));
        result.pixels.push_back(kOpaque);
    }
    return result;
}

// Colour is kept as stored, not blended by its alpha: (10, 20, 30, 0) becomes (10, 20, 30).
Picture WithoutAlpha(const Picture& picture) {
    if (!picture.alpha) {
        return picture;
    }
    Picture result{picture.width, picture.height, false, {}};
    result.pixels.reserve(picture.pixels.size() / 4 * 3);
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
        result.pixels.insert(result.pixels.end(), picture.pixels.begin() + static_cast<std::ptrdiff_t>(i),
                             picture.pixels.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
    return result;
}

Picture DrawPictureA(int width, int height) {
    const double w = width;
    const double h = height;
    constexpr double kHorizon = 0.56;
    constexpr double kCheckerPixels = 24;
    const Rgb skyTop{0.42, 0.10, 0.26};
    const Rgb skyLow{1.00, 0.72, 0.34};
    const Rgb sunColor{1.00, 0.95, 0.70};
    const Rgb farHill{0.62, 0.30, 0.32};
    const Rgb nearHill{0.36, 0.13, 0.09};
    const Rgb furrowLight{0.88, 0.60, 0.22};
    const Rgb furrowDark{0.50, 0.26, 0.08};
    const Rgb treeColor{0.14, 0.07, 0.05};
    const double sunX = 0.27 * w;
    const double sunY = 0.40 * h;
    const double sunRadius = 0.11 * h;
    // The furrows run to a vanishing point right of the middle, so they thin towards the horizon.
    const double vanishX = 0.80 * w;
    const double vanishY = kHorizon * h;
    constexpr double kFurrows = 70;

    return Draw(width, height, [&](double x, double y) {
        const double u = x / w;
        const double v = y / h;
        const double skyT = std::clamp(v / kHorizon, 0.0, 1.0);
        Rgb color = Mix(skyTop, skyLow, std::pow(skyT, 0.8));
        // Warmer towards the sun's side.
        color = Mix(color, skyLow, 0.25 * (1.0 - u) * skyT);

        const double sunDistance = std::hypot(x - sunX, y - sunY);
        // Half strength at the sun's centre, about 0.09 at its rim. The hills are painted later
        // and so cover it.
        const double glow = std::exp(-sunDistance / (0.6 * sunRadius)) * 0.5;
        color = Mix(color, sunColor, glow);
        color = Mix(color, sunColor, Coverage(sunRadius - sunDistance));

        // The ridge is a height measured from the top, so `y - farRidge` is positive below the
        // line and the hill fills everything under it.
        const double farRidge = (0.50 + 0.045 * std::sin(u * 7.0 + 1.0) + 0.015 * std::sin(u * 23.0)) * h;
        color = Mix(color, Mix(farHill, nearHill, 0.3 * (v - 0.45) / 0.2), Coverage(y - farRidge));

        const double nearRidge = (0.63 + 0.07 * std::sin(u * 4.3 + 2.2) + 0.012 * std::sin(u * 31.0)) * h;
        color = Mix(color, Mix(nearHill, furrowDark, std::clamp((v - 0.6) * 2.0, 0.0, 0.6)), Coverage(y - nearRidge));

        // A fir on the near hill, right of the middle: a triangle over a trunk.
        const double treeX = 0.74 * w;
        // The slow wave of nearRidge at the tree's own u = 0.74, about 0.575 h, without the small
        // ripple. It repeats that formula's numbers, so the two must change together for the tree
        // to stay on the hill.
        const double treeBase = (0.63 + 0.07 * std::sin(0.74 * 4.3 + 2.2)) * h;
        const double treeTop = treeBase - 0.28 * h;
        const double halfWidth = 0.06 * h * (y - treeTop) / (treeBase - treeTop);
        // The width grows linearly from 0 at the top to its full value at the base and would go on
        // growing, so this test is what ends the tree at its base.
        if (y > treeTop && y < treeBase) {
            color = Mix(color, treeColor, Coverage(halfWidth - std::abs(x - treeX)));
        }

        const double fieldEdge = (0.80 - 0.05 * u) * h;
        // Above the vanishing point the angles would run on round it. The field starts no higher
        // than 0.75 h, well below this line at 0.56 h.
        if (y > vanishY) {
            const double angle = std::atan2(x - vanishX, y - vanishY);
            // One furrow spans 2 pi / 70, about 0.09 radians, so its width follows the distance
            // below the vanishing point: at a height of 1080, some 23 pixels at v = 0.8 and 43 at
            // the bottom.
            const double stripe = 0.5 + 0.5 * std::cos(angle * kFurrows);
            const Rgb field = Mix(furrowDark, furrowLight, stripe * (0.6 + 0.4 * v));
            color = Mix(color, field, Coverage(y - fieldEdge));
        }

        // Fixed in pixels while the rest scales, and painted last without blending, so each pixel
        // is pure black or white. A picture of 24 by 24 or less is all checker.
        if (x < kCheckerPixels && y < kCheckerPixels) {
            const bool light = ((static_cast<int>(x) + static_cast<int>(y)) % 2) == 0;
            color = light ? Rgb{1, 1, 1} : Rgb{0, 0, 0};
        }
        return color;
    });
}

Picture DrawPictureB(int width, int height) {
    const double w = width;
    const double h = height;
    constexpr double kHorizon = 0.46;
    const Rgb skyTop{0.02, 0.04, 0.16};
    const Rgb skyLow{0.10, 0.34, 0.46};
    const Rgb seaNear{0.01, 0.08, 0.22};
    const Rgb seaFar{0.08, 0.30, 0.40};
    const Rgb moonColor{0.86, 0.93, 1.00};
    const Rgb bubbleColor{0.45, 0.95, 0.90};
    const double moonX = 0.80 * w;
    const double moonY = 0.20 * h;
    const double moonRadius = 0.09 * h;
    constexpr int kBubbles = 9;
    constexpr double kStarDensity = 0.0015;

    return Draw(width, height, [&](double x, double y) {
        const double u = x / w;
        const double v = y / h;
        Rgb color;
        if (v < kHorizon) {
            color = Mix(skyTop, skyLow, std::pow(v / kHorizon, 1.5));
            color = Mix(color, skyTop, 0.3 * u);
            // Chosen by pixel position, so the stars stay put from one drawing to the next. The
            // share of star pixels falls from 0.15% at the top to none at the horizon.
            if (Hash(static_cast<int>(x), static_cast<int>(y)) < kStarDensity * (1.0 - v / kHorizon)) {
                color = Rgb{1, 1, 1};
            }
        } else {
            // Runs from 0 at the horizon towards 1 at the bottom, and is never negative here, as
            // the square root needs. The 0.02 added in the wave below keeps its division finite at
            // the horizon.
            const double depth = (v - kHorizon) / (1.0 - kHorizon);
            color = Mix(seaFar, seaNear, std::sqrt(depth));
            // Waves crowd together towards the horizon.
            const double wave = std::sin(0.9 / (depth + 0.02) + 0.8 * std::sin(u * 13.0 + depth * 5.0));
            color = Mix(color, skyLow, 0.15 * (wave * 0.5 + 0.5));
            // A column of light under the moon, widening from 0.04 to 0.12 of the width as it
            // nears the viewer. Only the wave's positive half is lit, which breaks the column into
            // streaks.
            const double glitter = std::exp(-std::pow((u - moonX / w) / (0.04 + 0.08 * depth), 2.0));
            color = Mix(color, moonColor, glitter * std::max(0.0, wave) * 0.7);
        }

        // A crescent: the moon's disc less a disc shifted towards the top left.
        const double moon = Coverage(moonRadius - std::hypot(x - moonX, y - moonY));
        const double shadow =
            Coverage(moonRadius - std::hypot(x - moonX + 0.35 * moonRadius, y - moonY + 0.2 * moonRadius));
        color = Mix(color, moonColor, moon * (1.0 - shadow));

        // Rings rising from the bottom left, each smaller than the last.
        for (int i = 0; i < kBubbles; ++i) {
            // From 0 for the first ring to 1 for the last, which needs at least two rings. The
            // radius shrinks from 0.075 h to 0.013 h.
            const double t = static_cast<double>(i) / (kBubbles - 1);
            const double cx = (0.06 + 0.42 * t) * w;
            const double cy = (0.86 - 0.34 * t) * h;
            const double radius = (0.075 - 0.062 * t) * h;
            const double ring = std::abs(std::hypot(x - cx, y - cy) - radius);
            // The limit is half the line's thickness; its floor of one pixel keeps the rings
            // visible in pictures less than about 83 high.
            color = Mix(color, bubbleColor, Coverage(std::max(1.0, 0.012 * h) - ring));
        }

        // Rings of rising frequency in the bottom-right corner, reaching one pixel at the edge,
        // show how an effect treats fine detail.
        const double plateSize = 0.30 * h;
        if (const double r = std::hypot(x - w, y - h) / plateSize; r < 1.0) {
            // With the distance d = r * plateSize in pixels, the phase is pi * d * d / (2 *
            // plateSize), which grows by pi per pixel at r = 1: one pixel light, the next dark. A
            // larger factor would go beyond what the pixels can show.
            const double rings = 0.5 + 0.5 * std::cos(r * r * plateSize * std::numbers::pi * 0.5);
            color = Mix(color, Mix(Rgb{0.0, 0.12, 0.2}, Rgb{0.7, 0.9, 1.0}, rings), 0.9);
        }
        return color;
    });
}

Picture DrawMask(int width, int height) {
    const double w = width;
    const double h = height;
    const double discX = 0.3 * w;
    const double discY = 0.55 * h;
    const double discRadius = 0.18 * h;
    Picture mask = WithAlpha(Draw(width, height, [&](double x, double y) {
        const double ramp = std::clamp((x / w + y / h) * 0.5, 0.0, 1.0);
        const double disc = Coverage(discRadius - std::hypot(x - discX, y - discY));
        // The cubic flattens the ramp at both ends: 0.25 becomes 0.156, while 0.5 stays. Taking
        // the larger value lets the disc only brighten the ramp.
        const double level = std::max(ramp * ramp * (3 - 2 * ramp), disc);
        return Rgb{level, level, level};
    }));
    // Replaces the opaque alpha from WithAlpha with the grey level, so (40, 40, 40, 255) becomes
    // (40, 40, 40, 40).
    for (std::size_t i = 0; i < mask.pixels.size(); i += 4) {
        mask.pixels[i + 3] = mask.pixels[i];
    }
    return mask;
}

}  // namespace Kelpin::Host
