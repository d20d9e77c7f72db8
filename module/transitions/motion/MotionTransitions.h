#pragma once
// Transitions that move a picture with one full-frame program and smear the movement through an
// inner motion blur, whose accumulators live in the transition's cache and so carry over from
// frame to frame. Settings arrive on the application's threads; Processing runs on the OpenGL
// thread.
//
// Everything else is made afresh for each frame from the settings and the frame in hand: a
// running transition given new settings or a new frame size renders as a fresh one would, except
// that the trail keeps what it has gathered (a new size restarts it from the frame in hand).

#include "effects/filters/FilterEffects.h"
#include "effects/geometry/GeometryEffects.h"
#include "framework/EffectAlgorithm.h"
#include "settings/transitions/MotionTransitionSettings.h"

namespace Kelpin::Ogl {

/// The outgoing picture spins out and the incoming one spins in, five blurred sub-steps a frame.
/// The frame-to-frame step of the progress is measured between the first two frames of a cache.
class TransitionMotionSpin final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionMotionSpin> {
public:
    KELPIN_ALGORITHM_NAME("TransitionMotionSpin")
    OglCache* CreateCache() override;
    KELPIN_TWO_INPUT_PROCESSING;

private:
    void Spin(FramePtr& dst, DataVideoPtr& input, double progress, const ShaderStorage& storage, OglCache* blurCache,
              bool upsideDown, double step, const Proc::SettingsTransitionMotionSpin& settings);

    EffectMotionBlur blur_;
};

/// A zoom into or out of the outgoing picture with a constant trail, then a cut to the incoming
/// picture half way. Its cache is the inner blur's.
class TransitionRageZoom final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionRageZoom> {
public:
    TransitionRageZoom();
    KELPIN_ALGORITHM_NAME("TransitionRageZoom")
    void SetSettings(const Proc::Settings& settings) override;
    OglCache* CreateCache() override { return blur_.CreateCache(); }
    KELPIN_TWO_INPUT_PROCESSING;

private:
    EffectMotionBlur blur_;
};

/// The thirds of the picture slide at their own speeds through a lens, out of the outgoing picture
/// and into the incoming one. Its cache is the inner blur's.
class TransitionParallax final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionParallax> {
public:
    KELPIN_ALGORITHM_NAME("TransitionParallax")
    OglCache* CreateCache() override { return blur_.CreateCache(); }
    KELPIN_TWO_INPUT_PROCESSING;

private:
    EffectLensDistortion lens_;
    EffectMotionBlur blur_;
};

/// The weight of the trail at `progress`: `maxScale` half way, none at either end.
double MotionBlurWeight(double maxScale, double progress);

}  // namespace Kelpin::Ogl
