/*
 * Holds the steps shared by the mesh transitions: a cleared scratch target, its blend factors and
 * a mesh upload that lasts for one draw.
 */
#include "transitions/mesh3d/Scene3d.h"

namespace Kelpin::Ogl {

FramePtr ClearedScratch(const Frame& like, const ShaderStorage& storage) {
    FramePtr scratch = Frame::CreateIntermediate(like.GetColorSpace(), PixFmt::RGBA, like.GetFrameInfo());
    storage.FBO().Attach(scratch->GetFirstTexture());
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    return scratch;
}

PremultipliedOver::PremultipliedOver() {
    // Colour arrives already multiplied by alpha; GL_SRC_ALPHA here would apply it twice.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void DrawMesh(const Pass& pass, const Frame& target, const PackedMesh3d& mesh) {
    const Mesh3d uploaded(mesh, GL_DYNAMIC_DRAW);
    pass.DrawInto(target, uploaded);
}

}  // namespace Kelpin::Ogl
