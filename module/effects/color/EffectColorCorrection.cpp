/*
 * Applies exposure, brightness and contrast to RGB in that order, clamps, and only then changes
 * hue and saturation in HSV. It is one draw with no state, and alpha is carried through.
 */
#include <cmath>

#include "effects/color/CorrectionEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Negative exposure scales towards black and positive exposure moves towards white: 0.8 becomes
// 0.4 at -0.5 and 0.9 at 0.5. Neutral hue and saturation skip the HSV round trip. Hue is a
// fraction of a turn and wraps, so 0.9 plus 0.3 lands on 0.2.
const ShaderSourceKeeper program{"EffectColorCorrection", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float exposure;
uniform float brightness;
uniform float contrast;
uniform float hue;
uniform float saturation;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    vec3 rgb = color.rgb;
    if (exposure < 0.0) {
        rgb *= 1.0 + exposure;
    } else {
        rgb += (1.0 - rgb) * exposure;
    }
    rgb += brightness;
    rgb = clamp((rgb - 0.5) * contrast + 0.5, 0.0, 1.0);
    if (hue != 0.0 || saturation != 1.0) {
        vec3 hsv = kelpin_RGB2HSV_(rgb);
        hsv.x = mod(hsv.x + hue, 1.0);
        hsv.y *= saturation;
        rgb = kelpin_HSV2RGB_(clamp(hsv, 0.0, 1.0));
    }
    gl_FragColor = kelpin_ClampSDR_(vec4(rgb, color.a));
}
)glsl",
                                 "EffectColorCorrection"};

constexpr double kQuarterPi = 0.7853981633974483;

}  // namespace

void EffectColorCorrection::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                       const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    // Maps contrast to a slope through tan: -1 gives 0 and a flat 0.5 grey, 0 gives 1 and no
    // change, 0.5 gives about 2.41, and values near 1 approach a hard threshold.
    const auto slope = static_cast<double>(settings.contrast + 1.0F);
    Pass(storage, program)
        .PerPixel("tex", src)
        .Uniform("exposure", settings.exposure * 0.5F)
        .Uniform("brightness", settings.brightness)
        .Uniform("contrast", static_cast<float>(std::tan(slope * kQuarterPi)))
        .Uniform("hue", settings.hue)
        .Uniform("saturation", settings.saturation)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
