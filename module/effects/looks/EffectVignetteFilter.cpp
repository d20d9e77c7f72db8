#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "effects/looks/LookEffects.h"
#include "framework/OglCache.h"
#include "framework/Pass.h"
#include "framework/Quads.h"
#include "ogl/Mesh.h"

namespace Kelpin::Ogl {
namespace {

using Shape = Proc::VignetteShape;

// The offset from the centre, in units of the width on both axes when the aspect is corrected, is
// affine in the texture coordinate: worked out at the corners, it is interpolated exactly. The
// fragments' uniforms come to them as flat values, which the software renderer reads once a
// triangle where it reads a uniform again for every few pixels.
const char* const kVertex = R"glsl(
attribute vec4 vbo_xy_uv;
uniform vec2 center;
uniform vec2 axisScale;
uniform vec4 vignetteColor;
uniform vec2 falloffLine;
uniform vec4 ease;
varying vec2 TexCoord0;
varying vec2 offset;
flat out vec4 flatColor;
flat out vec2 flatFalloffLine;
flat out vec4 flatEase;

void main() {
    TexCoord0 = vbo_xy_uv.xy;
    offset = (vbo_xy_uv.xy - center) * axisScale;
    flatColor = vignetteColor;
    flatFalloffLine = falloffLine;
    flatEase = ease;
    gl_Position = vec4(vbo_xy_uv.zw, 0.0, 1.0);
}
)glsl";

const char* const kHead = R"glsl(
varying vec2 TexCoord0;
varying vec2 offset;
uniform sampler2D tex;
flat in vec4 flatColor;
flat in vec2 flatFalloffLine;
flat in vec4 flatEase;

// The colour's weight at this pixel, or towards black the weight of the picture (see EaseTerms).
float vignetteWeight() {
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

// The falloff (distance - innerRadius) / (outerRadius - innerRadius), clamped to 0..1, is worked
// out as one multiply-add: falloffLine (flatFalloffLine here) holds its slope and its offset (see
// FalloffLine); the smooth ease wants the falloff less one half, which the offset includes.
const char* const kLinearPiece = R"glsl(
    float falloff = clamp(distance * flatFalloffLine.x + flatFalloffLine.y, 0.0, 1.0);
    return flatEase.x + flatEase.y * falloff;
}
)glsl";

// The cosine ease 0.5 - 0.5 cos(pi r) is 0.5 + 0.5 sin(pi c) for c = r - 0.5 in -0.5..0.5, and that
// is an odd polynomial of the fifth degree in c within 0.01 of a level: far cheaper than a cosine
// where shaders run on the CPU. The constant term and the coefficients come times the colour's
// alpha (see EaseTerms).
const char* const kSmoothPiece = R"glsl(
    float centred = clamp(distance * flatFalloffLine.x + flatFalloffLine.y, -0.5, 0.5);
    float square = centred * centred;
    return flatEase.x + centred * (flatEase.y + square * (flatEase.z + square * flatEase.w));
}
)glsl";

const char* const kTail = R"glsl(
void main() {
    vec4 color = texture2D(tex, TexCoord0);
    gl_FragColor = vec4(mix(color.rgb, flatColor.rgb, vignetteWeight()), color.a);
}
)glsl";

// Towards black the mix is a scaling: three operations a pixel fewer, which shows where shaders run
// on the CPU. Its programs are the ones whose key is 1000 more.
const char* const kTowardsBlackTail = R"glsl(
void main() {
    vec4 color = texture2D(tex, TexCoord0);
    gl_FragColor = vec4(color.rgb * vignetteWeight(), color.a);
}
)glsl";

/// The coefficients of 0.5 sin(pi c) over -0.5..0.5 in c, c^3 and c^5, fitted for the smallest
/// largest error (under 3.4e-5).
constexpr std::array<float, 3> kHalfSine{1.5703198800F, -2.5684496217F, 1.1497612487F};

/// The uniform `ease`: the weight as a polynomial in the falloff, its constant term first. The
/// colour's weight is alpha times the falloff, or for the smooth ease alpha times the fitted sine
/// plus one half; the picture's weight, towards black, is one less that.
glm::vec4 EaseTerms(float alpha, bool smooth, bool towardsBlack) {
    const glm::vec4 colourWeight =
        smooth ? glm::vec4(alpha / 2, alpha * kHalfSine[0], alpha * kHalfSine[1], alpha * kHalfSine[2])
               : glm::vec4(0, alpha, 0, 0);
    return towardsBlack ? glm::vec4(1, 0, 0, 0) - colourWeight : colourWeight;
}

