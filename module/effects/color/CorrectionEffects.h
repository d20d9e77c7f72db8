#pragma once
// The general colour corrections: one program drawn once over the frame, no state between frames.

#include "framework/EffectAlgorithm.h"
#include "settings/color/CorrectionSettings.h"

namespace Kelpin::Ogl {

/// Works in BT.709; other inputs go through ProcessInColorSpace.
class EffectColorBalance final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectColorBalance> {
public:
    KELPIN_ALGORITHM_NAME("EffectColorBalance")
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectColorCorrection final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectColorCorrection> {
public:
    KELPIN_ALGORITHM_NAME("EffectColorCorrection")
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectChannelMixer final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectChannelMixer> {
public:
    KELPIN_ALGORITHM_NAME("EffectChannelMixer")
    KELPIN_ONE_INPUT_PROCESSING;
};

}  // namespace Kelpin::Ogl
