#include <algorithm>
#include <cstdint>

#include <glm/glm.hpp>

#include "framework/Pass.h"
#include "transitions/wipes/ShapeWipes.h"

namespace Kelpin::Ogl {
namespace {

// A pixel's place along the snake is its band plus its position across the band, left to right
// in even bands and right to left in odd ones. The band is taken from the row's upper edge, so
// that band boundaries fall between rows. The pictures are read at the pixel itself: read at the
// snapped place, they would shift by up to a row.
const ShaderSourceKeeper program{"TransitionSnake", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex_top;
uniform sampler2D tex_bot;
uniform float t;
uniform float smoothness;
uniform float thickness;
uniform vec2 calibration;

const float EPSILON = 0.0001;

void main() {
    vec2 snapped = vec2(TexCoord0.x, floor(TexCoord0.y * calibration.x) * calibration.y);
    float band = floor(snapped.y * thickness);
    float odd = band - floor(band / 2.0) * 2.0;
    float along = band + mix(snapped.x, 1.0 - snapped.x, odd) + smoothness;
    float z = clamp((along - (thickness + smoothness) * t) / smoothness, 0.0, 1.0);
    vec4 outgoing = texture2D(tex_top, TexCoord0);
    vec4 incoming = texture2D(tex_bot, TexCoord0);
    if (z + EPSILON < 1.0 && z - EPSILON > 0.0) {
        gl_FragColor = mix(incoming, outgoing, z);
    } else if (z + EPSILON > 1.0) {
        gl_FragColor = outgoing;
    } else {
        gl_FragColor = incoming;
    }
}
)glsl",
                                 "TransitionSnake"};

// A smoothness of 0 is the hard-edged limit: a front far narrower than a pixel.
constexpr float kHardEdge = 1e-6F;
constexpr uint32_t kMaxThicknessLevel = 8;

}  // namespace

void TransitionSnake::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                 double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const float smoothness = std::max(static_cast<float>(settings.snakeSmoothnessLevel) / 7.0F, kHardEdge);
    const auto thickness = static_cast<float>(2U << std::min(settings.snakeThicknessLevel, kMaxThicknessLevel));
    const auto height = static_cast<float>(dst->GetFrameInfo().height);
    Pass(storage, program)
        .PerPixel("tex_top", first)
        .PerPixel("tex_bot", second)
        .Uniform("t", static_cast<float>(progress))
        .Uniform("smoothness", smoothness)
        .Uniform("thickness", thickness)
        .Uniform("calibration", glm::vec2(height, 1 / height))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
