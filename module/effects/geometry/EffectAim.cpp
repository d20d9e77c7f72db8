/*
 * Marks a tracked object on the frame by drawing a green outline or an orange cross-hair over the
 * picture. Processing turns the frame's time into microseconds, looks up the tracking entry that
 * covers it and hands that entry's rectangle to one of the two programs. Without such an entry the
 * picture is copied through unmarked.
 */
#include <cmath>

#include "effects/geometry/GeometryEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// A green frame 2 thickness wide centred on the box's outline.
const ShaderSourceKeeper box{"EffectAimBox", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform vec2 bboxCoord;
uniform vec2 bboxSize;
uniform float thickness;

const vec4 green = vec4(0.0, 1.0, 0.0, 1.0);

void main() {
    vec2 outerLow = bboxCoord - thickness;
    vec2 outerHigh = bboxCoord + bboxSize + thickness;
    vec2 innerLow = bboxCoord + thickness;
    vec2 innerHigh = bboxCoord + bboxSize - thickness;
    bool inOuter = all(greaterThan(TexCoord0, outerLow)) && all(lessThan(TexCoord0, outerHigh));
    bool inInner = all(greaterThan(TexCoord0, innerLow)) && all(lessThan(TexCoord0, innerHigh));
    gl_FragColor = inOuter && !inInner ? green : texture2D(tex, TexCoord0);
}
)glsl",
                             "EffectAim"};

// An orange cross-hair with a ring at the box's centre; lengths in shares of each side.
const ShaderSourceKeeper cross{"EffectAimCross", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform vec2 bboxCoord;
uniform vec2 bboxSize;
uniform float thickness;
uniform float crossLen;
uniform float radius;

const vec4 orange = vec4(1.0, 0.5, 0.0, 1.0);

void main() {
    vec2 centre = bboxCoord + bboxSize / 2.0;
    vec2 away = abs(centre - TexCoord0);
    bool upright = away.x < thickness && away.y < crossLen;
    bool sideways = away.x < crossLen && away.y < thickness;
    bool ring = abs(distance(centre, TexCoord0) - radius) < thickness;
    gl_FragColor = upright || sideways || ring ? orange : texture2D(tex, TexCoord0);
}
)glsl",
                               "EffectAim"};

// Frame times come in seconds and are compared in microseconds: 2.5 becomes 2500000.
constexpr double kMicroseconds = 1e6;

}  // namespace

void EffectAim::Processing(FramePtr& dst, DataVideoPtr& src, double time, double /*progress*/,
                           const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    // Rounded: the time came from whole microseconds, and truncating its quotient can land one
    // short of a box's start.
    const auto now = static_cast<int64_t>(std::llround(time * kMicroseconds));
    // Points into the tracking result without copying the entry, so that result has to stay alive
    // and unchanged until the uniforms are set.
    const Proc::SettingsAnalyzerVideoTrackObjectBase::TrackingInfo* found = nullptr;
    if (const auto& stream = settings.GetBBoxStream()) {
        for (const auto& entry : stream->GetResult()) {
            // The end is exclusive: start 1000 with duration 500 covers 1000 to 1499, and an entry
            // starting at 1500 takes over without overlap. A zero duration matches nothing, and
            // where entries overlap the first in the list wins.
            if (entry.start <= now && now < entry.start + entry.duration) {
                found = &entry;
                break;
            }
        }
    }
    // Reached both when there is no tracking stream and when the time falls in a gap between
    // entries.
    if (found == nullptr) {
        Pass(storage, BuiltinProgram::Copy).PerPixel("tex", src).DrawInto(*dst);
        return;
    }
    // Any type other than Box gets the cross-hair.
    const bool isBox = settings.GetType() == Proc::SettingsEffectAim::Type::Box;
    Pass(storage, isBox ? box : cross)
        .PerPixel("tex", src)
        .Uniform("bboxCoord", glm::vec2(found->x, found->y))
        .Uniform("bboxSize", glm::vec2(found->width, found->height))
        .Uniform("thickness", settings.GetThickness())
        .Uniform("crossLen", settings.GetCrossLen())
        .Uniform("radius", settings.GetRadius())
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
