#pragma once
// GLSL for passes that work out several pixels in one fragment and hand them on as 8-bit levels
// packed four to a texel of an unsigned integer texture (GL_RGBA32UI): a fragment of the software
// renderer costs much the same for one output as for four, and the taps that neighbouring outputs
// share are read once.

namespace Kelpin::Ogl {

/// GLSL: `uint PackLevels(vec4 color)`, the pixel an 8-bit RGBA frame would hold for `color`, red
/// in the lowest byte; `vec4 UnpackLevels(uint pixel)`, the colour that frame's pixel reads as.
inline constexpr const char* kPackedLevelsGlsl = R"glsl(
const float kPackedLevelMaximum = 255.0;

uint PackLevels(vec4 color) {
    uvec4 levels = uvec4(clamp(color, 0.0, 1.0) * kPackedLevelMaximum + 0.5);
    return levels.r | (levels.g << 8) | (levels.b << 16) | (levels.a << 24);
}

vec4 UnpackLevels(uint pixel) {
    uvec4 levels = uvec4(pixel, pixel >> 8, pixel >> 16, pixel >> 24) & uvec4(0xFFu);
    return vec4(levels) / kPackedLevelMaximum;
}
)glsl";

}  // namespace Kelpin::Ogl
