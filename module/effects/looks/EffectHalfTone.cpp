/*
 * Turns the picture into a two-colour print of dots whose size follows the luma. Processing folds
 * the shape of the display, the angle and the dot frequency into one matrix, and the threshold
 * into three line coefficients, so the shader only has to evaluate two cosines and a sum for each
 * pixel.
 */
#include <algorithm>
#include <numbers>

#include "effects/looks/LookEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// The dot pattern runs between -0.5 and 0.5 in display space, so the dots stay round.
const ShaderSourceKeeper program{"EffectHalfTone", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D src;
uniform vec3 color1;
uniform vec3 color2;
uniform float colour;
// Texture coordinates to the dots' phases: scaled to the display's shape, turned and times the dot
// frequency.
uniform mat2 toScreen;
// The ink as a line in the sum of the two waves and the luma, (luma + (mask - 0.5) threshold) /
// (1 - threshold) with mask a quarter of that sum: its slopes in the sum and the luma, its offset.
uniform vec3 inkLine;

void main() {
    vec2 screen = TexCoord0 * toScreen;
    float waves = cos(screen.x) + cos(screen.y);
    vec4 source = texture2D(src, TexCoord0);
    float luma = kelpin_RGBA2Y_(source);
    float ink = clamp(waves * inkLine.x + luma * inkLine.y + inkLine.z, 0.0, 1.0);
    vec3 paper = mix(color2, source.rgb, colour);
    gl_FragColor = vec4(mix(color1, paper, ink), source.a);
}
)glsl",
                                 "EffectHalfTone"};

// Keeps 1 - threshold above zero, since the ink line divides by it; at the cap the scale is about
// 1000.
constexpr double kMaxThreshold = 0.999;

// Drops the colour's alpha, because the shader takes the output's alpha from the source.
glm::vec3 Rgb(const Proc::Color& color) {
    const Proc::ColorF rgba = color.ToColorF();
    return {rgba.r, rgba.g, rgba.b};
}

}  // namespace

void EffectHalfTone::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    // The smaller side limits the frequency: 1080 pixels allow at most 2160. The limit also keeps
    // the frequency finite when the dot period is 0.
    const Conf::FrameInfo& info = rgba->GetFrameInfo();
    // Finer dots than half a pixel would only alias.
    const double dotSize = std::min(1.0 / settings.dotPeriod, 2.0 * std::min(info.width, info.height));
    const double theta = settings.angle * std::numbers::pi / 180.0;
    const auto sine = static_cast<float>(std::sin(theta));
    const auto cosine = static_cast<float>(std::cos(theta));
    // The longer display side keeps the scale 1 and the shorter one shrinks, so 16:9 gives (1,
    // 0.5625) and a portrait frame shrinks x instead.
    const double aspect = dst->GetFrameInfo().DisplayAspect();
    const glm::vec2 aspectScale =
        aspect > 1 ? glm::vec2(1.0F, static_cast<float>(1.0 / aspect)) : glm::vec2(static_cast<float>(aspect), 1.0F);
    // At angle 0 this maps (x, y) to (y, -x), a quarter turn that the sum of the two cosines does
    // not show.
    const glm::mat2 rotate(glm::vec2(sine, cosine), glm::vec2(-cosine, sine));
    const glm::mat2 scaleToDisplay(glm::vec2(aspectScale.x, 0), glm::vec2(0, aspectScale.y));
    // (uv * scaleToDisplay) * rotate, as a row vector, times the dot frequency.
    const glm::mat2 toScreen = scaleToDisplay * rotate * static_cast<float>(dotSize);
    const double threshold = std::min(settings.threshold, kMaxThreshold);
    const double inkScale = 1 / (1 - threshold);
    // A threshold of 0.5 gives (0.25, 2, -0.5): at luma 0.5 the ink runs from 0 to 1 as the waves
    // go from -2 to 2. A threshold of 0 gives (0, 1, 0), the luma alone without dots.
    const glm::vec3 inkLine(0.25 * threshold * inkScale, inkScale, -0.5 * threshold * inkScale);
    Pass(storage, program)
        .PerPixel("src", rgba)
        .Uniform("color1", Rgb(settings.inkColor))
        .Uniform("color2", Rgb(settings.paperColor))
        .Uniform("colour", settings.colorMix)
        .Uniform("toScreen", toScreen)
        .Uniform("inkLine", inkLine)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
