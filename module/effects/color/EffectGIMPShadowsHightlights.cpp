/*
 * Lightens or darkens the shadows and the highlights of an image separately, in L*a*b*. Processing
 * first offers the frame to ProcessedInColorSpace and draws only if that has not handled it. It
 * then scales the settings to the ranges the shader works in and splits the two amounts into a
 * strength and a sign. The shader runs the highlights pass and then the shadows pass, each
 * weighted by the inverse lightness from before both passes, and mixes the result with the input
 * by the intensity.
 */
#include <algorithm>
#include <cmath>

#include "effects/color/GimpEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Works on L*a*b* scaled to about 0..1: each pass overlays the lightness with its own inverse as
// many whole times as the squared amount says, plus a partial step for the rest.
const ShaderSourceKeeper program{"EffectGIMPShadowsHightlights", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float shadows;
uniform float shadows_color_correct;
uniform float shadows_sign;
uniform float highlights;
uniform float highlights_color_correct;
uniform float highlights_sign_negated;
uniform float whitepoint;
uniform float compress;
uniform float intensity;

const float kEpsilon = 0.008856;
const float kKappa = 903.296326;
const int kMaxSteps = 4;
const float kSmallLightness = 0.01;
const float kLargeReference = 100.0;

const mat3 kRgbToXyz = mat3(0.452223, 0.222488, 0.016870,
                            0.399415, 0.716904, 0.117663,
                            0.148362, 0.060608, 0.865468);
const mat3 kXyzToRgb = mat3(3.022078, -0.943756, 0.069400,
                            -1.617277, 1.916160, -0.228983,
                            -0.404801, 0.027595, 1.159583);

float labCurve(float value) {
    return value > kEpsilon ? pow(value, 1.0 / 3.0) : (kKappa * value + 16.0) / 116.0;
}

vec3 toLab(vec3 rgb) {
    vec3 xyz = kRgbToXyz * rgb;
    vec3 f = vec3(labCurve(xyz.x), labCurve(xyz.y), labCurve(xyz.z));
    return vec3(116.0 * f.y - 16.0, 500.0 * (f.x - f.y), 200.0 * (f.y - f.z));
}

float fromLabCurve(float f) {
    float cube = f * f * f;
    return cube > kEpsilon ? cube : (116.0 * f - 16.0) / kKappa;
}

vec3 fromLab(vec3 lab) {
    float fy = (lab.x + 16.0) / 116.0;
    float fx = fy + lab.y / 500.0;
    float fz = fy - lab.z / 200.0;
    float yr = lab.x > kKappa * kEpsilon ? fy * fy * fy : lab.x / kKappa;
    return kXyzToRgb * vec3(fromLabCurve(fx), yr, fromLabCurve(fz));
}

float reference(float value) {
    return sign(value) * (abs(value) > kSmallLightness ? 1.0 / abs(value) : kLargeReference);
}

// Overlays the lightness ta.x with the inverse lightness inverse, and scales the colour with it.
vec3 pass(vec3 ta, float inverse, float amount, float xform, float direction, float lowWeight, float highWeight) {
    float remaining = amount;
    for (int i = 0; i < kMaxSteps && remaining > 0.0; ++i) {
        float optrans = min(remaining, 1.0) * xform;
        float la = ta.x;
        float lb = (inverse - 0.5) * direction * sign(1.0 - la) + 0.5;
        float lref = reference(la);
        float href = reference(1.0 - la);
        float overlay = la > 0.5 ? 1.0 - (1.0 - 2.0 * (la - 0.5)) * (1.0 - lb) : 2.0 * la * lb;
        ta.x = la * (1.0 - optrans) + overlay * optrans;
        float chroma = ta.x * lref * lowWeight + (1.0 - ta.x) * href * highWeight;
        ta.yz = ta.yz * (1.0 - optrans) + ta.yz * chroma * optrans;
        remaining -= 1.0;
    }
    return ta;
}

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    vec3 lab = toLab(color.rgb);
    vec3 ta = vec3(lab.x / 100.0, lab.yz / 128.0);
    float tb = (100.0 - lab.x) / 100.0;
    if (ta.x > 0.0) {
        ta.x /= whitepoint;
    }
    if (tb > 0.0) {
        tb /= whitepoint;
    }
    if (tb < 1.0 - compress) {
        float xform = min(1.0 - tb / (1.0 - compress), 1.0);
        ta = pass(ta, tb, highlights * highlights, xform, highlights_sign_negated, 1.0 - highlights_color_correct,
                  highlights_color_correct);
    }
    if (tb > compress) {
        float xform = min(tb / (1.0 - compress) - compress / (1.0 - compress), 1.0);
        ta = pass(ta, tb, shadows * shadows, xform, shadows_sign, shadows_color_correct, 1.0 - shadows_color_correct);
    }
    vec3 rgb = fromLab(vec3(ta.x * 100.0, ta.yz * 128.0));
    gl_FragColor = kelpin_mixRGBA_(color, vec4(rgb, color.a), intensity);
}
)glsl",
                                 "EffectGIMPShadowsHightlights"};

