/*
 * Splits the frame into tiles and fades each from the outgoing to the incoming picture at its own
 * moment, in one shader pass. The constructor draws the seed and Processing hands the same seed to
 * the shader every time, so a tile keeps its moment from frame to frame. The settings give the
 * tile size and the length of the fade.
 */
#include <algorithm>

#include "framework/DisplayAspect.h"
#include "framework/Pass.h"
#include "framework/Random.h"
#include "transitions/procedural/ProceduralTransitions.h"

namespace Kelpin::Ogl {
namespace {

// Every tile starts at its own moment in [0, 1] of a clock that runs to 1 + local_smooth, so
// that the last tile to start has finished fading at the end.
const ShaderSourceKeeper program{"TransitionMatrix", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex_top;
uniform sampler2D tex_bot;
uniform float time;
uniform float local_smooth;
uniform mat3 seeds;
uniform vec2 amount;

void main() {
    vec2 tile = floor(TexCoord0 * amount) / amount;
    float start = kelpin_rand_(mat2(seeds), vec2(seeds[2]), tile);
    float s = (time * (1.0 + local_smooth) - start) / local_smooth;
    vec4 outgoing = texture2D(tex_top, TexCoord0);
    vec4 incoming = texture2D(tex_bot, TexCoord0);
    if (s <= 0.0) {
        gl_FragColor = outgoing;
    } else if (s >= 1.0) {
        gl_FragColor = incoming;
    } else {
        gl_FragColor = kelpin_mixRGBA_(outgoing, incoming, s);
    }
}
)glsl",
                                 "TransitionMatrix"};

constexpr int kSeedDraws = 9;
constexpr uint32_t kRowsPerLevel = 5;
constexpr float kSmoothnessSteps = 5.0F;

}  // namespace

float DrawPatternSeed(int draws) {
    double last = 0;
    for (int i = 0; i < draws; ++i) {
        last = RandomUnit();
    }
    return static_cast<float>(last + 10);
}

TransitionMatrix::TransitionMatrix() {
    const float seed = DrawPatternSeed(kSeedDraws);
    // A single number fills the diagonal and leaves the rest 0, so the shader finds the seed in
    // mat2(seeds) and two zeros in vec2(seeds[2]).
    seeds_ = glm::mat3(seed);
}

void TransitionMatrix::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                  double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    // The aspect scales the number of columns to keep tiles square on display. At 16:9, 15 rows
    // make 26.67 columns, so the frame edge cuts the last one.
    const float aspect = DisplayAspect(dst->GetFrameInfo());
    // A level of 0 would leave no tile at all.
    const auto rows = static_cast<float>(kRowsPerLevel * std::max(settings.matrixSizeLevel, 1U));
    // Adding 1 keeps this above 0, as the shader divides by it. Level 0 gives 0.2: at progress 0.5
    // the clock shows 0.6, and a tile with start 0.5 is half faded.
    const float localSmooth = (static_cast<float>(settings.matrixSmoothnessLevel) + 1) / kSmoothnessSteps;
    Pass(storage, program)
        .PerPixel("tex_top", first)
        .PerPixel("tex_bot", second)
        .Uniform("time", static_cast<float>(progress))
        .Uniform("local_smooth", localSmooth)
        .Uniform("seeds", seeds_)
        .Uniform("amount", glm::vec2(rows * aspect, rows))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
