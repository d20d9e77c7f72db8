/*
 * Adjusts contrast, brightness, saturation, gamma and hue in Y'UV with a single draw. The shader
 * applies the linear terms, then the gamma curves, then the hue rotation, and clamps after each
 * stage, so changing the order changes the picture. Processing folds the settings into a few
 * uniforms and picks one of two variants of the same shader text.
 */
#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "effects/color/CorrectionEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Expected ranges: contrast -1000..1000, brightness -1..1, saturation 0..3, the gamma exponents
// those of gammas 0.1..10, gammaWeight 0..1. Everything that depends on the settings alone is
// worked out once a frame; the variant without gamma curves is for settings whose curves are
// straight or weigh nothing.
std::string BalanceShader(bool gammaCurves) {
    // The text is a fmt pattern: the single pair of braces after kGammaCurves receives true or
    // false, and every literal brace of the GLSL must be doubled.
    return fmt::format(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float contrast;
uniform float saturation;
// 0.5 + brightness - 0.5 * contrast and 0.5 - 0.5 * saturation: where luma and chroma 0 land.
uniform float lumaOffset;
uniform float chromaOffset;
// 1 / (gamma * gammaGreen), sqrt(gammaGreen / gammaBlue), sqrt(gammaGreen / gammaRed).
uniform vec3 exponents;
uniform float gammaWeight;
// The cosine and sine of the hue angle.
uniform vec2 hueTurn;

const bool kGammaCurves = {};

void main() {{
    vec4 yuva = kelpin_ClampSDR_(kelpin_RGBA2YUVA_(texture2D(tex, TexCoord0)));
    float luma = yuva.x * contrast + lumaOffset;
    vec2 chroma = yuva.yz * saturation + chromaOffset;
    yuva = kelpin_ClampSDR_(vec4(luma, chroma, yuva.w));

    if (kGammaCurves) {{
        vec3 curved = pow(yuva.xyz, exponents);
        yuva.xyz = kelpin_ClampSDR_(mix(yuva.xyz, curved, gammaWeight));
    }}

    vec2 offset = yuva.yz - 0.5;
    yuva.y = 0.5 + offset.x * hueTurn.x - offset.y * hueTurn.y;
    yuva.z = 0.5 + offset.x * hueTurn.y + offset.y * hueTurn.x;
    yuva = kelpin_ClampSDR_(yuva);

    gl_FragColor = kelpin_ClampSDR_(kelpin_YUVA2RGBA_(yuva));
}}
)glsl",
                       gammaCurves);
}

// The flag is a constant within each text, so the straight variant never evaluates pow.
const ShaderSourceKeeper curvedProgram{"EffectColorBalance", VShader::Id::FullFrame, [] { return BalanceShader(true); },
                                       "EffectColorBalance"};
const ShaderSourceKeeper straightProgram{"EffectColorBalance_StraightGamma", VShader::Id::FullFrame,
                                         [] { return BalanceShader(false); }, "EffectColorBalance"};

constexpr double kHalfTurnDegrees = 180;

}  // namespace

void EffectColorBalance::Processing(FramePtr& dst, DataVideoPtr& src, double time, double progress,
                                    const ShaderStorage& storage, OglCache* cache) {
    if (ProcessedInColorSpace(Conf::ColorSpace::BT709, dst, src, time, progress, storage, cache)) {
        return;
    }
    const auto settings = CopySettings();
    const double contrast = settings.GetFFContrast();
    const double saturation = settings.GetFFSaturation();
    const double gammaGreen = settings.GetFFGammaGreen();
    // The components follow Y, U, V, which is why blue comes before red. Gamma 2 with green 1
    // gives a luma exponent of 0.5, which lifts luma 0.25 to 0.5. The gammas must not be zero, as
    // each of them ends up in a divisor or would zero one.
    const glm::vec3 exponents(1 / (settings.GetFFGamma() * gammaGreen),
                              std::sqrt(gammaGreen / settings.GetFFGammaBlue()),
                              std::sqrt(gammaGreen / settings.GetFFGammaRed()));
    const double gammaWeight = settings.GetFFGammaWeight();
    // A weight of 0 makes the mix return its input, and exponents of 1 make pow an identity, so
    // either one permits the cheaper variant. The test is on the exponents, not the gammas: gamma
    // 2 with red, green and blue all at 0.5 also gives three ones.
    const bool gammaCurves = gammaWeight != 0 && exponents != glm::vec3(1);
    // The hue setting is in degrees. At 90 the turn is (0, 1), which moves a chroma offset of
    // (0.2, 0) to (0, 0.2).
    const double angle = static_cast<double>(settings.hue) * std::numbers::pi / kHalfTurnDegrees;
    // The offsets keep the middle fixed: contrast 2 without brightness gives a lumaOffset of -0.5,
    // so luma 0.5 stays put while 0.75 reaches 1. Saturation 0 gives a chromaOffset of 0.5, which
    // is neutral chroma for every pixel.
    Pass(storage, gammaCurves ? curvedProgram : straightProgram)
        .PerPixel("tex", src)
        .Uniform("contrast", contrast)
        .Uniform("saturation", saturation)
        .Uniform("lumaOffset", 0.5 + settings.GetFFBrightness() - 0.5 * contrast)
        .Uniform("chromaOffset", 0.5 - 0.5 * saturation)
        .Uniform("exponents", exponents)
        .Uniform("gammaWeight", gammaWeight)
        .Uniform("hueTurn", glm::vec2(std::cos(angle), std::sin(angle)))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
