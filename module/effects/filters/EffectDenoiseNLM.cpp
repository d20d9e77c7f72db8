#include <algorithm>
#include <cmath>

#include "effects/filters/FilterEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Non-local means: every neighbour in the search window counts by how alike the patch around it
// is to the patch around this pixel; the pixel itself counts 1.
const ShaderSourceKeeper program{"EffectDenoiseNLM", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform int searchRadius;
uniform int patchRadius;
uniform float h2;

vec2 texelSize;

vec3 Texel(ivec2 position) {
    return texture2D(tex, (vec2(position) + 0.5) / texelSize).rgb;
}

void main() {
    texelSize = vec2(textureSize(tex, 0));
    ivec2 position = ivec2(TexCoord0 * texelSize);
    vec3 sum = vec3(0.0);
    float total = 0.0;
    for (int dy = -searchRadius; dy <= searchRadius; ++dy) {
        for (int dx = -searchRadius; dx <= searchRadius; ++dx) {
            if (dx == 0 && dy == 0) {
                continue;
            }
            ivec2 offset = ivec2(dx, dy);
            float distance = 0.0;
            for (int py = -patchRadius; py <= patchRadius; ++py) {
                for (int px = -patchRadius; px <= patchRadius; ++px) {
                    ivec2 inPatch = position + ivec2(px, py);
                    vec3 difference = Texel(inPatch) - Texel(inPatch + offset);
                    distance += dot(difference, difference);
                }
            }
            float weight = exp(-distance / h2);
            sum += Texel(position + offset) * weight;
            total += weight;
        }
    }
    vec4 centre = texture2D(tex, TexCoord0);
    gl_FragColor = vec4((centre.rgb + sum) / (1.0 + total), centre.a);
}
)glsl",
                                 "EffectDenoiseNLM"};

// The software renderer stops a shader's loops after 65,535 rounds in all: 21 x 21 offsets of
// 9 x 9 pixel pairs stay below that.
constexpr int kLargestSearchRadius = 10;
constexpr int kLargestPatchRadius = 4;

/// Half of an odd size, an even size acting as the next odd one; never negative.
int HalfOf(int size, int largest) {
    return std::clamp((std::max(size, 0) | 1) / 2, 0, largest);
}

}  // namespace

EffectDenoiseNLM::EffectDenoiseNLM() = default;
EffectDenoiseNLM::~EffectDenoiseNLM() = default;

void EffectDenoiseNLM::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                  const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const float h2 = std::pow(settings.GetFilteringParameter(), 2.0F);
    // At strength 0 no neighbour is alike enough to count, and the pixel stays as it is.
    const int searchRadius = h2 > 0 ? HalfOf(settings.searchSize, kLargestSearchRadius) : 0;
    Pass(storage, program)
        .PerPixel("tex", src)
        .Uniform("searchRadius", searchRadius)
        .Uniform("patchRadius", HalfOf(settings.patchSize, kLargestPatchRadius))
        .Uniform("h2", h2)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
