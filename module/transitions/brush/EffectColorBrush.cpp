/*
 * Each frame, a sketch of the source, either mostly grey or drawn as edges, goes into a temporary
 * frame, and the waterbrush then paints the coloured source over it into the output. The source is
 * finally drawn over the result as far as the intensity falls short of 1. The waterbrush gets its
 * settings before each run, and its cache carries the stroke table between frames.
 */
#include <algorithm>

#include "framework/Pass.h"
#include "transitions/brush/BrushEffects.h"

namespace Kelpin::Ogl {
namespace {

// The grey sketch: the picture most of the way to its grey.
const ShaderSourceKeeper program{"EffectColorBrush", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float blend;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    gl_FragColor = mix(color, kelpin_RGBA2GRAYA_(color), blend);
}
)glsl",
                                 "EffectColorBrush"};

// With 0.75, a channel of 0.8 whose grey is 0.4 becomes 0.5.
constexpr float kGrayBlend = 0.75F;
// The edge sketch: dark edges on white, fully drawn, at the gradient's own scale.
constexpr double kEdgeBlend = 1.0;
constexpr double kEdgeSensibility = 1.0;

}  // namespace

OglCache* EffectColorBrush::CreateCache() {
    // The waterbrush casts the cache to its own type, so it must come from there.
    return waterbrush_.CreateCache();
}

void EffectColorBrush::Processing(FramePtr& dst, DataVideoPtr& src, double time, double progress,
                                  const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    DataVideoPtr sketch = DataVideoOGL::Create(dst->GetColorSpace(), dst->GetPixelFormat(), src->GetFrameInfo());
    sketch->FrameData()->Allocate();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    FramePtr sketchFrame = sketch->FrameData();
    if (settings.sketchType == Proc::SettingsEffectColorBrush::SketchType::Gray) {
        Pass(storage, program).PerPixel("tex", rgba).Uniform("blend", kGrayBlend).DrawInto(*sketchFrame);
    } else {
        Proc::SettingsEffectFindEdges edges;
        edges.SetParams(Proc::SettingsEffectFindEdges::Type::Lines, kEdgeBlend, kEdgeSensibility);
        edges_.SetSettings(edges);
        edges_.Processing(sketchFrame, src, time, progress, storage, nullptr);
    }

    Proc::SettingsTransitionWaterbrush strokes;
    strokes.SetAngle(settings.angle);
    strokes.SetRough(settings.rough);
    strokes.SetSize(settings.size);
    // The Effect type passes progress on unscaled and keeps the strokes inside the frame.
    strokes.SetType(Proc::SettingsTransitionWaterbrush::Type::Effect);
    waterbrush_.SetSettings(strokes);
    waterbrush_.Processing(dst, sketch, src, time, progress, storage, cache);

    // An intensity of 0.7 gives the source a weight of 0.3.
    DrawOver(*dst, *rgba, 1.0F - std::clamp(settings.intensity, 0.0F, 1.0F), storage);
}

}  // namespace Kelpin::Ogl
