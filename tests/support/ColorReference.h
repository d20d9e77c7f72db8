#pragma once
// Colour formulas worked out on the CPU, in double, for comparing effects against: full-range
// BT.709 Y'CbCr, the change between BT.709 and BT.2020 primaries on the BT.709 curve, and the
// colour curves' piecewise cubic.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace Kelpin::Test {

using Rgba = std::array<double, 4>;

constexpr double kLumaR = 0.2126;
constexpr double kLumaG = 0.7152;
constexpr double kLumaB = 0.0722;
constexpr double kBlueScale = 1.8556;
constexpr double kRedScale = 1.5748;

inline double Luma709(const Rgba& c) {
    return kLumaR * c[0] + kLumaG * c[1] + kLumaB * c[2];
}

/// Y, U and V with U and V centred on 0.5, and alpha.
inline Rgba ToYuva(const Rgba& c) {
    const double y = Luma709(c);
    return {y, (c[2] - y) / kBlueScale + 0.5, (c[0] - y) / kRedScale + 0.5, c[3]};
}

inline Rgba FromYuva(const Rgba& yuva) {
    const double r = yuva[0] + (yuva[2] - 0.5) * kRedScale;
    const double b = yuva[0] + (yuva[1] - 0.5) * kBlueScale;
    const double g = (yuva[0] - kLumaR * r - kLumaB * b) / kLumaG;
    return {r, g, b, yuva[3]};
}

// The linear BT.2020 to BT.709 primaries and back (BT.2087), and the BT.709 curve, which BT.2020's
// transfer 14 shares; both keep the sign of values outside the gamut.
constexpr std::array<std::array<double, 3>, 3> k2020To709{
    {{1.6605, -0.5876, -0.0728}, {-0.1246, 1.1329, -0.0083}, {-0.0182, -0.1006, 1.1187}}};
constexpr std::array<std::array<double, 3>, 3> k709To2020{
    {{0.6274, 0.3293, 0.0433}, {0.0691, 0.9195, 0.0114}, {0.0164, 0.0880, 0.8956}}};

inline double Decode709(double value) {
    const double magnitude = std::abs(value);
    const double linear = magnitude < 0.081 ? magnitude / 4.5 : std::pow((magnitude + 0.099) / 1.099, 1 / 0.45);
    return std::copysign(linear, value);
}

inline double Encode709(double value) {
    const double magnitude = std::abs(value);
    const double encoded = magnitude < 0.018 ? magnitude * 4.5 : 1.099 * std::pow(magnitude, 0.45) - 0.099;
    return std::copysign(encoded, value);
}

inline Rgba ChangePrimaries(const Rgba& c, const std::array<std::array<double, 3>, 3>& matrix) {
    Rgba out{0, 0, 0, c[3]};
    for (std::size_t row = 0; row < 3; ++row) {
        double linear = 0;
        for (std::size_t column = 0; column < 3; ++column) {
            linear += matrix[row][column] * Decode709(c[column]);
        }
        out[row] = Encode709(linear);
    }
    return out;
}

/// A colour curve at t in 0..1: eight cubic Bezier segments, each from points 3i to 3i + 3, so that
/// neighbouring segments share their end points.
template <typename Points>
double Bezier(double t, const Points& points) {
    const double scaled = std::clamp(t * 8.0, 0.0, 7.9999);
    const auto segment = static_cast<std::size_t>(scaled);
    const double u = scaled - static_cast<double>(segment);
    const double rest = 1 - u;
    return rest * rest * rest * points[3 * segment] + 3 * u * rest * rest * points[3 * segment + 1] +
           3 * u * u * rest * points[3 * segment + 2] + u * u * u * points[3 * segment + 3];
}

}  // namespace Kelpin::Test