/// The uniform `falloffLine`: slope and offset of the falloff in the distance, less one half for
/// the smooth ease. Equal radii make a hard edge: a slope steep enough for any distance a frame
/// has, rather than a division by zero.
glm::vec2 FalloffLine(double innerRadius, double outerRadius, bool smooth) {
    constexpr double kHardEdge = 1e20;
    const double width = outerRadius - innerRadius;
    const double slope = width == 0 ? kHardEdge : 1 / width;
    return {slope, -innerRadius * slope - (smooth ? 0.5 : 0)};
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

/// How far across from the centre, in offset units, the shape's distance stays within `radius` for
/// every point no further than `down` from the centre vertically: there the falloff is 0 and the
/// picture unchanged. Negative where no such point exists. Each bound follows from its piece above.
double UnchangedHalfWidth(uint32_t piece, double radius, double down) {
    // A square's distance is at least the larger coordinate, lifted by at most this much: the
    // corner term (kCornerGain x kSoftness) squared, or kSoftness; the cushion's lift grows with
    // the coordinate and is handled on its own.
    const auto square = [down](double half) { return down <= half ? half : -1.0; };
    switch (static_cast<Shape>(piece)) {
        case Shape::RoundedSquare:
            return square(radius - 0.01);
        case Shape::CushionSquare:
            // higher + lower x higher x kSoftness <= m + 0.05 m^2 where m is the higher.
            return square((std::sqrt(1 + 0.2 * radius) - 1) / 0.1);
        case Shape::SoftSquare:
            return square(radius - 0.05);
        case Shape::BlendedSquare:
            return square(radius);
        case Shape::Circle:
            return down <= radius ? std::sqrt(radius * radius - down * down) : -1.0;
        case Shape::Sides:
            return radius;
    }
    return -1;
}

/// The frame's rows fall into bands of this many rows; in each, a run of pixels round the centre
/// may be left as it is. Runs start and end on multiples of kRunStep pixels.
constexpr int kBandRows = 192;
constexpr int kRunStep = 32;

/// Whole pixels [x0, x1) of a band's rows, counted from the left.
struct Run {
    int x0 = 0;
    int x1 = 0;

    bool operator==(const Run&) const = default;
};
using Runs = std::vector<Run>;

int BandCount(int height) {
    return (height + kBandRows - 1) / kBandRows;
}

/// The first row of band `band`, or the row count after the last band.
int BandRow(int band, int height) {
    return std::min(band * kBandRows, height);
}

/// The pixels of `count` whose centres (i + 0.5) / count lie within `reach` of `center`.
Run CentresWithin(double center, double reach, int count) {
    const double first = std::ceil((center - reach) * count - 0.5);
    const double last = std::floor((center + reach) * count - 0.5) + 1;
    if (!(first < last)) {
        return {};
    }
    const auto clamp = [count](double value) {
        return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(count)));
    };
    const int x0 = (clamp(first) + kRunStep - 1) / kRunStep * kRunStep;
    const int x1 = clamp(last) / kRunStep * kRunStep;
    return x0 < x1 ? Run{x0, x1} : Run{};
}

/// In each band, the pixels the vignette leaves as they are. All empty when the falloff may touch
/// every pixel (an outer radius below the inner one darkens the centre instead).
Runs UnchangedRuns(const Proc::SettingsEffectVignetteFilter& settings, uint32_t piece, double axisScaleY, int width,
                   int height) {
    Runs runs(BandCount(height));
    if (!(settings.outerRadius >= settings.innerRadius) || !(settings.innerRadius > 0) || !(axisScaleY > 0) ||
        !std::isfinite(settings.centerY)) {
        return runs;
    }
    for (int band = 0; band < BandCount(height); ++band) {
        // Every band holds at least one row.
        const int first = BandRow(band, height);
        const int last = BandRow(band + 1, height) - 1;
        const auto down = [&](int row) { return std::abs((row + 0.5) / height - settings.centerY) * axisScaleY; };
        const double across = UnchangedHalfWidth(piece, settings.innerRadius, std::max(down(first), down(last)));
        if (across > 0) {
            runs[band] = CentresWithin(settings.centerX, across, width);
        }
    }
    return runs;
}

/// The frame cut into the unchanged runs and the pixels on either side of them, band by band.
struct Cut {
    std::unique_ptr<Quad> unchanged;
    std::unique_ptr<Quad> rest;

