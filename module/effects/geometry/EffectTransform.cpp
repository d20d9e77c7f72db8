/*
 * Draws the input as a quad moved by a matrix, with opacity, into an RGBA target. The inherited
 * CommonEffectTransform holds the settings and works out the size, matrix and opacity; mutex_
 * guards it, as settings come from other threads. Processing refreshes and copies that state in
 * one locked step, then does its OpenGL work unlocked with the copies. It picks the hard or soft
 * edge shader by the matrix and keeps the mesh in the cache.
 */
#include <cmath>

#include "effects/geometry/GeometryEffects.h"
#include "effects/geometry/GeometryQuads.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Rotated and skewed edges fade out over about a pixel. The picture's alpha is scaled by the
// opacity; what lay under the quad is replaced.
const ShaderSourceKeeper softEdges{"EffectTransform", VShader::Id::Mesh3d, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float alphaScale;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    vec2 edge = min(TexCoord0, 1.0 - TexCoord0);
    float dist = min(edge.x, edge.y);
    float delta = max(fwidth(dist), 1e-6);
    float coverage = smoothstep(0.0, delta, dist);
    gl_FragColor = vec4(color.rgb, color.a * coverage * alphaScale);
}
)glsl",
                                   "EffectTransform"};

// Edges that stay parallel to the frame's (including quarter turns) stay hard.
const ShaderSourceKeeper hardEdges{"EffectTransform_hardEdges", std::string(kAlphaScaleMeshVertex), kAlphaScaleFragment,
                                   "EffectTransform"};

class CacheImpl final : public OglCache {
public:
    // Empty until the first Processing call, then reused, as only the uniforms change from frame
    // to frame.
    std::unique_ptr<Mesh3d> mesh;
};

// The quad spans clip -1 to 1 with texture 0 to 1, so an identity matrix fills the target. Both
// triangles wind the same way.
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

/// True when `matrix` lays the source's texel grid exactly onto the whole target, flipped or turned
/// by quarter turns: each target pixel centre then falls on a source texel centre.
bool MapsTexelsOntoPixels(const std::array<double, 16>& matrix, const Conf::FrameInfo& source,
                          const Conf::FrameInfo& target) {
    // Absorbs float rounding, as the matrix has passed through mvp_; across 4000 pixels an error
    // of 1e-6 in clip units is 0.002 pixel.
    constexpr double kTolerance = 1e-6;
    const auto isZero = [](double value) { return std::abs(value) <= kTolerance; };
    const auto isUnit = [](double value) { return std::abs(std::abs(value) - 1) <= kTolerance; };
    // Column-major: the entry at row r, column c is at 4 * c + r, so 4 is m01, and 12 and 13 are
    // the shift.
    const double m00 = matrix[0];
    const double m10 = matrix[1];
    const double m01 = matrix[4];
    const double m11 = matrix[5];
    if (!isZero(matrix[12]) || !isZero(matrix[13])) {
        return false;
    }
    if (isUnit(m00) && isUnit(m11) && isZero(m01) && isZero(m10)) {
        return source.width == target.width && source.height == target.height;
    }
    if (isUnit(m01) && isUnit(m10) && isZero(m00) && isZero(m11)) {
        // A quarter turn swaps the sides: a 1920 x 1080 source needs a 1080 x 1920 target.
        return source.width == target.height && source.height == target.width;
    }
    return false;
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
    // The size may change with progress; alpha is needed for the uncovered area and the faded
    // edges.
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
    bool axisAligned = true;
    bool texelForPixel = false;
    {
        // One lock spans the refresh and the reads, so new settings cannot come between the matrix
        // and the opacity.
        const std::lock_guard lock(mutex_);
        UpdateGPUTransform(src->GetFrameInfo(), dst->GetFrameInfo(), progress);
        opacity = GetOpacity();
        std::array<double, 16> matrix{};
        std::copy(mvp_.begin(), mvp_.end(), matrix.begin());
        axisAligned = Proc::IsAxisAligned(matrix);
        texelForPixel = MapsTexelsOntoPixels(matrix, src->GetFrameInfo(), dst->GetFrameInfo());
        // glm::mat4 is also column-major and contiguous, so the 16 floats copy straight in.
        std::copy(mvp_.begin(), mvp_.end(), &mvp[0][0]);
    }
    auto& quadCache = GetCache<CacheImpl>(cache);
    if (!quadCache.mesh) {
        // Created here, on the OpenGL thread, because a mesh buffer needs a current context.
        quadCache.mesh = std::make_unique<Mesh3d>(UnitQuad(), GL_STATIC_DRAW);
    }
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    // A quad that lies texel for pixel over the whole target leaves nothing of it to clear, and
    // reads only texel centres.
    if (texelForPixel && opacity > 0) {
        storage.FBO().Attach(dst->GetFirstTexture());
        rgba->GetFirstTexture().Tweak(Texture::Params::Nearest());
    } else {
        AttachCleared(*dst, storage);
    }
    // The target is already cleared, so the result is a transparent frame; the negated test also
    // stops NaN.
    if (!(opacity > 0)) {
        return;
    }
    ShaderProgram& shader = storage.MakeShader(axisAligned ? hardEdges : softEdges);
    shader.Use();
    shader.Uniform("tex", 0);
    shader.Uniform("alphaScale", static_cast<float>(opacity));
    shader.Uniform("MVP", mvp);
    rgba->GetFirstTexture().Use(0);
    quadCache.mesh->Activate();
    quadCache.mesh->Draw(shader);
}

}  // namespace Kelpin::Ogl
