/*
 * Darkens and brightens the picture in smooth horizontal bands that follow a cosine down the
 * frame, then mixes the input back by what intensity leaves. Processing limits the number of bands
 * by the frame's height and tells the shader which values the output can store.
 */
#include <algorithm>
#include <limits>
#include <numbers>

#include "effects/looks/LookEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSourceKeeper program{"EffectStripes", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float scale;
uniform float deep;
// The share of the input mixed back, 1 - intensity.
uniform float input_share;
// What the frame can hold: the banded colour is kept within them before the input is mixed back.
uniform vec2 stored_range;

void main() {
    vec4 source = texture2D(tex, TexCoord0);
    float band = cos(TexCoord0.y * scale) + deep;
    vec3 banded = clamp(band * source.rgb, stored_range.x, stored_range.y);
    gl_FragColor = vec4(mix(banded, source.rgb, input_share), source.a);
}
)glsl",
                                 "EffectStripes"};

// Bands thinner than this many pixels would alias into moire.
constexpr int kMinBandHeight = 6;

/// The values a frame of `format` stores: 0 to 1 in 8 bits, anything a float holds in half floats.
glm::vec2 StoredRange(PixFmt format) {
    // Without this limit, a banded 1.6 mixed half and half with a source of 0.8 would give 1.2 in
    // 8 bits instead of 0.9.
    if (format == PixFmt::RGBAHalf) {
        constexpr float kLargest = std::numeric_limits<float>::max();
        return {-kLargest, kLargest};
    }
    return {0.0F, 1.0F};
}

}  // namespace

void EffectStripes::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                               const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    // A frame 1080 high holds at most 180 bands. Under 6 rows the count is 0, the cosine stays at
    // 1 and the picture is scaled evenly.
    const int bands = std::min(settings.stripeCount, rgba->GetFrameInfo().height / kMinBandHeight);
    // Depth moves the cosine up or down: at 0.5 the factor runs from -1 to 1, at 1 from 0 to 2.
    Pass(storage, program)
        .PerPixel("tex", rgba)
        .Uniform("scale", 2.0 * bands * std::numbers::pi)
        .Uniform("deep", 2.0 * settings.depth - 1.0)
        .Uniform("input_share", std::clamp(1.0F - settings.intensity, 0.0F, 1.0F))
        .Uniform("stored_range", StoredRange(dst->GetPixelFormat()))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
