#include "framework/Pass.h"
#include "transitions/quads/MovingQuads.h"
#include "transitions/quads/QuadGeometry.h"

namespace Kelpin::Ogl {
namespace {

// The triangles are cut apart along the outgoing picture's diagonals and turn transparent
// within 1/200 of them.
const ShaderSourceKeeper picture{"TransitionCross1", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;

const float EDGE_SHARPNESS = 200.0;

void main() {
    float cut = min(abs(TexCoord0.x - TexCoord0.y), abs(TexCoord0.x + TexCoord0.y - 1.0));
    vec4 color = texture2D(tex0, TexCoord0);
    gl_FragColor = vec4(color.rgb, min(min(EDGE_SHARPNESS * cut, 1.0), color.a));
}
)glsl",
                                 "TransitionCross"};

// For an empty outgoing picture: clear over the triangles and opaque along the cuts, so that
// under the minimum equation the triangles take the incoming picture's alpha away as they leave.
const ShaderSourceKeeper hole{"TransitionCross2", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;

const float EDGE_SHARPNESS = 200.0;

void main() {
    float cut = min(abs(TexCoord0.x - TexCoord0.y), abs(TexCoord0.x + TexCoord0.y - 1.0));
    gl_FragColor = vec4(0.0, 0.0, 0.0, clamp(1.0 - EDGE_SHARPNESS * cut, 0.0, 1.0));
}
)glsl",
                              "TransitionCross"};

}  // namespace

void TransitionCross::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                 double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto p = static_cast<float>(progress);
    if (CopySettings().GetCross2()) {
        DrawThrough(*dst, second, ScrolledPair(p), storage);
    } else {
        DrawCopy(*dst, *second->FrameData(), storage);
    }
    const Quad triangles(CrossTriangles(p), GL_STREAM_DRAW);
    BlendMovingOverStill(
        *second, *first, [&] { Pass(storage, picture).Sampled("tex0", first).DrawInto(*dst, triangles); },
        [&] { Pass(storage, hole).DrawInto(*dst, triangles); });
}

}  // namespace Kelpin::Ogl
