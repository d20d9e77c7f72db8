/*
 * Gives a frame one of four colour looks: presets 0 and 1 multiply by a fixed matrix, 2 turns the
 * picture grey and 3 raises that grey to a power per channel. The look is drawn first, and the
 * unchanged picture is then laid over it with the opacity that intensity leaves.
 */
#include <algorithm>
#include <array>

#include <glm/glm.hpp>

#include "effects/color/SimpleColorEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

const std::array<ShaderSourceKeeper, 3> programs{{
    {"EffectRetroColors_retro_and_s70", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform mat4 matr;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    gl_FragColor = vec4((vec4(color.rgb, 1.0) * matr).rgb, color.a);
}
)glsl",
     "EffectRetroColors"},
    {"EffectRetroColors_grayscale", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;

const vec3 kGrayWeights = vec3(0.299, 0.587, 0.114);

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    float gray = dot(color.rgb, kGrayWeights);
    gl_FragColor = vec4(vec3(gray), color.a);
}
)glsl",
     "EffectRetroColors"},
    {"EffectRetroColors_sepia", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;

const vec3 kGrayWeights = vec3(0.299, 0.587, 0.114);
const vec3 kSepiaPowers = vec3(1.0 - 90.0 / 255.0, 1.0 - 30.0 / 255.0, 1.0 + 150.0 / 255.0);

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    float gray = dot(color.rgb, kGrayWeights);
    gl_FragColor = vec4(pow(vec3(gray), kSepiaPowers), color.a);
}
)glsl",
     "EffectRetroColors"},
}};

/// A column per output channel: its weights of red, green and blue and its offset; the shader
/// multiplies (R, G, B, 1) from the left.
glm::mat4 PresetMatrix(float r0, float g0, float b0, float o0, float r1, float g1, float b1, float o1, float r2,
                       float g2, float b2, float o2) {
    return glm::mat4(r0, g0, b0, o0, r1, g1, b1, o1, r2, g2, b2, o2, 0, 0, 0, 1);
}

// Indexed directly by preset 0 or 1. In the first matrix black comes out as its offsets, about
// (-7, 21, 61) of 255, while blue of white reaches only 191, which lifts the shadows and dulls the
// highlights in blue.
const std::array<glm::mat4, 2> presetMatrices{
    PresetMatrix(1.066F, 0.083F, -0.056F, -6.663F / 255, -0.047F, 0.943F, -0.015F, 21.455F / 255, -0.022F, 0.034F,
                 0.496F, 61.105F / 255),
    PresetMatrix(0.785F, 0.017F, 0.011F, 25.74F / 255, -0.007F, 0.867F, 0.008F, 14.088F / 255, -0.005F, -0.01F, 0.854F,
                 4.699F / 255),
};

}  // namespace

void EffectRetroColors::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                   const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    // A preset below the first is the first, so that it has a matrix of its own.
    const int preset = std::max(static_cast<int>(settings.presetType), 0);
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    // Presets 0 and 1 share program 0, 2 takes program 1, and 3 or anything higher takes program
    // 2.
    Pass pass(storage, programs[std::clamp(preset - 1, 0, 2)]);
    // Only the first program declares matr, and only these presets have a matrix.
    if (preset <= 1) {
        pass.Uniform("matr", presetMatrices[preset]);
    }
    pass.PerPixel("tex", rgba).DrawInto(*dst);
    // This has to follow the draw above: intensity 1 leaves the look untouched, and 0 covers it
    // with the source.
    DrawOver(*dst, *rgba, 1.0F - settings.intensity, storage);
}

}  // namespace Kelpin::Ogl