// The shader's RGB to XYZ matrix holds for linear light, so the frame is processed in this space.
constexpr Conf::ColorSpace kLinearBT709{1, 8, 1};
// Keeps the white point's divisor away from zero, which a white point of 100 would reach.
constexpr float kSmallestWhitepoint = 0.01F;
// The shader divides by 1 - compress, which a share of 1 would make 0; this limit leaves a divisor
// of at least 0.01.
constexpr float kHighestCompress = 0.99F;

/// `value` as a share of the top of its range, within -1..1 so that the passes stay short.
float Share(float value, const std::pair<float, float>& range) {
    // Only the top of the range is used, and it must not be 0: with a top of 100, -50 gives -0.5
    // and 150 gives 1.
    return std::clamp(value / range.second, -1.0F, 1.0F);
}

}  // namespace

void EffectGIMPShadowsHightlights::Processing(FramePtr& dst, DataVideoPtr& src, double time, double progress,
                                              const ShaderStorage& storage, OglCache* cache) {
    if (ProcessedInColorSpace(kLinearBT709, dst, src, time, progress, storage, cache)) {
        return;
    }
    using S = Proc::SettingsEffectGIMPShadowsHightlights;
    const auto settings = CopySettings();
    // The shader squares this value to get the number of overlay steps, so a full share makes 4,
    // which is as many as its loop allows. A share of 0.75 gives 1.5 and then 2.25: two whole
    // steps and a quarter step. A larger factor here would be cut off by the loop.
    const float shadows = 2 * Share(settings.GetShadows(), S::s_shadowsMinMax);
    const float highlights = 2 * Share(settings.GetHighlights(), S::s_highlightsMinMax);
    // Squaring loses the sign, so it travels in a uniform of its own. copysign gives 1 or -1 even
    // for an amount of 0, for which the loop does not run at all.
    const float shadowsSign = std::copysign(1.0F, shadows);
    // Negated because the inverse lightness is low in highlights. For a lightness of 0.8 and an
    // inverse of 0.2, a positive amount mirrors the inverse to 0.8 and the overlay rises to 0.92;
    // a negative amount keeps 0.2 and the overlay falls to 0.68.
    const float highlightsSignNegated = std::copysign(1.0F, -highlights);
    // The colour share is mirrored about 0.5 below when its sign is -1, so 0.8 turns into 0.2. The
    // shader swaps the two weights for the highlights, so that a positive amount with a share of
    // 0.8 gives a low weight of 0.8 in both passes.
    const float shadowsColor = Share(settings.GetShadowsColorCorrect(), S::s_shadowsColorCorrectMinMax);
    const float highlightsColor = Share(settings.GetHighlightsColorCorrect(), S::s_highlightsColorCorrectMinMax);
    constexpr float kPercent = 100;
    // A white point of 20 gives a divisor of 0.8, which lifts a lightness of 0.4 to 0.5. Compress
    // narrows both passes: at a share of 0.25 an inverse lightness of 0.5 gets a weight of one
    // third in each, and at 0.5 it is reached by neither.
    Pass(storage, program)
        .PerPixel("tex", src)
        .Uniform("shadows", shadows)
        .Uniform("shadows_color_correct", (shadowsColor - 0.5F) * shadowsSign + 0.5F)
        .Uniform("shadows_sign", shadowsSign)
        .Uniform("highlights", highlights)
        .Uniform("highlights_color_correct", (highlightsColor - 0.5F) * highlightsSignNegated + 0.5F)
        .Uniform("highlights_sign_negated", highlightsSignNegated)
        .Uniform("whitepoint", std::max(1 - settings.GetWhitepoint() / kPercent, kSmallestWhitepoint))
        .Uniform("compress", std::min(settings.GetCompress() / S::s_compressMinMax.second, kHighestCompress))
        .Uniform("intensity", Share(settings.GetIntensity(), S::s_intensityMinMax))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
