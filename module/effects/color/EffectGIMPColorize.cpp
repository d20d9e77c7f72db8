/*
 * Tints the image with a single hue and saturation, while the lightness follows the luminance of
 * each pixel. Processing passes the shader the tint that TintOf takes from the settings, either
 * from their hue, saturation and lightness or from their RGB colour. The shader moves the
 * luminance by the tint's lightness, builds the colour and mixes it with the input by the
 * intensity.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/glm.hpp>

#include "effects/color/GimpEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// A luminance of 0.4 becomes 0.7 with a lightness of 0.5, on its way to white, and 0.2 with -0.5,
// on its way to black.
const ShaderSourceKeeper program{"EffectGIMPColorize", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform vec3 hsl;
uniform float intensity;

// Luminance of linear BT.709 light, which the filter's lightness follows.
const vec3 kLuminance = vec3(0.22248840, 0.71690369, 0.06060791);

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    float lum = dot(color.rgb, kLuminance);
    if (hsl.z > 0.0) {
        lum = lum * (1.0 - hsl.z) + hsl.z;
    } else if (hsl.z < 0.0) {
        lum = lum * (hsl.z + 1.0);
    }
    vec3 tinted = kelpin_HSL2RGB_(vec3(hsl.xy, lum));
    gl_FragColor = kelpin_mixRGBA_(color, vec4(tinted, color.a), intensity);
}
)glsl",
                                 "EffectGIMPColorize"};

// The tolerance grows with the values. Against 0 the relative test fails for any other number, so
// the second test accepts differences below the smallest normal float.
bool NearlyEqual(float x, float y) {
    return std::abs(x - y) <= std::abs(x + y) * std::numeric_limits<float>::epsilon() ||
           std::abs(x - y) < std::numeric_limits<float>::min();
}

/// Hue, saturation and lightness (-1 to 1) of the settings, from their colour where it is valid.
glm::vec3 TintOf(const Proc::SettingsEffectGIMPColorize& settings) {
    glm::vec3 hsl(settings.GetHue(), settings.GetSaturation(), settings.GetLightness());
    if (!settings.IsValidRGB()) {
        return hsl;
    }
    const float r = settings.GetRed();
    const float g = settings.GetGreen();
    const float b = settings.GetBlue();
    const float high = std::max({r, g, b});
    const float low = std::min({r, g, b});
    const float lightness = (high + low) / 2;
    constexpr float kUndefinedHue = -1;
    float hue = kUndefinedHue;
    float saturation = 0;
    // A grey has no range to divide by, so it skips this and keeps the undefined hue and a
    // saturation of 0.
    if (high != low) {
        const float range = high - low;
        saturation = lightness <= 0.5F ? range / (high + low) : range / (2 - high - low);
        if (r == high) {
            hue = (g - b) / range;
        } else if (g == high) {
            hue = (b - r) / range + 2;
        } else {
            hue = (r - g) / range + 4;
        }
        constexpr float kSectors = 6;
        hue /= kSectors;
        // Reds that lean to blue come out negative and wrap round: -0.5 / 6 becomes about 0.917.
        hue = hue < 0 ? hue + 1 : hue;
    }
    // The colour (0.2, 0.4, 0.6) gives hue 3.5 / 6 = 0.583, saturation 0.4 / 0.8 = 0.5 and
    // lightness 2 * 0.4 - 1 = -0.2.
    hsl = glm::vec3(hue, saturation, static_cast<float>(2.0 * lightness - 1.0));
    if (NearlyEqual(hue, kUndefinedHue)) {
        hsl.x = settings.GetHue();
    }
    // Black and white say nothing about saturation, so the setting's own value stands in.
    if (NearlyEqual(lightness, 0) || NearlyEqual(lightness, 1)) {
        hsl.y = settings.GetSaturation();
    }
    return hsl;
}

}  // namespace

void EffectGIMPColorize::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                    const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    Pass(storage, program)
        .PerPixel("tex", src)
        .Uniform("hsl", TintOf(settings))
        .Uniform("intensity", settings.GetIntensity())
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
