/*
 * Replaces each colour channel by its smallest or largest value in a square around the pixel, so
 * that bright areas shrink or grow. Processing runs one program twice with the same radius, across
 * into an intermediate frame and then down from it into the target. The minimum of row minimums is
 * the minimum of the square, and likewise for the maximum: a radius of 10 costs 42 reads a pixel
 * instead of 441.
 */
#include <algorithm>
#include <cmath>

#include "effects/filters/FilterEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// One direction of the square; the second pass takes the other. Alpha is the centre's.
constexpr const char* kMorphologyShader = R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform int radius;
uniform vec2 local_step;

void main() {
    vec4 result = texture2D(tex, TexCoord0);
    float alpha = result.a;
    for (int i = 1; i <= radius; ++i) {
        vec2 offset = local_step * float(i);
        result = EXTREMUM(result, texture2D(tex, TexCoord0 + offset));
        result = EXTREMUM(result, texture2D(tex, TexCoord0 - offset));
    }
    gl_FragColor = vec4(result.rgb, alpha);
}
)glsl";

// The search resumes where the name was inserted, so the name must not contain the placeholder
// itself, or the loop would never end.
std::string MorphologyShader(const char* extremum) {
    std::string source = kMorphologyShader;
    const std::string placeholder = "EXTREMUM";
    for (auto at = source.find(placeholder); at != std::string::npos; at = source.find(placeholder, at)) {
        source.replace(at, placeholder.size(), extremum);
    }
    return source;
}

const ShaderSourceKeeper erosion{"EffectErosion", VShader::Id::FullFrame, [] { return MorphologyShader("min"); },
                                 "EffectErosion"};
const ShaderSourceKeeper dilation{"EffectDilation", VShader::Id::FullFrame, [] { return MorphologyShader("max"); },
                                  "EffectErosion"};

/// Half the side of the square in pixels. Beyond the longer side the edge texels repeat, so a
/// larger radius changes nothing and would only cost time.
int MorphologyRadius(int width, int height, double extent) {
    const double longer = std::max(width, height);
    // The extent is a percentage of the longer side: 0.5 on a 1920 x 1080 frame gives 9.6, cut
    // down to 9 pixels.
    const double radius = longer * extent * 0.01;
    // Written as a negation so that a NaN extent gives 0 too; at radius 0 the shader's loop never
    // runs and the pixel keeps its colour.
    if (!(radius >= 1)) {
        return 0;
    }
    // The limit is applied before the cast, since converting a double too large for an int is
    // undefined.
    return static_cast<int>(std::min(radius, longer));
}

}  // namespace

void EffectErosion::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                               const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    const Conf::FrameInfo& info = rgba->GetFrameInfo();
    const ShaderSourceKeeper& program = settings.operation == Proc::ErosionOperation::Dilation ? dilation : erosion;
    const int radius = MorphologyRadius(info.width, info.height, settings.extent);
    const FramePtr horizontal = Frame::CreateIntermediate(dst->GetColorSpace(), dst->GetPixelFormat(), info);

    Pass(storage, program)
        .PerPixel("tex", rgba)
        .Uniform("radius", radius)
        .Uniform("local_step", glm::vec2(1.0F / static_cast<float>(info.width), 0.0F))
        .DrawInto(*horizontal);
    // Must follow the pass across, whose row results it combines; its step is one texel of the
    // height.
    Pass(storage, program)
        .PerPixel("tex", horizontal)
        .Uniform("radius", radius)
        .Uniform("local_step", glm::vec2(0.0F, 1.0F / static_cast<float>(info.height)))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
