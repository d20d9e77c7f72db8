#include "effects/color/KeyEffects.h"
#include "effects/color/KeyGeometry.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSourceKeeper program{"EffectColorMixDistinguish", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform vec2 ortU;
uniform vec2 ortV;
uniform float cos_alpha;
uniform float ctg_alpha;
uniform float lBound;
uniform float uBound;

const float kGreyChroma = 0.004;
const float kSmallestEdge = 1e-6;

void main() {
    vec4 rgb = texture2D(tex, TexCoord0);
    vec4 src = kelpin_ClampSDR_(kelpin_RGBA2YUVA_(rgb));
    vec2 uv = src.yz - 0.5;
    float uvLen = length(uv);
    float along = dot(uv, ortU);
    float across = abs(dot(uv, ortV));
    float hiper = along * along - ctg_alpha * ctg_alpha * across * across;
    vec4 grey = kelpin_RGBA2GRAYA_(rgb);
    if (uvLen < kGreyChroma || along < uvLen * cos_alpha || hiper < lBound) {
        gl_FragColor = grey;
    } else if (hiper > uBound) {
        gl_FragColor = rgb;
    } else {
        float keep = clamp((hiper - lBound) / max(uBound - lBound, kSmallestEdge), 0.0, 1.0);
        gl_FragColor = mix(grey, rgb, keep);
    }
}
)glsl",
                                 "EffectColorSelect"};

constexpr double kBoundScale = 0.125;

}  // namespace

void EffectColorSelect::Processing(FramePtr& dst, DataVideoPtr& src, double time, double progress,
                                   const ShaderStorage& storage, OglCache* cache) {
    if (ProcessedInColorSpace(Conf::ColorSpace::BT709, dst, src, time, progress, storage, cache)) {
        return;
    }
    const auto settings = CopySettings();
    const auto geometry = MakeKeyGeometry(settings.keyColor, settings.keyAngle);
    if (!geometry) {
        storage.FBO().Attach(dst->GetFirstTexture());
        src->FrameData()->Draw(storage.Quad(), storage);
        return;
    }
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    Pass(storage, program)
        .PerPixel("tex", rgba)
        .Uniform("ortU", geometry->ortU)
        .Uniform("ortV", geometry->ortV)
        .Uniform("cos_alpha", geometry->cosAlpha)
        .Uniform("ctg_alpha", geometry->ctgAlpha)
        .Uniform("lBound", settings.lowerBound * kBoundScale)
        .Uniform("uBound", settings.upperBound * kBoundScale)
        .DrawInto(*dst);
    DrawOver(*dst, *rgba, 1.0F - settings.intensity, storage);
}

}  // namespace Kelpin::Ogl
