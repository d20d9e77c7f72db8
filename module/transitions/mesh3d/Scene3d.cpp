#include "transitions/mesh3d/Scene3d.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSourceKeeper unpremultiply{"Mesh3dUnpremultiply", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    vec3 straight = color.a > 0.0 ? color.rgb / color.a : vec3(0.0);
    gl_FragColor = vec4(straight, color.a);
}
)glsl",
                                       "Scene3d"};

}  // namespace

FramePtr ClearedScratch(const Frame& like, const ShaderStorage& storage) {
    FramePtr scratch = Frame::CreateIntermediate(like.GetColorSpace(), PixFmt::RGBA, like.GetFrameInfo());
    storage.FBO().Attach(scratch->GetFirstTexture());
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    return scratch;
}

PremultipliedOver::PremultipliedOver() {
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void CopyUnpremultiplied(const Frame& target, const FramePtr& scratch, const ShaderStorage& storage) {
    Pass(storage, unpremultiply).PerPixel("tex", scratch).DrawInto(target);
}

void DrawMesh(const Pass& pass, const Frame& target, const PackedMesh3d& mesh) {
    const Mesh3d uploaded(mesh, GL_DYNAMIC_DRAW);
    pass.DrawInto(target, uploaded);
}

}  // namespace Kelpin::Ogl
