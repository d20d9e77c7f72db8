/*
 * Lays a grid of small square lenses over the picture, each bending the view through its own
 * slope. Processing converts the source to RGBA, turns the settings into uniforms and draws a
 * single full-frame pass. No state passes from one frame to the next, and the time has no
 * influence on the result.
 */
#include <cmath>
#include <numbers>

#include "effects/looks/LookEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Each tile is a lens whose slope grows towards its rim; the view refracts through its normal.
// The rim itself would give log(0) / 0, so the tile is cut a hair inside it.
const ShaderSourceKeeper program{"EffectGlassMosaic", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float curve;
uniform vec2 repeats;
uniform mat2 rotate;
uniform vec2 doublestep;

const float kRefraction = 0.70921985815;
const float kRimMargin = 1.0e-4;

void main() {
    vec2 grid = ((TexCoord0 - 0.5) * rotate + 0.5) * repeats;
    vec2 inTile = fract(grid) - 0.5;
    vec2 rim = max(1.0 - abs(2.0 * inTile), kRimMargin);
    vec2 slope = curve * 2.0 * inTile * (log(rim) / rim);
    vec2 normalX = normalize(vec2(slope.x, 1.0));
    vec2 normalY = normalize(vec2(slope.y, 1.0));
    vec3 normal = normalize(vec3(normalX.x, normalY.x, -1.0));
    vec2 offset = refract(vec3(0.0, 0.0, 1.0), normal, kRefraction).xy;
    gl_FragColor = texture2D(tex, clamp(TexCoord0 + offset, doublestep, 1.0 - doublestep));
}
)glsl",
                                 "EffectGlassMosaic"};

// The curve setting is centred on 0.5 before this scale: 0.5 gives a flat tile that leaves the
// picture as it is, 1 gives a slope factor of 0.2, and values below 0.5 bend the other way.
constexpr double kCurveScale = 0.4;
// A tile setting of 0.5 gives 20 tiles along that axis.
constexpr double kTilesPerUnit = 40;

}  // namespace

void EffectGlassMosaic::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                   const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    const Conf::FrameInfo& info = rgba->GetFrameInfo();
    // A rotation of 1 is a quarter turn. Only the grid coordinates are turned, about the frame
    // centre; the refraction offset is applied to the unturned TexCoord0.
    const auto phi = static_cast<float>(settings.rotation * std::numbers::pi * 0.5);
    const float cosine = std::cos(phi);
    const float sine = std::sin(phi);
    Pass(storage, program)
        .Sampled("tex", rgba)
        .Uniform("curve", (settings.GetCurve() - 0.5) * kCurveScale)
        .Uniform("repeats", glm::vec2(settings.tilesAcross * kTilesPerUnit, settings.tilesDown * kTilesPerUnit))
        .Uniform("rotate", glm::mat2(glm::vec2(cosine, -sine), glm::vec2(sine, cosine)))
        .Uniform("doublestep", glm::vec2(2.0F / static_cast<float>(info.width), 2.0F / static_cast<float>(info.height)))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
