/*
 * Bends the first picture by the colours of the second: each output pixel reads the first at a
 * position offset by the map's value there. Processing works out the centre and the scales for
 * 8-bit levels once, and the shader applies them per pixel. The offset says where to read from, so
 * content appears to move the opposite way.
 */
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
// centerVal - lowerBoundMaxValue: below the centre the shift counts from the level under it
uniform float lowerBoundOffset;
// -1 / lowerBoundElementCount and 1 / upperBoundElementCount
uniform float lowerBoundScale;
uniform float upperBoundScale;
// (baseXShift, baseYShift)
uniform vec2 baseShift;

// At and above the centre (which is also the upper bound's least value) the distance from it is
// the value less the centre.
vec2 shift(vec2 base, vec2 value) {
    vec2 fromCenter = value - centerVal;
    vec2 below = abs(fromCenter + lowerBoundOffset) * lowerBoundScale;
    vec2 above = fromCenter * upperBoundScale;
    return base * mix(above, below, lessThan(fromCenter, vec2(0.0)));
}

void main() {
    vec4 map = texture2D(displacementMapTex, TexCoord0);
    vec2 moved = TexCoord0 + shift(baseShift * map.b, map.rg);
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
    // Level 128 is the centre; 0 to 127 form the lower range and 128 to 255 the upper.
    constexpr float half = levels / 2;
    const auto intensity = static_cast<float>(settings.GetIntensity());
    const float lowerBoundMaxValue = (half - 1) / maxValue;
    const float lowerBoundElementCount = (half - 1) / maxValue;
    const float upperBoundElementCount = (maxValue - half) / maxValue;
    Pass(storage, program)
        .Sampled("frameTex", first)
        .PerPixel("displacementMapTex", second)
        .Uniform("centerVal", half / maxValue)
        .Uniform("lowerBoundOffset", half / maxValue - lowerBoundMaxValue)
        .Uniform("lowerBoundScale", -1 / lowerBoundElementCount)
        .Uniform("upperBoundScale", 1 / upperBoundElementCount)
        .Uniform("baseShift", glm::vec2(settings.GetXShift() * intensity, settings.GetYShift() * intensity))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
