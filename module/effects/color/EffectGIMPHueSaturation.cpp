#include <vector>

#include "effects/color/GimpEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Range 0 applies to every pixel; ranges 1 to 6 are the sectors of red, yellow, green, cyan, blue
// and magenta, whose borders lie half-way between their centres. Within an overlap of a border a
// pixel blends the sectors on both sides.
const ShaderSourceKeeper program{"EffectGIMPHueSaturation", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float hue[7];
uniform float saturation[7];
uniform float lightness[7];
uniform float overlap;
uniform float intensity;

const int HUE_RANGE_MASTER = 0;
const int kSectors = 6;

float mapSaturation(float value, int range) {
    return clamp(value * (saturation[HUE_RANGE_MASTER] + saturation[range] + 1.0), 0.0, 1.0);
}

float mapLightness(float value, int range) {
    float amount = (lightness[HUE_RANGE_MASTER] + lightness[range]) * 0.5;
    if (amount < 0.0) {
        return value * (amount + 1.0);
    }
    return value + amount * (1.0 - value);
}

float mapHue(float value, float offset) {
    float turned = value + (hue[HUE_RANGE_MASTER] + offset) * 0.5;
    if (turned < 0.0) {
        turned += 1.0;
    } else if (turned > 1.0) {
        turned -= 1.0;
    }
    return turned;
}

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    vec3 hsl = kelpin_RGB2HSL_(color.rgb);
    float sector = hsl.x * float(kSectors);

    int primary = 0;
    int secondary = -1;
    float secondaryWeight = 0.0;
    for (int k = 0; k <= kSectors; ++k) {
        float border = float(k) + 0.5;
        if (sector < border + overlap) {
            primary = k;
            if (overlap > 0.0 && sector > border - overlap) {
                secondary = k + 1;
                secondaryWeight = (sector - border + overlap) / (2.0 * overlap);
            }
            break;
        }
    }
    if (primary >= kSectors) {
        primary = 0;
        secondary = -1;
    }
    if (secondary >= kSectors) {
        secondary = 0;
    }
    primary += 1;

    vec3 mapped;
    if (secondary < 0) {
        mapped = vec3(mapHue(hsl.x, hue[primary]), mapSaturation(hsl.y, primary), mapLightness(hsl.z, primary));
    } else {
        secondary += 1;
        float primaryWeight = 1.0 - secondaryWeight;
        float offset = hue[primary] * primaryWeight + hue[secondary] * secondaryWeight;
        mapped.x = mapHue(hsl.x, offset);
        mapped.y = mapSaturation(hsl.y, primary) * primaryWeight + mapSaturation(hsl.y, secondary) * secondaryWeight;
        mapped.z = mapLightness(hsl.z, primary) * primaryWeight + mapLightness(hsl.z, secondary) * secondaryWeight;
    }
    gl_FragColor = kelpin_mixRGBA_(color, vec4(kelpin_HSL2RGB_(mapped), color.a), intensity);
}
)glsl",
                                 "EffectGIMPHueSaturation"};

constexpr float kHalfTurnDegrees = 180;
constexpr float kPercent = 100;

std::vector<float> Scaled(const std::array<float, 7>& values, float divisor) {
    std::vector<float> scaled;
    scaled.reserve(values.size());
    for (const float value : values) {
        scaled.push_back(value / divisor);
    }
    return scaled;
}

}  // namespace

void EffectGIMPHueSaturation::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                         const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    Pass(storage, program)
        .PerPixel("tex", src)
        .Uniform("hue", Scaled(settings.hue, kHalfTurnDegrees))
        .Uniform("saturation", Scaled(settings.saturation, kPercent))
        .Uniform("lightness", Scaled(settings.lightness, kPercent))
        .Uniform("overlap", settings.GetOverlap() / kPercent * 0.5F)
        .Uniform("intensity", settings.GetIntensity())
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
