/*
 * Blends each colour channel towards its negative, by an amount of its own that comes from the
 * red, green and blue of the exchange colour.
 */
#include <glm/glm.hpp>

#include "effects/color/SimpleColorEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// With an exchange of 0.25 a channel of 0.8 becomes 0.8 * 0.75 + 0.2 * 0.25 = 0.65; at 0.5 the
// channel ends at 0.5 whatever it was.
const ShaderSourceKeeper program{"EffectColorMixExchange", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform vec4 exchange;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    gl_FragColor = vec4(mix(color.rgb, 1.0 - color.rgb, exchange.rgb), color.a);
}
)glsl",
                                 "EffectColorMixExchange"};

}  // namespace

void EffectColorMixExchange::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                        const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    Pass(storage, program)
        .PerPixel("tex", src)
        .Uniform("exchange", settings.GetExchangeColor().ToColorF())
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
