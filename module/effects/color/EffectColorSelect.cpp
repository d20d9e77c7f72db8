/*
 * Keeps the colour of pixels whose chroma lies close to a key colour and turns the others grey,
 * with a gradual edge between the two bounds. Processing goes on only if ProcessedInColorSpace has
 * not handled the frame in BT.709. It then derives the key's geometry, draws the selection into
 * dst and lays the input over it.
 */
#include <string>

#include "effects/color/KeyEffects.h"
#include "effects/color/KeyGeometry.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSourceKeeper program{"EffectColorMixDistinguish", VShader::Id::FullFrame,
                                 [] {
                                     // The cone code has to come first: main uses ortU, ortV and
                                     // the bounds, which it does not declare itself.
                                     return std::string(kKeyConeGlsl) + R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;

void main() {
    vec4 rgb = texture2D(tex, TexCoord0);
    vec4 src = kelpin_ClampSDR_(kelpin_RGBA2YUVA_(rgb));
    vec2 uv = src.yz - 0.5;
    float along = dot(uv, ortU);
    float hiper = Hiper(along, abs(dot(uv, ortV)));
    vec4 grey = kelpin_RGBA2GRAYA_(rgb);
    if (OutsideCone(uv, along) || hiper < lBound) {
        gl_FragColor = grey;
    } else if (hiper > uBound) {
        gl_FragColor = rgb;
    } else {
        gl_FragColor = mix(grey, rgb, AcrossEdge(hiper - lBound));
    }
}
)glsl";
                                 },
                                 "EffectColorSelect"};

}  // namespace

void EffectColorSelect::Processing(FramePtr& dst, DataVideoPtr& src, double time, double progress,
                                   const ShaderStorage& storage, OglCache* cache) {
    if (ProcessedInColorSpace(Conf::ColorSpace::BT709, dst, src, time, progress, storage, cache)) {
        return;
    }
    const auto settings = CopySettings();
    const auto geometry = MakeKeyGeometry(settings.keyColor, settings.keyAngle);
    // Without a usable geometry the input is passed on unchanged.
    if (!geometry) {
        DrawCopy(*dst, *src->FrameData(), storage);
        return;
    }
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    Pass pass(storage, program);
    SetKeyCone(pass.PerPixel("tex", rgba), *geometry, settings.lowerBound, settings.upperBound).DrawInto(*dst);
    // An intensity of 0.25 draws the input over the selection with 0.75.
    DrawOver(*dst, *rgba, 1.0F - settings.intensity, storage);
}

}  // namespace Kelpin::Ogl
