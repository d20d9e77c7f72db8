#pragma once
// The pictures that the models of the blurs are checked on at the sizes users meet: noise, where
// every pixel differs from its neighbours, and the gallery's picture with its alpha; and the pixels
// that they are checked at.

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "Picture.h"
#include "TestHost.h"

namespace Kelpin::Test {

/// Every channel of every pixel drawn at random, the same for the same size.
inline Image Noise(int width, int height) {
    std::mt19937 random(static_cast<unsigned>(width * 7919 + height));
    std::uniform_int_distribution<int> level(0, 255);
    Image noise{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (auto& channel : noise.rgba) {
        channel = static_cast<uint8_t>(level(random));
    }
    return noise;
}

/// The gallery's first picture, with the alpha the gallery gives it.
inline Image Gallery(int width, int height) {
    const Host::Picture picture = Host::WithAlpha(Host::DrawPictureA(width, height));
    return {width, height, picture.pixels};
}

/// Both ends of a side, where the edge's clamp shows, and a spread of both parities between.
inline std::vector<int> Probes(int side) {
    std::set<int> probes;
    constexpr int kEnds = 4;
    constexpr int kSpread = 17;
    for (int i = 0; i < kEnds; ++i) {
        probes.insert(std::min(i, side - 1));
        probes.insert(std::max(side - 1 - i, 0));
    }
    for (int i = 1; i < kSpread; ++i) {
        probes.insert(static_cast<int>(static_cast<long>(side) * i / kSpread));
    }
    return {probes.begin(), probes.end()};
}

}  // namespace Kelpin::Test
