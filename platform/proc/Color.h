#pragma once
// Colours as settings hold them (8 bits a channel) and as shaders take them (floats in 0..1).

#include <cstdint>

namespace Kelpin::Proc {

struct ColorF {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;
    bool operator==(const ColorF&) const = default;
};

struct Color {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;

    ColorF ToColorF() const {
        constexpr float kScale = 255.0F;
        return {r / kScale, g / kScale, b / kScale, a / kScale};
    }
    bool operator==(const Color&) const = default;
};

}  // namespace Kelpin::Proc
