#pragma once
// Colour spaces and frame geometry.

#include <cstdint>
#include <string>

namespace Kelpin::Conf {

/// Three code points numbered as in ITU-T H.273: colour primaries, transfer characteristics and
/// matrix coefficients. Two colour spaces are equal when all three codes are.
struct ColorSpace {
    uint32_t primaries = 1;
    uint32_t transfer = 1;
    uint32_t matrix = 1;

    bool operator==(const ColorSpace&) const = default;
    std::string ToString() const;

    static const ColorSpace BT709;
    /// BT.709 primaries and matrix with a linear transfer.
    static const ColorSpace BT709Linear;
    static const ColorSpace BT2020;
};

inline constexpr ColorSpace ColorSpace::BT709{1, 1, 1};
inline constexpr ColorSpace ColorSpace::BT709Linear{1, 8, 1};
inline constexpr ColorSpace ColorSpace::BT2020{9, 14, 9};

/// Frame size in pixels and pixel aspect ratio (numerator / denominator).
struct FrameInfo {
    int width = 0;
    int height = 0;
    int aspectNumerator = 1;
    int aspectDenominator = 1;

    /// (width x numerator) / (height x denominator).
    double DisplayAspect() const {
        return (static_cast<double>(width) * aspectNumerator) / (static_cast<double>(height) * aspectDenominator);
    }
    bool operator==(const FrameInfo&) const = default;
};

}  // namespace Kelpin::Conf
