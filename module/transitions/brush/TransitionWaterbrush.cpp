#include <algorithm>
#include <numbers>
#include <vector>

#include "framework/Pass.h"
#include "transitions/brush/BrushEffects.h"
#include "transitions/brush/BrushStrokes.h"

namespace Kelpin::Ogl {
namespace {

// p is the pixel in rotated pixel space; the brush table holds, for every rotated column, the
// stroke's two ends, the path length from which the brush's reach at p is counted, and the way it
// counts (its sign) times 1 plus the paint density, in one texel. The sampled column moves
// sideways with the distance from the stroke ends, most in the middle of a stroke, so that the
// stroke edges curve.
const ShaderSourceKeeper program{"TransitionWaterbrush", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform sampler2D rectex;
uniform mat2 rot_mat;
uniform float rectex_offset;
uniform float arc_factor;
uniform float t;
uniform float t_fade;
uniform float local_step;

const float strokeRow = 0.5;

void main() {
    vec2 p = rot_mat * TexCoord0;
    float straightColumn = (p.x + rectex_offset) * local_step;
    vec4 straight = texture2D(rectex, vec2(straightColumn, strokeRow));
    float bend = (straight.g - p.y) * (p.y - straight.r);
    float column = (p.x + rectex_offset + arc_factor * bend) * local_step;
    vec4 stroke = texture2D(rectex, vec2(column, strokeRow));
    float lower = stroke.r;
    float upper = stroke.g;
    float pathStart = stroke.b;
    float pathSign = sign(stroke.a);
    float density = abs(stroke.a) - 1.0;
    float weight = t_fade;
    if (p.y > lower && p.y < upper && t > pathStart + pathSign * p.y) {
        weight = density * (1.0 - t_fade) + t_fade;
    }
    gl_FragColor = kelpin_mixRGBA_(texture2D(tex1, TexCoord0), texture2D(tex2, TexCoord0), weight);
}
)glsl",
                                 "TransitionWaterbrush"};

// In the transition the brush starts with a little paint already down, works over a quad that
// reaches beyond every edge of the frame and stops short of the end of its path; in the effect it
// stays just inside the frame, finishes its path at 0.9 and the rest fades in.
constexpr double kTransitionStart = 0.05;
constexpr double kTransitionSpan = 0.825;
constexpr double kTransitionMargin = -0.15;
constexpr double kEffectMargin = 0.01;
constexpr double kStrokesEnd = 0.9;
constexpr double kFadeSpan = 0.1;
constexpr double kPi = std::numbers::pi;
constexpr double kPercent = 100.0;
// The bend moves a column by the product of its distances to the two stroke ends over this many
// frame widths.
constexpr float kArcNumerator = 0.5F;
constexpr float kArcWidths = 3.0F;

}  // namespace

/// The brush table and what it was built for: the frame size, and the angle, stroke count,
/// roughness and margin, any of which changes the strokes.
class TransitionWaterbrush::CacheImpl final : public OglCache {
public:
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t n = 0;
    float offset = 0;
    double totalLength = 0;
    TexturePtr brush;
    glm::mat2 rotation{0.0F};

    int32_t angle = 0;
    uint32_t strokes = 0;
    uint32_t rough = 0;
    double margin = 0;
};

namespace {

void BuildBrushTexture(TransitionWaterbrush::CacheImpl& cache, uint32_t width, uint32_t height, double angle,
                       uint32_t strokes, double margin, double roughness) {
    const BrushLayout layout = LayOutBrush(width, height, angle, strokes, margin, roughness);
    // The program reads what a column's stroke needs in one texel rather than one a row. The
    // density lies within 0..1, so that 1 plus it keeps the sign of the way the path counts.
    const std::size_t n = layout.columns;
    const auto at = [&layout, n](BrushRow row, std::size_t column) {
        return layout.table[static_cast<std::size_t>(row) * n + column];
    };
    std::vector<float> packed;
    packed.reserve(4 * n);
    for (std::size_t column = 0; column < n; ++column) {
        packed.insert(packed.end(), {at(kStrokeLower, column), at(kStrokeUpper, column), at(kPathStart, column),
                                     at(kPathSign, column) * (1 + at(kPaintDensity, column))});
    }
    TexturePtr brush = Texture::Create(static_cast<int>(n), 1, GL_RGBA32F);
    brush->Upload(GL_RGBA, GL_FLOAT, packed.data());
    cache.width = width;
    cache.height = height;
    cache.n = layout.columns;
    cache.offset = layout.offset;
    cache.totalLength = layout.totalLength;
    cache.rotation = layout.rotation;
    cache.brush = std::move(brush);
}

void UpdateBrushTexture(TransitionWaterbrush::CacheImpl& cache, const Conf::FrameInfo& info,
                        const Proc::SettingsTransitionWaterbrush& settings, double margin) {
    const auto width = static_cast<uint32_t>(info.width);
    const auto height = static_cast<uint32_t>(info.height);
    if (cache.brush && cache.width == width && cache.height == height && cache.angle == settings.GetAngle() &&
        cache.strokes == settings.GetSize() && cache.rough == settings.GetRough() && cache.margin == margin) {
        return;
    }
    // Beyond 100 percent the density would turn negative.
    const double roughness = std::min(settings.GetRough(), 100U) / kPercent;
    BuildBrushTexture(cache, width, height, settings.GetAngle() * kPi / 180.0, settings.GetSize(), margin, roughness);
    cache.angle = settings.GetAngle();
    cache.strokes = settings.GetSize();
    cache.rough = settings.GetRough();
    cache.margin = margin;
}

}  // namespace

OglCache* TransitionWaterbrush::CreateCache() {
    return new CacheImpl();
}

void TransitionWaterbrush::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                      double progress, const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    const FramePtr outgoing = first->FrameData()->ConvertToRGBA(storage);
    const FramePtr incoming = second->FrameData()->ConvertToRGBA(storage);
    const bool transition = settings.GetType() == Proc::SettingsTransitionWaterbrush::Type::Transition;
    const double q = transition ? progress * kTransitionSpan + kTransitionStart : progress;
    const double margin = transition ? kTransitionMargin : kEffectMargin;
    const double reach = std::min(q / kStrokesEnd, 1.0);
    const double fade = q > kStrokesEnd ? (q - kStrokesEnd) / kFadeSpan : 0.0;

    auto& brush = GetCache<CacheImpl>(cache);
    const Conf::FrameInfo& info = outgoing->GetFrameInfo();
    UpdateBrushTexture(brush, info, settings, margin);
    brush.brush->Tweak(Texture::Params::Nearest());
    Pass(storage, program)
        .PerPixel("tex1", outgoing)
        .PerPixel("tex2", incoming)
        .PerPixel("rectex", brush.brush)
        .Uniform("rectex_offset", brush.offset)
        .Uniform("arc_factor", kArcNumerator / (kArcWidths * static_cast<float>(info.width)))
        .Uniform("rot_mat", brush.rotation)
        .Uniform("t", static_cast<float>(reach * brush.totalLength))
        .Uniform("t_fade", static_cast<float>(fade))
        .Uniform("local_step", 1.0F / static_cast<float>(brush.n))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
