/*
 * Runs the colour channels through up to four sampled curves, one for all three channels and one
 * each for red, green and blue. A generated program exists for each non-empty combination of
 * curves, and each curve's values sit in a one-row float texture. For every frame the cache's Init
 * checks the curves, refreshes changed textures and selects the program, which Processing then
 * draws with.
 */
#include <array>
#include <map>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "effects/color/TableEffects.h"
#include "framework/Errors.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// The index is the curve type, and the same index selects the mask bit and the component of
// widths, minDomains and maxDomains. Type 0 acts on all three channels.
constexpr std::array<const char*, 4> kSamplers{"rgb", "red", "green", "blue"};
constexpr int kCurveTypes = 4;
// Two to the power of four, one slot for each subset of the curve types.
constexpr std::size_t kMasks = 16;

/// The program for the curves whose bits are set in `mask`: bit t for curve type t.
std::string CurvesFragment(std::size_t mask) {
    std::string text = R"glsl(
varying vec2 TexCoord0;
uniform ivec4 widths;
uniform vec4 minDomains;
uniform vec4 maxDomains;
uniform sampler2D tex;
)glsl";
    for (std::size_t type = 0; type < kSamplers.size(); ++type) {
        if ((mask & (1U << type)) != 0) {
            text += fmt::format("uniform sampler2D {};\n", kSamplers[type]);
        }
    }
    // Blends the two samples around the colour by hand. With five values over 0 to 1 the step is
    // 0.25, so 0.6 gives position 2.4 and mixes samples 2 and 3 with weight 0.4. Colours outside
    // the domain take its end values, and a curve of one value yields that value for any colour.
    text += R"glsl(
float interpolate(sampler2D lut, int width, float color, vec2 domain) {
    int lastIndex = width - 1;
    if (lastIndex <= 0) {
        return texture2D(lut, vec2(1.0, 0.0)).r;
    }
    float step = (domain[1] - domain[0]) / float(lastIndex);
    float position = (clamp(color, domain[0], domain[1]) - domain[0]) / step;
    int lowerIndex = int(position);
    if (lowerIndex >= lastIndex) {
        return texture2D(lut, vec2(1.0, 0.0)).r;
    }
    float lower = texture2D(lut, vec2(float(lowerIndex) / float(lastIndex), 0.0)).r;
    float upper = texture2D(lut, vec2(float(lowerIndex + 1) / float(lastIndex), 0.0)).r;
    return mix(lower, upper, fract(position));
}

void main() {
    vec4 color = texture2D(tex, TexCoord0);
)glsl";
    constexpr std::array<const char*, 4> kChannels{"", "r", "g", "b"};
    // The single-channel curves run before the common one, which then reads their results. Mask 3,
    // for instance, sends red through its own curve and then through rgb, while green and blue
    // pass through rgb alone.
    for (std::size_t type = 1; type < kSamplers.size(); ++type) {
        if ((mask & (1U << type)) != 0) {
            text += fmt::format(
                "    color.{0} = interpolate({1}, widths[{2}], color.{0}, vec2(minDomains[{2}], maxDomains[{2}]));\n",
                kChannels[type], kSamplers[type], type);
        }
    }
    if ((mask & 1U) != 0) {
        for (std::size_t channel = 1; channel < kChannels.size(); ++channel) {
            text += fmt::format(
                "    color.{0} = interpolate(rgb, widths[0], color.{0}, vec2(minDomains[0], maxDomains[0]));\n",
                kChannels[channel]);
        }
    }
    text += "    gl_FragColor = color;\n}\n";
    return text;
}

