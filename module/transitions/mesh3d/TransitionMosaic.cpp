#include "transitions/mesh3d/MeshTransitions.h"
#include "transitions/mesh3d/Scene3d.h"

namespace Kelpin::Ogl {
namespace {

// Rows are a quarter of the picture high; each row's top and bottom edges fade out, which
// smooths the tiles' horizontal edges as they turn.
const ShaderSourceKeeper program{"TransitionMosaic", VShader::Id::Mesh3d, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float shift;

const float ROWS = 4.0;
const float EDGE_FADE = 75.0;

void main() {
    float fromRowEdge = 0.5 - abs(fract(TexCoord0.y * ROWS) - 0.5) - shift;
    vec4 color = texture2D(tex, TexCoord0);
    float alpha = color.a * min(EDGE_FADE * fromRowEdge, 1.0);
    gl_FragColor = vec4(color.rgb * alpha, alpha);
}
)glsl",
                                 "TransitionMosaic"};

constexpr float kRowEdgeShift = 0.002F;

}  // namespace

TransitionMosaic::TransitionMosaic() : tileDelays_(DrawMosaicDelays()) {}

void TransitionMosaic::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                  double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    PackedMesh3d fronts;
    PackedMesh3d backs;
    BuildMosaicTiles(fronts, backs, tileDelays_, static_cast<float>(progress), DisplayAspect(dst->GetFrameInfo()));
    const glm::mat4 camera = MosaicCamera();

    // The tiles are composed premultiplied, since only premultiplied colour lays translucent tiles
    // over each other by blending, and turned back into the straight colour that frames hold.
    const FramePtr scratch = ClearedScratch(*dst, storage);
    {
        const PremultipliedOver over;
        const EnableState culling(GL_CULL_FACE);
        glCullFace(GL_BACK);
        DrawMesh(Pass(storage, program).Sampled("tex", first).Uniform("MVP", camera).Uniform("shift", kRowEdgeShift),
                 *scratch, fronts);
        DrawMesh(Pass(storage, program).Sampled("tex", second).Uniform("MVP", camera).Uniform("shift", kRowEdgeShift),
                 *scratch, backs);
    }
    CopyUnpremultiplied(*dst, scratch, storage);
}

}  // namespace Kelpin::Ogl
