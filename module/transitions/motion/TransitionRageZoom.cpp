/*
 * In the first half of the transition a shader pass zooms the outgoing picture into an
 * intermediate frame, and blur_ turns that frame into dst. From progress 0.5 on, the incoming
 * picture is drawn straight into dst, with neither zoom nor trail. The settings choose only the
 * direction of the zoom; the trail weight is fixed.
 */
#include <cmath>

#include "framework/Pass.h"
#include "transitions/motion/MotionTransitions.h"

namespace Kelpin::Ogl {
namespace {

// Below 1 the middle of the picture fills the frame; above 1 the picture shrinks among mirrored
// copies of itself.
const ShaderSourceKeeper program{"TransitionRageZoom", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float scale;

const vec2 CENTRE = vec2(0.5);

void main() {
    gl_FragColor = texture2D(tex, (TexCoord0 - CENTRE) * scale + CENTRE);
}
)glsl",
                                 "TransitionRageZoom"};

constexpr double kTrailWeight = 0.6;

Proc::SettingsEffectMotionBlur Trail() {
    Proc::SettingsEffectMotionBlur trail;
    trail.SetScale(kTrailWeight);
    return trail;
}

}  // namespace

TransitionRageZoom::TransitionRageZoom() {
    // The trail is the same for every setting; a transition that never gets settings has it too.
    blur_.SetSettings(Trail());
}

void TransitionRageZoom::SetSettings(const Proc::Settings& settings) {
    // Settings of another type make this cast throw before the lock is taken, so the old settings
    // stay in force.
    const auto& same = dynamic_cast<const Proc::SettingsTransitionRageZoom&>(settings);
    const std::lock_guard lock(SettingsMutex());
    MutableSettings() = same;
    blur_.SetSettings(Trail());
}

void TransitionRageZoom::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                    double progress, const ShaderStorage& storage, OglCache* cache) {
    using Type = Proc::SettingsTransitionRageZoom::Type;
    const auto settings = CopySettings();
    if (progress >= 0.5) {
        const FramePtr incoming = second->FrameData()->ConvertToRGBA(storage);
        storage.FBO().Attach(dst->GetFirstTexture());
        incoming->Draw(storage.Quad(), storage);
        return;
    }
    const FramePtr outgoing = first->FrameData()->ConvertToRGBA(storage);
    // The fourth power holds the zoom back until just before the cut: progress 0.25 gives 0.0625,
    // so scale is 0.9375 or 1.0625, while close to 0.5 it nears 0 or 2.
    const float zoom = std::pow(static_cast<float>(2 * progress), 4.0F);
    const float scale = settings.GetType() == Type::ZoomIn ? 1 - zoom : 1 + zoom;
    DataVideoPtr zoomed = DataVideoOGL::Create(dst->GetColorSpace(), dst->GetPixelFormat(), dst->GetFrameInfo());
    zoomed->FrameData()->Allocate();
    // At scale 2 the shader reads from -0.5 to 1.5, and the mirrored wrap fills what lies outside
    // the picture.
    outgoing->GetFirstTexture().Tweak({GL_LINEAR, GL_LINEAR, GL_MIRRORED_REPEAT, GL_MIRRORED_REPEAT});
    Pass(storage, program).Sampled("tex", outgoing).Uniform("scale", scale).DrawInto(*zoomed->FrameData());
    blur_.Processing(dst, zoomed, 0, 0, storage, cache);
}

}  // namespace Kelpin::Ogl