    void Build(const Runs& runs, int width, int height) {
        const auto append = [width, height](int x0, int y0, int x1, int y1, PackedMesh& mesh, uint32_t& next) {
            const auto s0 = static_cast<float>(x0) / static_cast<float>(width);
            const auto s1 = static_cast<float>(x1) / static_cast<float>(width);
            const auto t0 = static_cast<float>(y0) / static_cast<float>(height);
            const auto t1 = static_cast<float>(y1) / static_cast<float>(height);
            AppendQuad(s0, t0, 2 * s0 - 1, 2 * t0 - 1, s1, t1, 2 * s1 - 1, 2 * t1 - 1, mesh.vertices, mesh.indices,
                       next);
        };
        PackedMesh inside;
        PackedMesh outside;
        uint32_t insideNext = 0;
        uint32_t outsideNext = 0;
        for (int band = 0; band < BandCount(height); ++band) {
            const int y0 = BandRow(band, height);
            const int y1 = BandRow(band + 1, height);
            // An empty run leaves the whole band to the vignette.
            const Run run = runs[band].x1 > runs[band].x0 ? runs[band] : Run{width, width};
            append(run.x0, y0, run.x1, y1, inside, insideNext);
            append(0, y0, run.x0, y1, outside, outsideNext);
            append(run.x1, y0, width, y1, outside, outsideNext);
        }
        unchanged = std::make_unique<Quad>(inside, GL_STATIC_DRAW);
        rest = std::make_unique<Quad>(outside, GL_STATIC_DRAW);
    }
};

std::string FragmentText(uint32_t piece, bool smooth, bool towardsBlack) {
    std::string text = kHead;
    text += ShapeText(piece);
    text += smooth ? kSmoothPiece : kLinearPiece;
    text += towardsBlack ? kTowardsBlackTail : kTail;
    return text;
}

bool TowardsBlack(const Proc::Color& color) {
    return color.r == 0 && color.g == 0 && color.b == 0;
}

}  // namespace

/// The sources of the program for the last choice of shape, aspect correction, falloff and colour
/// (black or not). The name tells them all apart, though the aspect correction is a uniform and
/// both of its programs have the same text.
class EffectVignetteFilter::CacheImpl final : public OglCache {
public:
    void Init(const Proc::SettingsEffectVignetteFilter& settings) {
        const uint32_t piece = ShapePiece(settings.shape);
        const bool smooth = settings.smoothFalloff == 1;
        const bool aspect = settings.correctAspect == 1;
        const bool towardsBlack = TowardsBlack(settings.color);
        const uint32_t key = 1000 * (towardsBlack ? 1 : 0) + 100 * piece + 10 * (aspect ? 1 : 0) + (smooth ? 1 : 0);
        if (key == sourceKey_) {
            return;
        }
        sourceKey_ = key;
        sources_ = std::make_unique<ShaderSources>(
            ShaderSources{"EffectVignetteFilter_" + std::to_string(key), std::string(kVertex),
                          [piece, smooth, towardsBlack] { return FragmentText(piece, smooth, towardsBlack); },
                          "EffectVignetteFilter"});
    }

    const ShaderSources& Sources() const { return *sources_; }

    /// The meshes for `runs` on a frame of `width` x `height`, rebuilt only when they change.
    const Cut& Meshes(const Runs& runs, int width, int height) {
        if (!(runs == cutRuns_ && width == cutWidth_ && height == cutHeight_ && cut_.rest)) {
            cut_.Build(runs, width, height);
            cutRuns_ = runs;
            cutWidth_ = width;
            cutHeight_ = height;
        }
        return cut_;
    }

private:
    uint32_t sourceKey_ = std::numeric_limits<uint32_t>::max();
    std::unique_ptr<ShaderSources> sources_;
    Cut cut_;
    Runs cutRuns_;
    int cutWidth_ = 0;
    int cutHeight_ = 0;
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

    const auto color = settings.color.ToColorF();
    const double axisScale = settings.correctAspect == 1 ? 1 / aspect : 1;
    const bool smooth = settings.smoothFalloff == 1;
    const bool towardsBlack = TowardsBlack(settings.color);
    Pass vignette(storage, vignetteCache.Sources());
    vignette.PerPixel("tex", rgba)
        .Uniform("center", glm::vec2(settings.centerX, settings.centerY))
        .Uniform("axisScale", glm::vec2(1, axisScale))
        .Uniform("vignetteColor", color)
        .Uniform("falloffLine", FalloffLine(settings.innerRadius, settings.outerRadius, smooth))
        .Uniform("ease", EaseTerms(color.a, smooth, towardsBlack));

    // Round the centre, where the falloff is 0, the pixels are copied: that costs far less than
    // working out that they stay as they are.
    const int width = dst->GetFirstTexture().Width();
    const int height = dst->GetFirstTexture().Height();
    const Runs unchanged = UnchangedRuns(settings, ShapePiece(settings.shape), axisScale, width, height);
    if (std::ranges::all_of(unchanged, [](const Run& run) { return run.x1 <= run.x0; })) {
        vignette.DrawInto(*dst);
    } else {
        const Cut& cut = vignetteCache.Meshes(unchanged, width, height);
        vignette.DrawInto(*dst, *cut.rest);
        rgba->Draw(*cut.unchanged, storage);
    }
    DrawOver(*dst, *rgba, std::clamp(1.0F - settings.intensity, 0.0F, 1.0F), storage);
}

}  // namespace Kelpin::Ogl
