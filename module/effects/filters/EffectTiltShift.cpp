#include <cmath>

#include "effects/filters/FilterEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// `upper` and `lower` give the distance from each line in units of the transition width; the
// band between them, on the positive side of the upper and the negative side of the lower, fades
// from the blur into the sharp picture over one unit.
const ShaderSourceKeeper program{"EffectTiltShift", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D orig_tex;
uniform sampler2D blurred_tex;
uniform vec3 upper;
uniform vec3 lower;

void main() {
    vec3 position = vec3(TexCoord0, 1.0);
    vec4 blurred = texture2D(blurred_tex, TexCoord0);
    float fromUpper = dot(upper, position);
    float fromLower = dot(lower, position);
    if (fromUpper > 0.0 && fromLower < 0.0) {
        float sharpness = min(min(abs(fromUpper), abs(fromLower)), 1.0);
        gl_FragColor = kelpin_mixRGBA_(blurred, texture2D(orig_tex, TexCoord0), sharpness);
    } else {
        gl_FragColor = blurred;
    }
}
)glsl",
                                 "EffectTiltShift"};

// The blur radius, as a share of the longer side, per unit of strength.
constexpr double kRadiusPerStrength = 0.05;
// A width of 0 asks for a hard edge; this keeps its inverse finite.
constexpr double kNarrowestWidth = 1e-6;

/// The line's coefficients scaled so that its value is the distance from it in widths; all three
/// are divided by the length of (a, b), so that the line stays where a x + b y + c = 0 puts it.
/// A line with no direction keeps only its constant, which puts the whole frame on one side.
glm::vec3 LineUniform(const double* line, float perWidth) {
    const auto a = static_cast<float>(line[0]);
    const auto b = static_cast<float>(line[1]);
    const auto c = static_cast<float>(line[2]);
    const float length = std::sqrt(a * a + b * b);
    if (!(length > 0) || !std::isfinite(length)) {
        return {0.0F, 0.0F, c};
    }
    return {a / length * perWidth, b / length * perWidth, c / length * perWidth};
}

}  // namespace

void EffectTiltShift::Processing(FramePtr& dst, DataVideoPtr& src, double time, double progress,
                                 const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    const double width = settings.transitionWidth > kNarrowestWidth ? settings.transitionWidth : kNarrowestWidth;
    const auto perWidth = static_cast<float>(1.0 / width);

    FramePtr blurred = dst->AllocateIntermediate();
    blur_.SetSettings(Proc::SettingsEffectBlurGaussian(settings.blurStrength * kRadiusPerStrength));
    blur_.Processing(blurred, src, time, progress, storage, cache);

    Pass(storage, program)
        .PerPixel("orig_tex", src)
        .PerPixel("blurred_tex", blurred)
        .Uniform("upper", LineUniform(settings.GetUpperLine(), perWidth))
        .Uniform("lower", LineUniform(settings.GetLowerLine(), perWidth))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
