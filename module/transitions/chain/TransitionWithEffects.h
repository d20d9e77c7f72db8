#pragma once
// The transition with effects: an application-level two-input effect that renders nothing itself.
// It plays an inner transition, made through the application's effect factory, inside the middle
// of its time range (elsewhere one picture passes through the frame uploader), then runs a chain
// of one-picture effects on the result. SetSettings and Process may come from different
// application threads; they are serialised.

#include "proc/Registry.h"
#include "settings/transitions/ChainTransitionSettings.h"

namespace Kelpin::Ogl {

boost::intrusive_ptr<Proc::ITwoInputEffectVideo> MakeTransitionWithEffects(
    const boost::intrusive_ptr<Proc::IEffectFactory>& factory, const boost::intrusive_ptr<IRefCountable>& context);

/// The part of `mapping` in which the inner transition plays: the middle `filling` of its range.
Proc::TimeToProgress TransitionWindow(const Proc::TimeToProgress& mapping, double filling);

/// The factor of the chain's glitch intensities at progress p: rising from 0 at the ends to
/// `multiplier` half way along a curve of exponent `power`, at most 1.
float GlitchIntensity(double progress, double power, double multiplier);

}  // namespace Kelpin::Ogl
