#include <algorithm>
#include <cmath>

#include "effects/looks/OverlayEffects.h"
#include "framework/OglCache.h"
#include "framework/Pass.h"
#include "ogl/EnableState.h"
#include "ogl/Mesh.h"

namespace Kelpin::Ogl {
namespace {

using Settings = Proc::SettingsEffectFlyingObjects;

constexpr uint32_t kVerticesPerQuad = 4;

/// How the reference layout covers the output: the factors that scale it about the frame centre
/// (one of them 1), and the reference display aspect.
struct Cover {
    double sx;
    double sy;
    double aspect;
};

Cover CoverOf(const Conf::FrameInfo& output, const Conf::FrameInfo& reference) {
    const double outputWidth = static_cast<double>(output.width) * output.aspectNumerator;
    const double outputHeight = static_cast<double>(output.height) * output.aspectDenominator;
    const double referenceWidth = static_cast<double>(reference.width) * reference.aspectNumerator;
    const double referenceHeight = static_cast<double>(reference.height) * reference.aspectDenominator;
    if (!(referenceWidth > 0 && referenceHeight > 0 && outputWidth > 0 && outputHeight > 0)) {
        // A reference frame without area lays the objects out on the output itself.
        return {1, 1, outputWidth > 0 && outputHeight > 0 ? outputWidth / outputHeight : 1};
    }
    const double kw = outputWidth / referenceWidth;
    const double kh = outputHeight / referenceHeight;
    const double m = std::max(kw, kh);
    return {m / kw, m / kh, referenceWidth / referenceHeight};
}

/// One quad an object, as the settings place it at `time`, in clip coordinates of the output.
void BuildFlyingObjects(PackedMesh& mesh, const Settings& settings, double time, const Conf::FrameInfo& output) {
    const Cover cover = CoverOf(output, settings.referenceFrame);
    const double aR = cover.aspect;
    const double diagonal = std::sqrt(aR * aR + 1);
    const uint64_t count = std::min(settings.objectCount, Settings::kMaxObjects);
    mesh.Clear();
    mesh.ReserveQuad(count);
    for (uint64_t i = 0; i < count; ++i) {
        const auto object = settings.GetDescription(i, time, diagonal);
        const double c = std::cos(object.angle);
        const double s = std::sin(object.angle);
        const double cx = 2 * object.x - 1;
        const double cy = -(2 * object.y - 1);
        const double size = object.size;
        // Corners P0 and P1; P2 and P3 lie opposite them through the centre.
        const double dx0 = (c + s) * size;
        const double dy0 = (c - s) * size * aR;
        const double dx1 = (s - c) * size;
        const double dy1 = (c + s) * size * aR;
        const auto corner = [&](float u, float v, double dx, double dy) {
            mesh.vertices.insert(mesh.vertices.end(), {u, v, static_cast<float>((cx + dx) * cover.sx),
                                                       static_cast<float>((cy + dy) * cover.sy)});
        };
        const auto k = static_cast<uint32_t>(i * kVerticesPerQuad);
        mesh.indices.insert(mesh.indices.end(), {k, k + 1, k + 3, k + 3, k + 1, k + 2});
        corner(1, 1, dx0, dy0);
        corner(0, 1, dx1, dy1);
        corner(0, 0, -dx0, -dy0);
        corner(1, 0, -dx1, -dy1);
    }
}

/// The texture of the settings' picture, made again only when the picture changes.
void RefreshTexture(TexturePtr& texture, Proc::ImagePtr& made, const Proc::ImagePtr& image) {
    const bool same = texture && made && image && made->width == image->width && made->height == image->height &&
                      made->pixels.data() == image->pixels.data();
    if (same) {
        return;
    }
    TexturePtr fresh;
    if (image && image->IsValid()) {
        fresh = Texture::Create(static_cast<int>(image->width), static_cast<int>(image->height), GL_RGBA8);
        fresh->Upload(GL_BGRA, GL_UNSIGNED_BYTE, image->pixels.data());
    }
    made = image;
    texture = std::move(fresh);
}

}  // namespace

/// The picture's texture, the image it was made from, and the quads of the current frame.
class EffectFlyingObjects::CacheImpl final : public OglCache {
public:
    PackedMesh mesh;
    TexturePtr texture;
    Proc::ImagePtr image;
};

OglCache* EffectFlyingObjects::CreateCache() {
    return new CacheImpl();
}

void EffectFlyingObjects::Processing(FramePtr& dst, DataVideoPtr& src, double time, double /*progress*/,
                                     const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    auto& objects = GetCache<CacheImpl>(cache);

    storage.FBO().Attach(dst->GetFirstTexture());
    rgba->Draw(storage.Quad(), storage);

    RefreshTexture(objects.texture, objects.image, settings.GetImage());
    if (objects.texture) {
        BuildFlyingObjects(objects.mesh, settings, time, dst->GetFrameInfo());
    }
    if (objects.texture && !objects.mesh.indices.empty()) {
        const EnableState blend(GL_BLEND);
        // The objects lie over the picture by their alpha; the picture's alpha stays.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        const Quad quads(objects.mesh, GL_DYNAMIC_DRAW);
        Pass(storage, BuiltinProgram::MeshTexture).Sampled("tex", objects.texture).DrawInto(*dst, quads);
    }
    const float intensity = settings.intensity > 0 ? std::min(settings.intensity, 1.0F) : 0.0F;
    DrawOver(*dst, *rgba, 1 - intensity, storage);
}

}  // namespace Kelpin::Ogl
