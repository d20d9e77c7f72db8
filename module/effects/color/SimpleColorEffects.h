/*
 * Declares per-pixel effects that each turn one input frame into one output frame. Every class
 * ties its own settings type to the same one-input base and adds a name and a Processing override
 * through the two macros. The macro only declares Processing, so each class needs its own
 * definition outside the header, and a class added here without one does not link. The classes
 * declare no fields and no CreateCache.
 */
#pragma once
// The per-pixel colour effects: one program drawn once over the frame, no state between frames.

#include "framework/EffectAlgorithm.h"
#include "settings/color/SimpleColorSettings.h"

namespace Kelpin::Ogl {

class EffectInvert final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectInvert> {
public:
    // The name is a string of its own, not derived from the class, so renaming one leaves the
    // other as it was.
    KELPIN_ALGORITHM_NAME("EffectInvert")
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectPosterize final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectPosterize> {
public:
    KELPIN_ALGORITHM_NAME("EffectPosterize")
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectRetroColors final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectRetroColors> {
public:
    KELPIN_ALGORITHM_NAME("EffectRetroColors")
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectColorMixBurn final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectColorMixBurn> {
public:
    KELPIN_ALGORITHM_NAME("EffectColorMixBurn")
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectColorMixExchange final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectColorMixExchange> {
public:
    KELPIN_ALGORITHM_NAME("EffectColorMixExchange")
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectColorMixField final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectColorMixField> {
public:
    KELPIN_ALGORITHM_NAME("EffectColorMixField")
    KELPIN_ONE_INPUT_PROCESSING;
};

/// Works in BT.709; other inputs go through ProcessInColorSpace.
class EffectShiftLuma final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectShiftLuma> {
public:
    // The conversion that brings other inputs to BT.709 is not declared here; it belongs in this
    // class's Processing.
    KELPIN_ALGORITHM_NAME("EffectShiftLuma")
    KELPIN_ONE_INPUT_PROCESSING;
};

/// Works in BT.709; other inputs go through ProcessInColorSpace.
class EffectShiftUV final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectShiftUV> {
public:
    KELPIN_ALGORITHM_NAME("EffectShiftUV")
    KELPIN_ONE_INPUT_PROCESSING;
};

}  // namespace Kelpin::Ogl
