#include <algorithm>
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "effects/color/GimpEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Range 0 applies to every pixel; ranges 1 to 6 are the sectors of red, yellow, green, cyan, blue
// and magenta, whose borders lie half-way between their centres. Within an overlap of a border a
// pixel blends the sectors on both sides. The master range is folded into each sector's maps once
// a frame, and a pixel outside any overlap blends its sector with weight 0.
const ShaderSourceKeeper program{"EffectGIMPHueSaturation", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
// Per sector from red at the start of the circle to red at its end and once more (so that the
// next sector of the last one exists): the hue turn, the saturation factor, and the lightness
// map's scale and lift, the master range's included.
uniform vec4 sectorMaps[8];
uniform float overlap;
// 1 / (2 overlap), or 0 without overlap.
uniform float overlapSpan;
uniform float intensity;

const float kSectors = 6.0;
const float kLastSector = 6.0;

vec3 mapHsl(vec3 hsl, vec4 maps) {
    return vec3(hsl.x + maps.x, clamp(hsl.y * maps.y, 0.0, 1.0), hsl.z * maps.z + maps.w);
}

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    vec3 hsl = kelpin_RGB2HSL_(color.rgb);
    float sector = hsl.x * kSectors;

    // The first sector whose far border, widened by the overlap, lies beyond this hue.
    float primary = clamp(floor(sector - 0.5 - overlap) + 1.0, 0.0, kLastSector);
    float secondaryWeight = max((sector - primary - 0.5 + overlap) * overlapSpan, 0.0);
    int index = int(primary);
    vec4 primaryMaps = sectorMaps[index];
    vec4 secondaryMaps = sectorMaps[index + 1];

    vec3 mapped = mapHsl(hsl, primaryMaps) * (1.0 - secondaryWeight) + mapHsl(hsl, secondaryMaps) * secondaryWeight;
    if (mapped.x < 0.0) {
        mapped.x += 1.0;
    } else if (mapped.x > 1.0) {
        mapped.x -= 1.0;
    }
    // Input and result share their alpha, so the mix by intensity is a plain one.
    gl_FragColor = vec4(mix(color.rgb, kelpin_HSL2RGB_(mapped), intensity), color.a);
}
)glsl",
                                 "EffectGIMPHueSaturation"};

constexpr float kHalfTurnDegrees = 180;
constexpr float kPercent = 100;
constexpr std::size_t kSectorCount = 6;
constexpr std::size_t kSectorMapCount = 8;

// The maps of every sector with the master range's share: a hue turn of half the summed turns, a
// saturation factor of 1 plus both amounts, and the lightness as scale and lift, L (1 + n) for a
// darkening mean amount n and L (1 - n) + n for a lightening one.
std::vector<glm::vec4> SectorMaps(const Proc::SettingsEffectGIMPHueSaturation& settings) {
    using HueRange = Proc::SettingsEffectGIMPHueSaturation::HueRange;
    constexpr HueRange master = HueRange::Master;
    std::vector<glm::vec4> maps;
    maps.reserve(kSectorMapCount);
    for (std::size_t k = 0; k < kSectorMapCount; ++k) {
        const auto range = static_cast<HueRange>(k % kSectorCount + static_cast<std::size_t>(HueRange::Red));
        const float turn =
            (settings.GetHue(master) / kHalfTurnDegrees + settings.GetHue(range) / kHalfTurnDegrees) * 0.5F;
        const float factor =
            settings.GetSaturation(master) / kPercent + settings.GetSaturation(range) / kPercent + 1.0F;
        const float amount =
            (settings.GetLightness(master) / kPercent + settings.GetLightness(range) / kPercent) * 0.5F;
        const bool darkens = amount < 0;
        maps.emplace_back(turn, factor, darkens ? amount + 1.0F : 1.0F - amount, darkens ? 0.0F : amount);
    }
    return maps;
}

}  // namespace

void EffectGIMPHueSaturation::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                         const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const float overlap = settings.GetOverlap() / kPercent * 0.5F;
    Pass(storage, program)
        .PerPixel("tex", src)
        .Uniform("sectorMaps", SectorMaps(settings))
        .Uniform("overlap", overlap)
        .Uniform("overlapSpan", overlap > 0 ? 1.0F / (2.0F * overlap) : 0.0F)
        .Uniform("intensity", std::clamp(settings.GetIntensity(), 0.0F, 1.0F))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
