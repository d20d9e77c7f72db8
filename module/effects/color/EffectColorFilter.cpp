/*
 * Draws the picture through one filter picked by number, then lays the source back over it
 * according to the intensity. The filter id selects one of three kinds of shader: a tone-curve
 * look, a factor per channel, or a weighted grey. The cache holds the shader sources of the
 * current id and replaces them only when the id changes, while factors and intensity are read anew
 * for each frame.
 */
#include <fmt/format.h>

#include "effects/color/ColorFilterLooks.h"
#include "effects/color/FilterEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Ids 0 to 35 are looks, 36 to 135 scale the channels and 136 to 145 make grey. This bound has to
// match kLookCount, since every id below it is handed to LookDeclarations.
constexpr int32_t kFirstFactorFilter = 36;
constexpr int32_t kFirstGreyFilter = 136;
constexpr int32_t kLastFilter = 145;

constexpr const char* kHead = R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
)glsl";

// Channel values 0 to 1 fall into the eight segments; 1 itself stays in the last one.
constexpr const char* kLookBody = R"glsl(
float Bezier(float t, float points[25]) {
    float scaled = clamp(t * 8.0, 0.0, 7.9999);
    int segment = int(scaled);
    float u = fract(scaled);
    float rest = 1.0 - u;
    float p0 = points[3 * segment];
    float p1 = points[3 * segment + 1];
    float p2 = points[3 * segment + 2];
    float p3 = points[3 * segment + 3];
    return rest * rest * rest * p0 + 3.0 * u * rest * rest * p1 + 3.0 * u * u * rest * p2 + u * u * u * p3;
}

vec4 procced(vec4 color) {
    vec4 toned = vec4(Bezier(color.r, r), Bezier(color.g, g), Bezier(color.b, b), color.a);
    return toned * correlation;
}

void main() {
    gl_FragColor = procced(texture2D(tex, TexCoord0));
}
)glsl";

constexpr const char* kFactorBody = R"glsl(
uniform float rFactor;
uniform float gFactor;
uniform float bFactor;

void main() {
    vec4 origin = texture2D(tex, TexCoord0);
    gl_FragColor = vec4(origin.r * rFactor, origin.g * gFactor, origin.b * bFactor, origin.a);
}
)glsl";

constexpr const char* kGreyBody = R"glsl(
uniform float rFactor;
uniform float gFactor;
uniform float bFactor;
uniform float colorFactor;

void main() {
    vec4 origin = texture2D(tex, TexCoord0);
    float grey = origin.r * rFactor + origin.g * gFactor + origin.b * bFactor;
    gl_FragColor = vec4(vec3(grey * colorFactor), origin.a);
}
)glsl";

}  // namespace

// Folds two settings into one id. The factor number counts only when filterNumber equals
// kFactorFilters: 140 then gives 140, while 200 is out of range and gives 0. Any other number
// outside the accepted range also falls back to look 0.
int32_t ColorFilterId(const Proc::SettingsEffectColorFilter& settings) {
    const int32_t number = settings.filterNumber;
    if (number >= 1 && number < Proc::SettingsEffectColorFilter::kFactorFilters) {
        return number;
    }
    if (number == Proc::SettingsEffectColorFilter::kFactorFilters) {
        const int32_t factorNumber = settings.factorFilterNumber;
        return factorNumber >= kFirstFactorFilter && factorNumber <= kLastFilter ? factorNumber : 0;
    }
    return 0;
}

std::string ColorFilterFragment(int32_t id) {
    if (id < kFirstFactorFilter) {
        // The declarations go in the middle because the body refers to r, g, b and correlation,
        // which must be declared by then.
        return std::string(kHead) + LookDeclarations(id) + kLookBody;
    }
    return std::string(kHead) + (id < kFirstGreyFilter ? kFactorBody : kGreyBody);
}

// Only the id shapes the shader text; the factors are uniforms, so changing them does not call for
// new sources.
void EffectColorFilter::CacheImpl::Init(const Proc::SettingsEffectColorFilter& settings) {
    const int32_t wanted = ColorFilterId(settings);
    if (wanted == id) {
        return;
    }
    id = wanted;
    // The generator captures the id by value, so a later change of the cached id cannot alter the
    // text it produces.
    sources = std::make_unique<ShaderSources>(
        ShaderSources{fmt::format("EffectColorFilter_{}", wanted), VShader::Id::FullFrame,
                      [wanted] { return ColorFilterFragment(wanted); }, "EffectColorFilter"});
}

OglCache* EffectColorFilter::CreateCache() {
    return new CacheImpl;
}

void EffectColorFilter::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                   const ShaderStorage& storage, OglCache* cache) {
    // Kept for the whole call, as it is both the filter's input and the picture blended back at
    // the end.
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    auto& filter = GetCache<CacheImpl>(cache);
    const auto settings = CopySettings();
    filter.Init(settings);
    Pass pass(storage, *filter.sources);
    pass.PerPixel("tex", rgba);
    // Each kind of program declares only its own uniforms: looks have no factors, and colorFactor
    // exists in the grey ones alone.
    if (filter.id >= kFirstFactorFilter) {
        pass.Uniform("rFactor", settings.rFactor)
            .Uniform("gFactor", settings.gFactor)
            .Uniform("bFactor", settings.bFactor);
    }
    if (filter.id >= kFirstGreyFilter) {
        pass.Uniform("colorFactor", settings.colorFactor);
    }
    pass.DrawInto(*dst);
    // Must follow the filter's draw, since it blends onto that result. Intensity 1 gives the
    // source no weight, while 0.25 gives it 0.75.
    DrawOver(*dst, *rgba, 1.0F - settings.intensity, storage);
}

}  // namespace Kelpin::Ogl
