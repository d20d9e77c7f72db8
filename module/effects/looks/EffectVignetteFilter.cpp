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

// The offset from the centre, in units of the width on both axes when the aspect is corrected, is
// affine in the texture coordinate: worked out at the corners, it is interpolated exactly.
const char* const kVertex = R"glsl(
attribute vec4 vbo_xy_uv;
uniform vec2 center;
uniform vec2 axisScale;
varying vec2 TexCoord0;
varying vec2 offset;

void main() {
    TexCoord0 = vbo_xy_uv.xy;
    offset = (vbo_xy_uv.xy - center) * axisScale;
    gl_Position = vec4(vbo_xy_uv.zw, 0.0, 1.0);
}
)glsl";

const char* const kHead = R"glsl(
varying vec2 TexCoord0;
varying vec2 offset;
uniform sampler2D tex;
uniform vec4 vignetteColor;
uniform vec2 falloffRange;
uniform vec4 ease;

float vignetteOpacity() {
)glsl";

// Distance measures from a square with rounded corners to a circle; each defines `distance`.
const char* const kRoundedSquarePiece = R"glsl(
    const float kSoftness = 0.05;
    const float kCornerGain = 2.0;
    vec2 coord = abs(offset);
    float corner = kCornerGain * max(0.0, kSoftness - abs(coord.x - coord.y));
    float distance = max(coord.x, coord.y) + corner * corner;
)glsl";

const char* const kCushionSquarePiece = R"glsl(
    const float kSoftness = 0.05;
    vec2 coord = abs(offset);
    float lower = min(coord.x, coord.y);
    float higher = max(coord.x, coord.y);
    float distance = higher + lower * higher * kSoftness;
)glsl";

const char* const kSoftSquarePiece = R"glsl(
    const float kSoftness = 0.05;
    vec2 coord = abs(offset);
    float diagonal = coord.x - coord.y;
    float distance = max(coord.x, coord.y) + max(0.0, kSoftness - diagonal * diagonal);
)glsl";

const char* const kBlendedSquarePiece = R"glsl(
    const float kSoftness = 0.1;
    vec2 coord = abs(offset);
    float distance = mix(max(coord.x, coord.y), min(coord.x, coord.y), kSoftness);
)glsl";

const char* const kCirclePiece = R"glsl(
    float distance = length(offset);
)glsl";

const char* const kSidesPiece = R"glsl(
    float distance = abs(offset.x);
)glsl";

// falloffRange is the inner radius and the reciprocal of the falloff's width, worked out once
// rather than at every pixel.
const char* const kFalloff = R"glsl(
    float falloff = clamp((distance - falloffRange.x) * falloffRange.y, 0.0, 1.0);
)glsl";

// The linear falloff: ease.x is the colour's alpha.
const char* const kLinearPiece = R"glsl(
    return ease.x * falloff;
}
)glsl";

// The cosine ease 0.5 - 0.5 cos(pi r), written as 0.5 + 0.5 sin(pi (r - 0.5)) with the sine's
// series up to the seventh power: within 1e-4 of the cosine over 0 to 1, and far cheaper than a
// cosine where shaders run on the CPU. The series' coefficients come times half the colour's
// alpha, which is also the constant term (see EaseTerms).
const char* const kSmoothPiece = R"glsl(
    const float kPi = 3.14159265358979323846;
    float angle = kPi * falloff - 0.5 * kPi;
    float square = angle * angle;
    return ease.x + angle * (ease.x + square * (ease.y + square * (ease.z + square * ease.w)));
}
)glsl";

const char* const kTail = R"glsl(
void main() {
    vec4 color = texture2D(tex, TexCoord0);
    gl_FragColor = vec4(mix(color.rgb, vignetteColor.rgb, vignetteOpacity()), color.a);
}
)glsl";

/// The uniform `ease`: for the linear falloff the colour's alpha; for the smooth one half of it,
/// then half of it times the sine series' coefficients of the third, fifth and seventh power.
glm::vec4 EaseTerms(float alpha, bool smooth) {
    if (!smooth) {
        return {alpha, 0, 0, 0};
    }
    const float half = alpha / 2;
    constexpr float kThird = -1.0F / 6;
    constexpr float kFifth = 1.0F / 120;
    constexpr float kSeventh = -1.0F / 5040;
    return {half, half * kThird, half * kFifth, half * kSeventh};
}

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

std::string FragmentText(uint32_t piece, bool smooth) {
    std::string text = kHead;
    text += ShapeText(piece);
    text += kFalloff;
    text += smooth ? kSmoothPiece : kLinearPiece;
    text += kTail;
    return text;
}

}  // namespace

/// The sources of the program for the last choice of shape and falloff.
class EffectVignetteFilter::CacheImpl final : public OglCache {
public:
    void Init(const Proc::SettingsEffectVignetteFilter& settings) {
        const uint32_t piece = ShapePiece(settings.shape);
        const bool smooth = settings.smoothFalloff == 1;
        const uint32_t key = 10 * piece + (smooth ? 1 : 0);
        if (key == sourceKey_) {
            return;
        }
        sourceKey_ = key;
        sources_ = std::make_unique<ShaderSources>(
            ShaderSources{"EffectVignetteFilter_" + std::to_string(key), std::string(kVertex),
                          [piece, smooth] { return FragmentText(piece, smooth); }, "EffectVignetteFilter"});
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
    const auto color = settings.color.ToColorF();
    const double axisScale = settings.correctAspect == 1 ? 1 / aspect : 1;
    Pass(storage, vignetteCache.Sources())
        .PerPixel("tex", rgba)
        .Uniform("center", glm::vec2(settings.centerX, settings.centerY))
        .Uniform("axisScale", glm::vec2(1, axisScale))
        .Uniform("vignetteColor", color)
        .Uniform("falloffRange", glm::vec2(settings.innerRadius, falloffScale))
        .Uniform("ease", EaseTerms(color.a, settings.smoothFalloff == 1))
        .DrawInto(*dst);
    DrawOver(*dst, *rgba, std::clamp(1.0F - settings.intensity, 0.0F, 1.0F), storage);
}

}  // namespace Kelpin::Ogl
