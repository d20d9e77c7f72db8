/*
 * Supplies the fixed text that Shader.cpp puts in front of an effect's GLSL. A vertex shader gets
 * the version line alone, while a fragment shader also gets the helper functions, with any
 * extension directives between the two. Both pieces are plain strings joined before compiling, so
 * an error in the helpers fails each fragment shader built with them. The helpers come before the
 * effect's text because GLSL needs a function declared before its first call.
 */
#pragma once
// The GLSL that precedes every program's own text. Only `kelpin_` names, no macros: programs
// written by other people are compiled after it.

namespace Kelpin::Ogl {

// The version directive may follow nothing but blanks and comments, so this piece has to lead the
// joined text. Its newline keeps the next directive on a line of its own.
inline constexpr const char* kGlslVersion = "#version 130\n";

// Mixing weights colour by alpha: opaque red and fully transparent blue at t = 0.5 give weights
// 0.5 and 0, so the colour stays pure red while alpha becomes 0.5. The scales are 2 x (1 - weight)
// for blue and red, which keeps chroma within 0 to 1 for colours in that range: pure blue has luma
// 0.0722 and u = 0.9278 / 1.8556 + 0.5 = 1. A change to one weight must reach its scale too. Hue
// runs from 0 to 1, not in degrees, so pure green gives 2 / 6.
inline constexpr const char* kFragmentFunctions = R"glsl(
const vec3 kelpin_LumaWeights_ = vec3(0.2126, 0.7152, 0.0722);
const float kelpin_BlueScale_ = 1.8556;
const float kelpin_RedScale_ = 1.5748;

vec4 kelpin_mixRGBA_(vec4 a, vec4 b, float t) {
    // The ends are returned as they are: dividing by the weight just multiplied in is not exact.
    if (t <= 0.0) {
        return a;
    }
    if (t >= 1.0) {
        return b;
    }
    float weightA = clamp(a.a, 0.0, 1.0) * (1.0 - t);
    float weightB = clamp(b.a, 0.0, 1.0) * t;
    float weight = weightA + weightB;
    vec3 color = weight > 0.0 ? (a.rgb * weightA + b.rgb * weightB) / weight : mix(a.rgb, b.rgb, t);
    return vec4(color, mix(a.a, b.a, t));
}

float kelpin_ClampSDR_(float value) {
    return clamp(value, 0.0, 1.0);
}

vec3 kelpin_ClampSDR_(vec3 color) {
    return clamp(color, 0.0, 1.0);
}

vec4 kelpin_ClampSDR_(vec4 color) {
    return clamp(color, 0.0, 1.0);
}

float kelpin_rand_(vec2 seed) {
    return fract(sin(dot(seed, vec2(12.9898, 78.233))) * 43758.5453);
}

// The point itself is added so that a value depends on both coordinates even when the seed
// matrix is singular.
float kelpin_rand_(mat2 seedMatrix, vec2 seedVector, vec2 point) {
    return kelpin_rand_(seedMatrix * point + seedVector + point);
}

float kelpin_RGBA2Y_(vec4 color) {
    return dot(color.rgb, kelpin_LumaWeights_);
}

vec4 kelpin_RGBA2YUVA_(vec4 color) {
    float luma = kelpin_RGBA2Y_(color);
    float u = (color.b - luma) / kelpin_BlueScale_ + 0.5;
    float v = (color.r - luma) / kelpin_RedScale_ + 0.5;
    return vec4(luma, u, v, color.a);
}

vec4 kelpin_YUVA2RGBA_(vec4 yuva) {
    float red = yuva.x + (yuva.z - 0.5) * kelpin_RedScale_;
    float blue = yuva.x + (yuva.y - 0.5) * kelpin_BlueScale_;
    float green = (yuva.x - kelpin_LumaWeights_.r * red - kelpin_LumaWeights_.b * blue) / kelpin_LumaWeights_.g;
    return vec4(red, green, blue, yuva.w);
}

vec4 kelpin_RGBA2GRAYA_(vec4 color) {
    float luma = kelpin_RGBA2Y_(color);
    return vec4(luma, luma, luma, color.a);
}

vec3 kelpin_RGB2HSV_(vec3 color) {
    float maximum = max(color.r, max(color.g, color.b));
    float minimum = min(color.r, min(color.g, color.b));
    float chroma = maximum - minimum;
    float hue = 0.0;
    if (chroma > 0.0) {
        if (maximum == color.r) {
            hue = mod((color.g - color.b) / chroma, 6.0);
        } else if (maximum == color.g) {
            hue = (color.b - color.r) / chroma + 2.0;
        } else {
            hue = (color.r - color.g) / chroma + 4.0;
        }
    }
    float saturation = maximum > 0.0 ? chroma / maximum : 0.0;
    return vec3(hue / 6.0, saturation, maximum);
}

vec3 kelpin_HSV2RGB_(vec3 hsv) {
    vec3 phase = mod(hsv.x * 6.0 + vec3(5.0, 3.0, 1.0), 6.0);
    vec3 ramp = clamp(min(phase, 4.0 - phase), 0.0, 1.0);
    return hsv.z - hsv.z * hsv.y * ramp;
}

vec3 kelpin_RGB2HSL_(vec3 color) {
    float maximum = max(color.r, max(color.g, color.b));
    float minimum = min(color.r, min(color.g, color.b));
    float lightness = (maximum + minimum) * 0.5;
    float chroma = maximum - minimum;
    float saturation = chroma > 0.0 ? chroma / (1.0 - abs(2.0 * lightness - 1.0)) : 0.0;
    return vec3(kelpin_RGB2HSV_(color).x, saturation, lightness);
}

vec3 kelpin_HSL2RGB_(vec3 hsl) {
    float chroma = (1.0 - abs(2.0 * hsl.z - 1.0)) * hsl.y;
    vec3 phase = mod(hsl.x * 6.0 + vec3(0.0, 4.0, 2.0), 6.0);
    vec3 ramp = clamp(abs(phase - 3.0) - 1.0, 0.0, 1.0);
    return hsl.z + chroma * (ramp - 0.5);
}

vec4 kelpin_premultiplyAlphaRGBA_(vec4 color) {
    return vec4(color.rgb * color.a, color.a);
}
)glsl";

}  // namespace Kelpin::Ogl