/// The programs of the 15 combinations of curves, made when the module loads; mask 0 has none.
const std::array<std::unique_ptr<ShaderSourceKeeper>, kMasks>& Programs() {
    static const auto programs = [] {
        std::array<std::unique_ptr<ShaderSourceKeeper>, kMasks> keepers;
        for (std::size_t mask = 1; mask < kMasks; ++mask) {
            keepers[mask] = std::make_unique<ShaderSourceKeeper>(
                fmt::format("EffectColorCurves{}", mask), VShader::Id::FullFrame,
                [mask] { return CurvesFragment(mask); }, "EffectColorCurves");
        }
        return keepers;
    }();
    return programs;
}
// Exists for the call in its initialiser, which builds the programs during static initialisation
// instead of at the first frame.
[[maybe_unused]] const auto& registeredAtLoad = Programs();

/// One curve's values as a one-row texture; holds the points object so that its address names it.
struct TextureLUT1D {
    // Ownership matters here: while this entry lives, no other points object can take the same
    // address, so comparing pointers is enough to detect a new curve.
    std::shared_ptr<const Proc::Curve::CurvePoints> points;
    TexturePtr texture;
    int width = 0;

    // The argument has been moved from, so everything after reads the member. Members initialise
    // in declaration order, so points must stay declared before width.
    explicit TextureLUT1D(std::shared_ptr<const Proc::Curve::CurvePoints> curve)
        : points(std::move(curve)), width(static_cast<int>(points->values.size())) {
        texture = Texture::Create(width, 1, GL_R32F);
        texture->Upload(GL_RED, GL_FLOAT, points->values.data());
    }
};

struct EffectColorCurvesOglCache final : OglCache {
    std::map<int, std::shared_ptr<TextureLUT1D>> textures;
    glm::ivec4 widths{0};
    glm::vec4 minDomains{0};
    glm::vec4 maxDomains{0};
    const ShaderSourceKeeper* program = nullptr;

    void Init(const Proc::SettingsEffectColorCurves& settings) {
        widths = glm::ivec4(0);
        minDomains = glm::vec4(0);
        maxDomains = glm::vec4(0);
        std::size_t mask = 0;
        for (const auto& [curveType, points] : settings.GetCurves()) {
            const auto type = static_cast<int>(curveType);
            // Has to come before the type is used as a shift count and vector index and before the
            // points are dereferenced.
            if (const auto problem = Proc::CheckCurve(type, points.get()); !problem.empty()) {
                THROW_INVALID_ARGUMENT(problem);
            }
            mask |= 1U << static_cast<unsigned>(type);
            auto& entry = textures[type];
            // Compares identity, not contents: a texture is uploaded again only when the settings
            // bring a different points object.
            if (!entry || entry->points != points) {
                entry = std::make_shared<TextureLUT1D>(points);
            }
            widths[type] = entry->width;
            minDomains[type] = points->domain[0];
            maxDomains[type] = points->domain[1];
        }
        // Slot 0 of the program table is a null pointer, so settings without curves must stop
        // here.
        if (mask == 0) {
            THROW_INVALID_ARGUMENT("Color curves shader not found");
        }
        program = Programs()[mask].get();
    }
};

}  // namespace

OglCache* EffectColorCurves::CreateCache() {
    return new EffectColorCurvesOglCache;
}

void EffectColorCurves::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                   const ShaderStorage& storage, OglCache* cache) {
    auto& curves = GetCache<EffectColorCurvesOglCache>(cache);
    // Must precede the Pass, because the program pointer is null until Init has succeeded.
    curves.Init(CopySettings());
    Pass pass(storage, *curves.program);
    pass.PerPixel("tex", src)
        .Uniform("widths", curves.widths)
        .Uniform("minDomains", curves.minDomains)
        .Uniform("maxDomains", curves.maxDomains);
    int unit = 1;
    for (const auto& [type, entry] : curves.textures) {
        // The shader addresses sample i at i / (width - 1), which is not the texel centre. With
        // five values, sample 1 is read at 0.25 while its centre is at 0.3, so linear filtering
        // would mix in a quarter of sample 0.
        entry->texture->Tweak(Texture::Params::Nearest());
        pass.Uniform(kSamplers[static_cast<std::size_t>(type)], unit);
        entry->texture->Use(unit);
        ++unit;
    }
    pass.DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
