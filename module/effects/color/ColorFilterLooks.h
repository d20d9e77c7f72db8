#pragma once
// The 36 looks of the colour filter: a tone curve for each of red, green and blue, eight cubic
// Bezier segments over 25 control points, followed by a 4 x 4 colour matrix. Constant data; any
// thread.

#include <array>
#include <string>

namespace Kelpin::Ogl {

inline constexpr int kLookCount = 36;
inline constexpr std::size_t kCurvePoints = 25;

struct Look {
    /// Four groups of four: output channel j is the sum over i of input i times number i of group j.
    std::array<float, 16> correlation{};
    /// The control points of red, green and blue.
    std::array<std::array<float, kCurvePoints>, 3> curves{};
    /// Numbers written with three decimals in the program.
    bool threeDecimals = false;
};

/// Look `id`, 0 to 35.
const Look& GetLook(int id);

/// The GLSL constants `correlation`, `r`, `g` and `b` of look `id`.
std::string LookDeclarations(int id);

}  // namespace Kelpin::Ogl
