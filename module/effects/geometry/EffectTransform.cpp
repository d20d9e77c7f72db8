#include "effects/geometry/GeometryEffects.h"
#include "effects/geometry/GeometryQuads.h"
#include "framework/Pass.h"
#include "ogl/EnableState.h"

namespace Kelpin::Ogl {
namespace {

// Rotated and skewed edges fade out over about a pixel; edges that stay parallel to the frame's
// (including quarter turns) stay hard.
const ShaderSourceKeeper program{"EffectTransform", VShader::Id::Mesh3d, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform bool hardEdges;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    vec2 edge = min(TexCoord0, 1.0 - TexCoord0);
    float dist = min(edge.x, edge.y);
    float delta = max(fwidth(dist), 1e-6);
    float coverage = hardEdges ? 1.0 : smoothstep(0.0, delta, dist);
    gl_FragColor = vec4(color.rgb, color.a * coverage);
}
)glsl",
                                 "EffectTransform"};

class CacheImpl final : public OglCache {
public:
    std::unique_ptr<Mesh3d> mesh;
};

PackedMesh3d UnitQuad() {
    PackedMesh3d packed;
    const glm::vec3 normal{0, 0, 1};
    const uint32_t p0 = packed.AddPoint({-1, -1, 0}, normal, {0, 0});
    const uint32_t p1 = packed.AddPoint({-1, 1, 0}, normal, {0, 1});
    const uint32_t p2 = packed.AddPoint({1, -1, 0}, normal, {1, 0});
    const uint32_t p3 = packed.AddPoint({1, 1, 0}, normal, {1, 1});
    packed.AddTriangle(p0, p1, p2);
    packed.AddTriangle(p2, p1, p3);
    return packed;
}

}  // namespace

void EffectTransform::SetSettings(const Proc::Settings& settings) {
    const std::lock_guard lock(mutex_);
    CommonEffectTransform::SetSettings(settings);
}

bool EffectTransform::HasEmptySettings() const {
    const std::lock_guard lock(mutex_);
    return CommonEffectTransform::GetSettings().IsEmpty();
}

OglCache* EffectTransform::CreateCache() {
    return new CacheImpl();
}

void EffectTransform::AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) {
    const std::lock_guard lock(mutex_);
    UpdateFormatCodecVideo(format);
}

DataVideoPtr EffectTransform::CreateDst(const Conf::ColorSpace& colorSpace, PixFmt /*format*/,
                                        const Conf::FrameInfo& info, double progress) {
    const std::lock_guard lock(mutex_);
    return DataVideoOGL::Create(colorSpace, PixFmt::RGBA, GetDstFrameInfo(info, progress));
}

void EffectTransform::SetTransformMatrix(const std::array<double, 16>& columnMajor) {
    for (std::size_t i = 0; i < columnMajor.size(); ++i) {
        mvp_[i] = static_cast<float>(columnMajor[i]);
    }
}

void EffectTransform::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double progress,
                                 const ShaderStorage& storage, OglCache* cache) {
    glm::mat4 mvp;
    double opacity = 1;
    bool hardEdges = true;
    {
        const std::lock_guard lock(mutex_);
        UpdateGPUTransform(src->GetFrameInfo(), dst->GetFrameInfo(), progress);
        opacity = GetOpacity();
        std::array<double, 16> matrix{};
        std::copy(mvp_.begin(), mvp_.end(), matrix.begin());
        hardEdges = Proc::IsAxisAligned(matrix);
        std::copy(mvp_.begin(), mvp_.end(), &mvp[0][0]);
    }
    auto& quadCache = GetCache<CacheImpl>(cache);
    if (!quadCache.mesh) {
        quadCache.mesh = std::make_unique<Mesh3d>(UnitQuad(), GL_STATIC_DRAW);
    }
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    AttachCleared(*dst, storage);
    const EnableState blend(GL_BLEND);
    // Colour as drawn, alpha times the opacity; what lay under the quad is replaced.
    glBlendColor(1, 1, 1, static_cast<float>(opacity));
    glBlendFunc(GL_CONSTANT_COLOR, GL_ZERO);
    if (!(opacity > 0)) {
        return;
    }
    ShaderProgram& shader = storage.MakeShader(program);
    shader.Use();
    shader.Uniform("tex", 0);
    shader.Uniform("hardEdges", hardEdges);
    shader.Uniform("MVP", mvp);
    rgba->GetFirstTexture().Use(0);
    quadCache.mesh->Activate();
    quadCache.mesh->Draw(shader);
}

}  // namespace Kelpin::Ogl
