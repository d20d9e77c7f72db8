#include <glm/gtc/matrix_transform.hpp>

#include "transitions/mesh3d/MeshTransitions.h"
#include "transitions/mesh3d/Scene3d.h"

namespace Kelpin::Ogl {
namespace {

// The faces' top and bottom edges fade out, which smooths the silhouette the cube turns with.
const ShaderSourceKeeper program{"TransitionCube", VShader::Id::Mesh3d, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float eps_1;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    float edgeFade = min(eps_1 * min(TexCoord0.y, 1.0 - TexCoord0.y), 1.0);
    float alpha = color.a * edgeFade;
    gl_FragColor = vec4(color.rgb * alpha, alpha);
}
)glsl",
                                 "TransitionCube"};

constexpr double kQuarterTurn = 1.5707963267948966;
constexpr double kHalfFieldOfView = 0.39269908169872414;
constexpr float kEyeDistance = 4;
// The half-size at which the front face, at 4 - 1.17 from the eye, fills the 45-degree view.
constexpr float kCubeScale = 1.17F;

struct Corner {
    glm::vec3 position;
    glm::vec2 uv;
};

std::unique_ptr<Mesh3d> Face(const std::array<Corner, 4>& corners) {
    PackedMesh3d mesh;
    std::array<uint32_t, 4> index{};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        index[i] = mesh.AddPoint(corners[i].position, glm::vec3(0, 0, 1), corners[i].uv);
    }
    mesh.AddTriangle(index[0], index[1], index[2]);
    mesh.AddTriangle(index[2], index[1], index[3]);
    return std::make_unique<Mesh3d>(mesh, GL_STATIC_DRAW);
}

}  // namespace

void TransitionCube::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                double progress, const ShaderStorage& storage, OglCache* cache) {
    auto& faces = GetCache<CacheImpl>(cache);
    if (!faces.sideFace) {
        faces.sideFace =
            Face({{{{1, -1, 1}, {0, 0}}, {{1, -1, -1}, {1, 0}}, {{1, 1, 1}, {0, 1}}, {{1, 1, -1}, {1, 1}}}});
    }
    if (!faces.frontFace) {
        faces.frontFace =
            Face({{{{-1, -1, 1}, {0, 0}}, {{1, -1, 1}, {1, 0}}, {{-1, 1, 1}, {0, 1}}, {{1, 1, 1}, {1, 1}}}});
    }
    const auto angle = static_cast<float>(progress * kQuarterTurn);
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0F), angle, glm::vec3(0, 1, 0));
    const glm::vec3 eye(turn * glm::vec4(0, 0, kEyeDistance, 1));
    const glm::mat4 view = glm::lookAt(eye, glm::vec3(0), glm::vec3(0, 1, 0));
    const glm::mat4 projection = FlatDepthPerspective(static_cast<float>(1 / std::tan(kHalfFieldOfView)));
    const glm::mat4 mvp = projection * view * glm::scale(glm::mat4(1.0F), glm::vec3(kCubeScale));

    // The faces are composed premultiplied, since only premultiplied colour lays translucent faces
    // over each other by blending, and turned back into the straight colour that frames hold.
    const FramePtr scratch = ClearedScratch(*dst, storage);
    {
        const PremultipliedOver over;
        const EnableState culling(GL_CULL_FACE);
        glCullFace(GL_BACK);
        const double edgeFade = (progress - progress * progress) * 400 + 100;
        Pass(storage, program)
            .Sampled("tex", first)
            .Uniform("MVP", mvp)
            .Uniform("eps_1", edgeFade)
            .DrawInto(*scratch, *faces.frontFace);
        Pass(storage, program)
            .Sampled("tex", second)
            .Uniform("MVP", mvp)
            .Uniform("eps_1", edgeFade)
            .DrawInto(*scratch, *faces.sideFace);
    }
    CopyUnpremultiplied(*dst, scratch, storage);
}

}  // namespace Kelpin::Ogl
