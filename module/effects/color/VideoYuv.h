#pragma once
// Limited-range Y'CbCr as the corrections measure it: Y on 16 to 235, U and V on 16 to 240 around
// 128, in 8-bit levels over 255, packed as Y, U, V, A in one half-float frame. OpenGL thread.

#include <cstdint>

#include <glm/glm.hpp>

#include "ogl/Frame.h"
#include "ogl/ShaderStorage.h"
#include "ogl/YUVTextures.h"

namespace Kelpin::Ogl {

/// GLSL: `videoYuva` and `videoRgba` convert with the luma weights of red and blue in
/// `lumaWeights`.
inline constexpr const char* kVideoYuvFunctions = R"glsl(
uniform vec2 lumaWeights;

const float kVideoBlack = 16.0 / 255.0;
const float kVideoGrey = 128.0 / 255.0;
const float kLumaScale = 219.0 / 255.0;
const float kChromaScale = 224.0 / 255.0;

vec4 videoYuva(vec4 color) {
    float redWeight = lumaWeights.x;
    float blueWeight = lumaWeights.y;
    float luma = redWeight * color.r + (1.0 - redWeight - blueWeight) * color.g + blueWeight * color.b;
    float blueDifference = (color.b - luma) / (2.0 * (1.0 - blueWeight));
    float redDifference = (color.r - luma) / (2.0 * (1.0 - redWeight));
    return vec4(kVideoBlack + kLumaScale * luma, kVideoGrey + kChromaScale * blueDifference,
                kVideoGrey + kChromaScale * redDifference, color.a);
}

vec4 videoRgba(vec4 yuva) {
    float redWeight = lumaWeights.x;
    float blueWeight = lumaWeights.y;
    float luma = (yuva.x - kVideoBlack) / kLumaScale;
    float blueDifference = (yuva.y - kVideoGrey) / kChromaScale;
    float redDifference = (yuva.z - kVideoGrey) / kChromaScale;
    float red = luma + 2.0 * (1.0 - redWeight) * redDifference;
    float blue = luma + 2.0 * (1.0 - blueWeight) * blueDifference;
    float green = (luma - redWeight * red - blueWeight * blue) / (1.0 - redWeight - blueWeight);
    return vec4(red, green, blue, yuva.w);
}
)glsl";

/// The RGB(A) frame as packed Y, U, V, A in a new half-float frame of its size and colour space.
FramePtr ToVideoYuva(const FramePtr& rgba, const ShaderStorage& storage);

/// Converts packed Y, U, V, A back into `target`; alpha is 1 unless `keepAlpha`.
void FromVideoYuva(const Frame& target, const FramePtr& yuva, bool keepAlpha, const ShaderStorage& storage);

}  // namespace Kelpin::Ogl
