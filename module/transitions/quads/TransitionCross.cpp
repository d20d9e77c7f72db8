#include <glm/glm.hpp>

#include "framework/Pass.h"
#include "transitions/quads/MovingQuads.h"
#include "transitions/quads/QuadGeometry.h"

namespace Kelpin::Ogl {
namespace {

// The triangles are cut apart along the outgoing picture's diagonals and turn transparent
// within 1/200 of them. The incoming picture beneath is sampled where the fragment lies and
// mixed in by the same weight, so that a translucent outgoing picture stays as it is, an empty
// one leaves a transparent hole, and an empty incoming one lends no colour.
const ShaderSourceKeeper program{"TransitionCross1", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform vec2 frameSize;
uniform float scroll;

const float EDGE_SHARPNESS = 200.0;

void main() {
    float cut = min(abs(TexCoord0.x - TexCoord0.y), abs(TexCoord0.x + TexCoord0.y - 1.0));
    float coverage = min(EDGE_SHARPNESS * cut, 1.0);
    vec2 place = gl_FragCoord.xy / frameSize;
    vec4 beneath = texture2D(tex1, vec2(place.x, fract(place.y - scroll)));
    gl_FragColor = kelpin_mixRGBA_(beneath, texture2D(tex0, TexCoord0), coverage);
}
)glsl",
                                 "TransitionCross"};

}  // namespace

void TransitionCross::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                 double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const bool scrolls = CopySettings().GetCross2();
    const auto p = static_cast<float>(progress);
    const float scroll = scrolls ? p : 0;
    if (scrolls) {
        DrawThrough(*dst, second, ScrolledPair(p), storage);
    } else {
        DrawCopy(*dst, *second->FrameData(), storage);
    }
    const Conf::FrameInfo info = dst->GetFrameInfo();
    Pass(storage, program)
        .Sampled("tex0", first)
        .Sampled("tex1", second)
        .Uniform("frameSize", glm::vec2(info.width, info.height))
        .Uniform("scroll", scroll)
        .DrawInto(*dst, Quad(CrossTriangles(p), GL_STREAM_DRAW));
}

}  // namespace Kelpin::Ogl
