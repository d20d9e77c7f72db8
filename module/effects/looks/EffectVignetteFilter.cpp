#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "effects/looks/LookEffects.h"
#include "framework/OglCache.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

using Shape = Proc::VignetteShape;

const char* const kHead = R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform vec4 vignetteColor;
uniform vec4 params;
uniform float rAspect;

const float kPi = 3.14159265358979323846;

float vignetteOpacity() {
    vec2 coord = abs(TexCoord0 - params.xy);
)glsl";

const char* const kAspectPiece = R"glsl(
    coord = abs(coord) * vec2(1.0, rAspect);
)glsl";

// Distance measures from a square with rounded corners to a circle; each defines `distance`.
const char* const kRoundedSquarePiece = R"glsl(
    const float kSoftness = 0.05;
    const float kCornerGain = 2.0;
    float corner = kCornerGain * max(0.0, kSoftness - abs(coord.x - coord.y));
    float distance = max(coord.x, coord.y) + corner * corner;
)glsl";

const char* const kCushionSquarePiece = R"glsl(
    const float kSoftness = 0.05;
    float lower = min(coord.x, coord.y);
    float higher = max(coord.x, coord.y);
    float distance = higher + lower * higher * kSoftness;
)glsl";

const char* const kSoftSquarePiece = R"glsl(
    const float kSoftness = 0.05;
    float diagonal = coord.x - coord.y;
    float distance = max(coord.x, coord.y) + max(0.0, kSoftness - diagonal * diagonal);
)glsl";

const char* const kBlendedSquarePiece = R"glsl(
    const float kSoftness = 0.1;
    float distance = mix(max(coord.x, coord.y), min(coord.x, coord.y), kSoftness);
)glsl";

const char* const kCirclePiece = R"glsl(
    float distance = length(coord);
)glsl";

const char* const kSidesPiece = R"glsl(
    float distance = abs(coord.x);
)glsl";

// params.w is the reciprocal of the falloff's width, worked out once rather than at every pixel.
const char* const kFalloff = R"glsl(
    float falloff = clamp((distance - params.z) * params.w, 0.0, 1.0);
)glsl";

// The cosine ease 0.5 - 0.5 cos(pi r), written as 0.5 + 0.5 sin(pi (r - 0.5)) with the sine's
// series up to the seventh power: within 1e-4 of the cosine over 0 to 1, and far cheaper than a
// cosine where shaders run on the CPU.
const char* const kSmoothPiece = R"glsl(
    float angle = kPi * (falloff - 0.5);
    float square = angle * angle;
    float sine = angle * (1.0 + square * (-1.0 / 6.0 + square * (1.0 / 120.0 + square * (-1.0 / 5040.0))));
    falloff = 0.5 + 0.5 * sine;
)glsl";

const char* const kTail = R"glsl(
    return vignetteColor.a * falloff;
}

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    gl_FragColor = vec4(mix(color.rgb, vignetteColor.rgb, vignetteOpacity()), color.a);
}
)glsl";

/// The shape piece a setting selects: values outside the named ones take the rounded square.
uint32_t ShapePiece(Shape shape) {
    const auto piece = static_cast<uint32_t>(shape);
    return piece <= static_cast<uint32_t>(Shape::Sides) ? piece : 0;
}

const char* ShapeText(uint32_t piece) {
    switch (static_cast<Shape>(piece)) {
        case Shape::CushionSquare:
            return kCushionSquarePiece;
        case Shape::SoftSquare:
            return kSoftSquarePiece;
        case Shape::BlendedSquare:
            return kBlendedSquarePiece;
        case Shape::Circle:
            return kCirclePiece;
        case Shape::Sides:
            return kSidesPiece;
        case Shape::RoundedSquare:
            break;
    }
    return kRoundedSquarePiece;
}

std::string FragmentText(uint32_t piece, bool aspect, bool smooth) {
    std::string text = kHead;
    text += aspect ? kAspectPiece : "";
    text += ShapeText(piece);
    text += kFalloff;
    text += smooth ? kSmoothPiece : "";
    text += kTail;
    return text;
}

}  // namespace

/// The sources of the program for the last choice of shape, falloff and aspect correction.
class EffectVignetteFilter::CacheImpl final : public OglCache {
public:
    void Init(const Proc::SettingsEffectVignetteFilter& settings) {
        const uint32_t piece = ShapePiece(settings.shape);
        const bool aspect = settings.correctAspect == 1;
        const bool smooth = settings.smoothFalloff == 1;
        const uint32_t key = 100 * piece + 10 * (aspect ? 1 : 0) + (smooth ? 1 : 0);
        if (key == sourceKey_) {
            return;
        }
        sourceKey_ = key;
        sources_ = std::make_unique<ShaderSources>(ShaderSources{
            "EffectVignetteFilter_" + std::to_string(key), VShader::Id::FullFrame,
            [piece, aspect, smooth] { return FragmentText(piece, aspect, smooth); }, "EffectVignetteFilter"});
    }

    const ShaderSources& Sources() const { return *sources_; }

private:
    uint32_t sourceKey_ = std::numeric_limits<uint32_t>::max();
    std::unique_ptr<ShaderSources> sources_;
};

OglCache* EffectVignetteFilter::CreateCache() {
    return new CacheImpl();
}

void EffectVignetteFilter::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                      const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    auto& vignetteCache = GetCache<CacheImpl>(cache);
    vignetteCache.Init(settings);
    const double aspect = dst->GetFrameInfo().DisplayAspect();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);

    // Equal radii make a hard edge: the steepest falloff a float holds, rather than a division by zero.
    const double width = settings.outerRadius - settings.innerRadius;
    const double falloffScale = width == 0 ? std::numeric_limits<float>::max() : 1 / width;
    Pass pass(storage, vignetteCache.Sources());
    pass.PerPixel("tex", rgba)
        .Uniform("vignetteColor", settings.color.ToColorF())
        .Uniform("params", glm::vec4(settings.centerX, settings.centerY, settings.innerRadius, falloffScale));
    if (settings.correctAspect == 1) {
        pass.Uniform("rAspect", 1.0 / aspect);
    }
    pass.DrawInto(*dst);
    DrawOver(*dst, *rgba, std::clamp(1.0F - settings.intensity, 0.0F, 1.0F), storage);
}

}  // namespace Kelpin::Ogl
