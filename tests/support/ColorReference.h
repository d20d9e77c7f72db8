#pragma once
// Colour formulas worked out on the CPU, in double, for comparing effects against: full-range
// BT.709 Y'CbCr, the change between BT.709 and BT.2020 primaries on the BT.709 curve, chromatic
// adaptation in the Bradford and von Kries cone responses, and the colour curves' piecewise cubic.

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

using Matrix3 = std::array<std::array<double, 3>, 3>;

inline Matrix3 Multiply(const Matrix3& a, const Matrix3& b) {
    Matrix3 product{};
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            for (std::size_t k = 0; k < 3; ++k) {
                product[i][j] += a[i][k] * b[k][j];
            }
        }
    }
    return product;
}

inline Matrix3 Inverse(const Matrix3& m) {
    const auto cofactor = [&](std::size_t i, std::size_t j) {
        const std::size_t i0 = (i + 1) % 3;
        const std::size_t i1 = (i + 2) % 3;
        const std::size_t j0 = (j + 1) % 3;
        const std::size_t j1 = (j + 2) % 3;
        return m[i0][j0] * m[i1][j1] - m[i0][j1] * m[i1][j0];
    };
    const double determinant = m[0][0] * cofactor(0, 0) + m[0][1] * cofactor(0, 1) + m[0][2] * cofactor(0, 2);
    Matrix3 inverse{};
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            inverse[j][i] = cofactor(i, j) / determinant;
        }
    }
    return inverse;
}

inline std::array<double, 3> Apply(const Matrix3& m, const std::array<double, 3>& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Linear sRGB to CIE XYZ for D65, and the published cone-response matrices.
constexpr Matrix3 kSrgbToXyz{
    {{0.4124564, 0.3575761, 0.1804375}, {0.2126729, 0.7151522, 0.0721750}, {0.0193339, 0.1191920, 0.9503041}}};
constexpr Matrix3 kBradfordResponses{{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
constexpr Matrix3 kVonKriesResponses{{{0.40024, 0.70760, -0.08081}, {-0.22630, 1.16532, 0.04570}, {0.0, 0.0, 0.91822}}};
constexpr Matrix3 kIdentity3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
/// Scaling XYZ itself.
constexpr Matrix3 kXyzResponses = kIdentity3;

/// The RGB matrix that takes `reference` (linear, 0..1) to the grey of its own luminance by scaling
/// each cone response, for references whose gains need no bound; black gives the identity.
inline Matrix3 WhiteBalanceMatrix(const std::array<double, 3>& reference, const Matrix3& responses) {
    const double luminance = Apply(kSrgbToXyz, reference)[1];
    if (luminance <= 0) {
        return kIdentity3;
    }
    const Matrix3 toCones = Multiply(responses, kSrgbToXyz);
    const auto source = Apply(toCones, reference);
    const auto target = Apply(toCones, {luminance, luminance, luminance});
    Matrix3 gains{};
    for (std::size_t i = 0; i < 3; ++i) {
        gains[i][i] = target[i] / source[i];
    }
    return Multiply(Inverse(toCones), Multiply(gains, toCones));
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
