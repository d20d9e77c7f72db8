/*
 * Draws a worn-tape look in a single pass over the source frame. One GLSL text yields two
 * programs, with and without black bars, and Processing picks one by the drawBorder setting.
 * Processing multiplies the numeric settings by the intensity and hands them over as uniforms; the
 * shader then bends the texture coordinate in steps, wraps it and samples once. No state is kept
 * between frames: the roll comes from the frame time alone.
 */
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "effects/looks/LookEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Every coordinate is wrapped by the shader, so the picture rolls and shifts around both ways.
// A band height of 0 stands for a single band. The bars are a program of their own.
std::string VhsShader(bool bars) {
    // The text goes through fmt, so GLSL braces are doubled, and the one bare pair becomes true or
    // false for kBars. A single brace added to the shader would be taken as a format field.
    return fmt::format(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform vec2 shift;
uniform float relief;
uniform float h_freq;

const float waveFr = 3.0;
const float M_PI2 = 6.283185307179586476925286766559;
const float border = 0.025;
const float scl = 0.005;
const vec4 kBar = vec4(0.0, 0.0, 0.0, 1.0);
const bool kBars = {};

void main() {{
    vec2 coord = TexCoord0 + shift;
    float band = h_freq > 0.0 ? floor(coord.y / h_freq) * h_freq : 0.0;
    float bandShift = shift.y + band;
    coord.x = (coord.x - 0.5) * (1.0 + (2.0 * scl * fract(bandShift * 90.0) - scl) * relief) + 0.5;
    coord.x += scl * 0.2 * sin((bandShift * 10.0 + coord.x) * 30.0 * M_PI2) * relief;
    // sin 17a and sin a of the band shift and the band; their threes and fives follow from
    // sin 3x = 3 sin x - 4 sin^3 x and sin 5x = 5 sin x - 20 sin^3 x + 16 sin^5 x.
    vec2 sines = sin(vec2(17.0 * bandShift, bandShift) * M_PI2);
    float bandSine = sin(band * M_PI2);
    float bandSquare = bandSine * bandSine;
    float shiftSquare = sines.y * sines.y;
    vec4 jitter = vec4(sines.x,
                       bandSine * (5.0 - 20.0 * bandSquare + 16.0 * bandSquare * bandSquare),
                       sines.y * (3.0 - 4.0 * shiftSquare),
                       bandSine) * relief;
    coord.x -= dot(jitter, vec4(0.001, 0.006, 0.008, 0.01));
    float tear = clamp(abs(fract((band - TexCoord0.y / 2.0) * waveFr) - 0.5) * 5.0 * waveFr, 0.0, 1.0);
    coord.x -= tear * 0.04 * relief;
    coord = fract(coord);
    vec4 color = texture2D(tex, coord);
    // The rows within the border of the wrapped picture's top or bottom edge.
    if (kBars && abs(coord.y - 0.5) / (0.5 - border) >= 1.0) {{
        color = kBar;
    }}
    gl_FragColor = color;
}}
)glsl",
                       bars);
}

const ShaderSourceKeeper program{"EffectVHS", VShader::Id::FullFrame, [] { return VhsShader(false); }, "EffectVHS"};
const ShaderSourceKeeper barsProgram{"EffectVHS_Bars", VShader::Id::FullFrame, [] { return VhsShader(true); },
                                     "EffectVHS"};

// At intensity 1 and reliefStrength 1 the relief is 4, so a full tear moves a row by 0.04 x 4 =
// 0.16 of the width.
constexpr double kReliefScale = 4.0;
constexpr float kBandHeight = 0.004F;

}  // namespace

void EffectVHS::Processing(FramePtr& dst, DataVideoPtr& src, double time, double /*progress*/,
                           const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const auto intensity = static_cast<double>(settings.intensity);
    // Intensity 0.5 and frequency 2 give a scale of 1 and bands 0.004 high, 250 to the picture. A
    // negative scale gives a negative height, which the shader treats like 0.
    const auto bandScale = static_cast<float>(intensity * settings.bandFrequency);
    // No intensity or no frequency: one band, rather than a band of infinite height.
    const float bandHeight = bandScale != 0 && std::isfinite(kBandHeight / bandScale) ? kBandHeight / bandScale : 0;
    const auto rollSpeed = static_cast<double>(static_cast<float>(intensity * settings.rollSpeed));
    // Only the fraction of the roll is sent: 0.5 a second at 3.5 s is 1.75, sent as 0.75. It is
    // taken in double before narrowing, so late times keep their precision. The shader multiplies
    // bandShift by whole numbers inside fract and sin, so for a given band the dropped turns
    // change nothing there.
    const double roll = rollSpeed * time;
    Pass(storage, settings.drawBorder ? barsProgram : program)
        .Sampled("tex", src)
        .Uniform("shift", glm::vec2(static_cast<float>(intensity * settings.horizontalShift),
                                    static_cast<float>(roll - std::floor(roll))))
        .Uniform("relief", static_cast<float>(intensity * settings.reliefStrength * kReliefScale))
        .Uniform("h_freq", bandHeight)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
