#include "effects/geometry/GeometryEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Red moves sideways and green up and down, both centred on mid-grey; blue scales both. A point
// moved off the picture keeps its own pixel.
const ShaderSourceKeeper program{"DisplacementMap", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D frameTex;
uniform sampler2D displacementMapTex;
uniform float centerVal;
uniform float lowerBoundMaxValue;
uniform float upperBoundMinValue;
uniform float lowerBoundElementCount;
uniform float upperBoundElementCount;
uniform float baseXShift;
uniform float baseYShift;

float shift(float base, float value) {
    if (value < centerVal) {
        return -base * abs(lowerBoundMaxValue - value) / lowerBoundElementCount;
    }
    return base * abs(upperBoundMinValue - value) / upperBoundElementCount;
}

void main() {
    vec4 map = texture2D(displacementMapTex, TexCoord0);
    vec2 moved = TexCoord0 + vec2(shift(baseXShift * map.b, map.r), shift(baseYShift * map.b, map.g));
    bool inside = all(greaterThanEqual(moved, vec2(0.0))) && all(lessThanEqual(moved, vec2(1.0)));
    gl_FragColor = texture2D(frameTex, inside ? moved : TexCoord0);
}
)glsl",
                                 "EffectDisplacementMap"};

// The map is read as 8-bit RGBA.
constexpr int kMapBits = 8;

}  // namespace

void EffectDisplacementMap::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                       double /*progress*/, const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    constexpr float levels = 1 << kMapBits;
    constexpr float maxValue = levels - 1;
    constexpr float half = levels / 2;
    const auto intensity = static_cast<float>(settings.GetIntensity());
    Pass(storage, program)
        .Sampled("frameTex", first)
        .PerPixel("displacementMapTex", second)
        .Uniform("centerVal", half / maxValue)
        .Uniform("lowerBoundMaxValue", (half - 1) / maxValue)
        .Uniform("upperBoundMinValue", half / maxValue)
        .Uniform("lowerBoundElementCount", (half - 1) / maxValue)
        .Uniform("upperBoundElementCount", (maxValue - half) / maxValue)
        .Uniform("baseXShift", settings.GetXShift() * intensity)
        .Uniform("baseYShift", settings.GetYShift() * intensity)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
