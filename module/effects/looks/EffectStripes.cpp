#include <algorithm>
#include <numbers>

#include "effects/looks/LookEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSourceKeeper program{"EffectStripes", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float scale;
uniform float deep;

void main() {
    vec4 source = texture2D(tex, TexCoord0);
    float band = cos(TexCoord0.y * scale) + deep;
    gl_FragColor = vec4(band * source.rgb, source.a);
}
)glsl",
                                 "EffectStripes"};

// Bands thinner than this many pixels would alias into moire.
constexpr int kMinBandHeight = 6;

}  // namespace

void EffectStripes::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                               const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    const int bands = std::min(settings.stripeCount, rgba->GetFrameInfo().height / kMinBandHeight);
    Pass(storage, program)
        .PerPixel("tex", rgba)
        .Uniform("scale", 2.0 * bands * std::numbers::pi)
        .Uniform("deep", 2.0 * settings.depth - 1.0)
        .DrawInto(*dst);
    DrawOver(*dst, *rgba, std::clamp(1.0F - settings.intensity, 0.0F, 1.0F), storage);
}

}  // namespace Kelpin::Ogl
