/*
 * Moves the two chroma components of each pixel by constant offsets and leaves its luma alone,
 * with the work done in BT.709.
 */
#include "effects/color/SimpleColorEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSourceKeeper program{"EffectShiftUV", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float shiftU;
uniform float shiftV;

void main() {
    vec4 yuva = kelpin_RGBA2YUVA_(texture2D(tex, TexCoord0));
    vec4 shifted = vec4(yuva.x, yuva.y + shiftU, yuva.z + shiftV, yuva.w);
    gl_FragColor = kelpin_ClampSDR_(kelpin_YUVA2RGBA_(kelpin_ClampSDR_(shifted)));
}
)glsl",
                                 "EffectShiftUV"};

}  // namespace

void EffectShiftUV::Processing(FramePtr& dst, DataVideoPtr& src, double time, double progress,
                               const ShaderStorage& storage, OglCache* cache) {
    // True means that the frame was handled on the way through BT.709, so drawing again here would
    // overwrite the result.
    if (ProcessedInColorSpace(Conf::ColorSpace::BT709, dst, src, time, progress, storage, cache)) {
        return;
    }
    const auto settings = CopySettings();
    const auto [shiftU, shiftV] = settings.CalculateShift();
    // The settings count shifts in 8-bit codes and the shader in fractions, so a shift of 51 is
    // passed as 0.2.
    constexpr float kLevels = 255.0F;
    Pass(storage, program)
        .PerPixel("tex", src)
        .Uniform("shiftU", static_cast<float>(shiftU) / kLevels)
        .Uniform("shiftV", static_cast<float>(shiftV) / kLevels)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
