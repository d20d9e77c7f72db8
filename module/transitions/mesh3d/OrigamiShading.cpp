/*
 * Gives the folds a common program, a pass with its uniforms set, and the frames around it: an
 * input sampled without blending and a cleared scratch frame to draw into. The shader uses the
 * light direction as uploaded, so lightDir must have unit length.
 */
#include "transitions/mesh3d/OrigamiShading.h"

#include "ogl/OglManager.h"

namespace Kelpin::Ogl {
namespace {

// The normal is normalised here, so a pose may pass one of any length except zero.
const char* const kVertex = R"glsl(
attribute vec3 vbo_xyz;
attribute vec3 vbo_norm;
attribute vec2 vbo_uv;
uniform mat3 NormalMatrix;
uniform mat4 MVP;
uniform vec3 vert_to_light_in_camspace;
varying vec2 TexCoord0;
varying float light;

void main() {
    light = max(0.0, dot(normalize(NormalMatrix * vbo_norm), vert_to_light_in_camspace));
    TexCoord0 = vbo_uv;
    gl_Position = MVP * vec4(vbo_xyz, 1.0);
}
)glsl";

// Faces turned from the light keep an ambient share of their colour.
const char* const kFragment = R"glsl(
varying vec2 TexCoord0;
varying float light;
uniform sampler2D tex;

const float AMBIENT = 0.3;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    gl_FragColor = vec4(color.rgb * (light * (1.0 - AMBIENT) + AMBIENT), color.a);
}
)glsl";

}  // namespace

ShaderSourceKeeper OrigamiProgram(const char* name, const char* sourceFile) {
    return {name, std::string(kVertex), std::string(kFragment), sourceFile};
}

Pass OrigamiPass(const ShaderStorage& storage, const ShaderSourceKeeper& program, const OrigamiCamera& camera) {
    Pass pass(storage, program);
    pass.Uniform("NormalMatrix", camera.normalMatrix)
        .Uniform("MVP", camera.mvp)
        .Uniform("vert_to_light_in_camspace", camera.lightDir);
    return pass;
}

FramePtr NearestInput(const DataVideoPtr& input, const ShaderStorage& storage) {
    FramePtr frame = input->FrameData()->ConvertToRGBA(storage);
    frame->GetFirstTexture().Tweak(Texture::Params::Nearest());
    return frame;
}

FramePtr DoubleSizeScratch(const Frame& like, const ShaderStorage& storage) {
    const int limit = OglManager::GetInstance().MaxTextureSize();
    // Comparing with half the limit avoids computing a side that is too large. Each side is
    // decided alone: with a limit of 8192, 4096 becomes 8192 while 4097 stays.
    const auto doubled = [limit](int side) { return side <= limit / 2 ? 2 * side : side; };
    Conf::FrameInfo info = like.GetFrameInfo();
    info.width = doubled(info.width);
    info.height = doubled(info.height);
    FramePtr scratch = Frame::Create();
    scratch->Allocate(like.GetColorSpace(), like.GetPixelFormat(), info);
    // The clear acts on what is attached, so it has to come after Attach.
    storage.FBO().Attach(scratch->GetFirstTexture());
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    return scratch;
}

}  // namespace Kelpin::Ogl
