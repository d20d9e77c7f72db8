/*
 * Moves the view along one axis over a row of picture copies, from the outgoing picture to the
 * incoming one, with a blur that peaks midway. Processing derives the shift and the blur length
 * from the progress and sets mirrored wrapping; the shader picks the picture for each tap by its
 * shifted coordinate.
 */
#include <cmath>

#include <glm/glm.hpp>

#include "framework/Pass.h"
#include "transitions/smear/SmearTransitions.h"

namespace Kelpin::Ogl {
namespace {

// The view slides across mirrored copies of the outgoing picture; beyond the second copy it
// skips one more, so that the incoming picture lands upright. Each point is blurred along the
// motion by ten stratified taps.
const ShaderSourceKeeper program{"TransitionWhoosh", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform vec2 shift;
uniform float radius;

const int SAMPLES = 10;

vec4 moving(vec2 c) {
    if (c.x > -1.0 && c.x < 2.0 && c.y > -1.0 && c.y < 2.0) {
        return texture2D(tex0, c);
    }
    if (shift.x != 0.0) {
        c.x += 1.0;
    }
    if (shift.y != 0.0) {
        c.y += 1.0;
    }
    return texture2D(tex1, c);
}

void main() {
    vec2 c = TexCoord0 + shift;
    float r = kelpin_rand_(mat2(1.0), vec2(1.0), c);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < SAMPLES; ++i) {
        float ray = (r + float(i)) / float(SAMPLES) * radius;
        sum += moving(c + ray * sign(shift));
    }
    gl_FragColor = sum / float(SAMPLES);
}
)glsl",
                                 "TransitionWhoosh"};

// Tied to the shader's skip: at the end FromRight reads u from 3 to 4, which the skip turns into 4
// to 5, and mirrored repeat shows a picture upright from an even whole number to the next.
constexpr double kFramesTravelled = 3;

// At least one component is 0, and the shader tests for that to skip along the moving axis alone.
// An unknown direction gives neither shift nor blur, so the outgoing picture stays throughout.
glm::dvec2 DirectionOf(Proc::SettingsTransitionWhoosh::Direction direction) {
    using Direction = Proc::SettingsTransitionWhoosh::Direction;
    switch (direction) {
        case Direction::FromLeft:
            return {-1, 0};
        case Direction::FromRight:
            return {1, 0};
        case Direction::FromTop:
            return {0, -1};
        case Direction::FromBottom:
            return {0, 1};
    }
    return {0, 0};
}

}  // namespace

void TransitionWhoosh::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                  double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const glm::dvec2 direction = DirectionOf(settings.GetDirection());
    const double maxBlur = settings.GetMaxMotionBlurScale();
    const glm::vec2 shift(kFramesTravelled * progress * direction.x, kFramesTravelled * progress * direction.y);
    // Rises and falls linearly: with maxBlur 0.4 it is 0 at both ends, 0.2 at progress 0.5 and 0.1
    // at 0.75, so the transition starts and ends sharp.
    const double radius = maxBlur * 0.5 - std::abs(2 * progress - 1) * maxBlur * 0.5;
    // The shifted coordinates leave the range 0 to 1, where clamping would stretch the edge pixels
    // instead of showing copies.
    const Texture::Params mirrored{GL_LINEAR, GL_LINEAR, GL_MIRRORED_REPEAT, GL_MIRRORED_REPEAT};
    const FramePtr outgoing = first->FrameData()->ConvertToRGBA(storage);
    const FramePtr incoming = second->FrameData()->ConvertToRGBA(storage);
    outgoing->GetFirstTexture().Tweak(mirrored);
    incoming->GetFirstTexture().Tweak(mirrored);
    Pass(storage, program)
        .Sampled("tex0", outgoing)
        .Sampled("tex1", incoming)
        .Uniform("shift", shift)
        .Uniform("radius", radius)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
