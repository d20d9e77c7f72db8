/*
 * Mixes two pictures channel by channel, with a third as the weight: black in the mask keeps the
 * left, white shows the right. CreateDst checks the number of inputs, which Processing relies on
 * when it indexes them.
 */
#include "effects/compositing/AlphaEffects.h"
#include "framework/Errors.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSourceKeeper program{"MaskTransition", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D texLeft;
uniform sampler2D texRight;
uniform sampler2D texMask;

void main() {
    vec4 left = kelpin_premultiplyAlphaRGBA_(texture2D(texLeft, TexCoord0));
    vec4 right = kelpin_premultiplyAlphaRGBA_(texture2D(texRight, TexCoord0));
    vec3 mask = texture2D(texMask, TexCoord0).rgb;
    gl_FragColor = vec4(mix(left.rgb, right.rgb, mask), 1.0);
}
)glsl",
                                 "EffectMaskedMix"};

constexpr std::size_t kInputCount = 3;

}  // namespace

DataVideoPtr EffectMaskedMix::CreateDst(const std::vector<DataVideoPtr>& inputs, double progress) {
    // Extra inputs are refused as well as missing ones.
    if (inputs.size() != kInputCount) {
        THROW_EFFECT_EXCEPTION("Expecting three input frames");
    }
    return VarInputEffectAlgorithm::CreateDst(inputs, progress);
}

void EffectMaskedMix::Processing(FramePtr& dst, std::vector<DataVideoPtr>& inputs, double /*time*/, double /*progress*/,
                                 const ShaderStorage& storage, OglCache* /*cache*/) {
    Pass(storage, program)
        .PerPixel("texLeft", inputs[0])
        .PerPixel("texRight", inputs[1])
        .PerPixel("texMask", inputs[2])
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
