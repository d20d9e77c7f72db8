#include "effects/color/SimpleColorEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// The burn curve sin((c - 0.5) pi) runs from -1 to 1; the result is left unclamped.
const ShaderSourceKeeper program{"EffectColorMixBurn", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float strength;

const float kPi = 3.14159265358979323846;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    vec3 burn = sin((color.rgb - 0.5) * kPi);
    gl_FragColor = vec4(mix(color.rgb, burn, strength), color.a);
}
)glsl",
                                 "EffectColorMixBurn"};

}  // namespace

void EffectColorMixBurn::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                    const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    Pass(storage, program).PerPixel("tex", src).Uniform("strength", settings.strength).DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
