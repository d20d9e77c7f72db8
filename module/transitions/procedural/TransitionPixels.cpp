#include <string>

#include "framework/Pass.h"
#include "framework/RandomSeeds.h"
#include "transitions/procedural/ProceduralTransitions.h"

namespace Kelpin::Ogl {
namespace {

// The incoming picture is sampled at random offsets, up to 0.7 across and 0.1 down, that shrink
// to nothing at the end.
const ShaderSourceKeeper gatherProgram{"TransitionPixels_1", VShader::Id::FullFrame,
                                       [] {
                                           return std::string(kRandomChannelsGlsl) + R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform float time;
uniform float extAlpha;

const vec2 MAX_SHIFT = vec2(0.7, 0.1);

void main() {
    float r1 = RandomChannel(0, TexCoord0);
    float r2 = RandomChannel(1, TexCoord0);
    float r3 = RandomChannel(2, TexCoord0);
    vec2 shift = (vec2(r1, r2) - vec2(r2, r3)) * MAX_SHIFT * (1.0 - time);
    gl_FragColor = kelpin_mixRGBA_(texture2D(tex0, TexCoord0), texture2D(tex1, TexCoord0 + shift), extAlpha);
}
)glsl";
                                       },
                                       "TransitionPixels"};

// Two bands at the sides, receding from the centre, keep those pixels of the outgoing picture
// that pass a test of both colours; the edges of the bands are frayed by the random values.
const ShaderSourceKeeper scatterProgram{"TransitionPixels_2", VShader::Id::FullFrame,
                                        [] {
                                            return std::string(kRandomChannelsGlsl) + R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform float time;
uniform float extAlpha;

const float FRAY = 0.1;

void main() {
    float r1 = RandomChannel(0, TexCoord0);
    float r2 = RandomChannel(1, TexCoord0);
    float r3 = RandomChannel(2, TexCoord0);
    vec4 outgoing = texture2D(tex0, TexCoord0);
    vec4 incoming = texture2D(tex1, TexCoord0);
    bool leftBand = TexCoord0.x <= 0.5 * (1.0 - time) + r1 * r3 * FRAY;
    bool rightBand = TexCoord0.x >= 0.5 + 0.5 * time - r2 * r3 * FRAY;
    bool kept = fract(dot(sin(outgoing), cos(incoming))) < fract(dot(sin(outgoing), sin(incoming)));
    if (kept && (leftBand || rightBand)) {
        gl_FragColor = outgoing;
    } else {
        gl_FragColor = kelpin_mixRGBA_(outgoing, incoming, extAlpha);
    }
}
)glsl";
                                        },
                                        "TransitionPixels"};

constexpr int kSeedDraws = 16;

}  // namespace

TransitionPixels::TransitionPixels() {
    const float seed = DrawPatternSeed(kSeedDraws);
    seeds_ = glm::mat4(seed);
}

void TransitionPixels::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                  double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const bool gather = CopySettings().GetType() == Proc::SettingsTransitionPixels::Type::Gather;
    Pass pass(storage, gather ? gatherProgram : scatterProgram);
    pass.PerPixel("tex0", first);
    if (gather) {
        pass.Sampled("tex1", second);
    } else {
        pass.PerPixel("tex1", second);
    }
    pass.Uniform("time", progress).Uniform("extAlpha", progress * progress).Uniform("seeds", seeds_).DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
