#pragma once
// The effects that map colours through tables which arrive with their settings: tone curves and
// 3-D lookup tables. Each keeps its uploaded tables in its cache while the settings hold the very
// same table objects.

#include "framework/EffectAlgorithm.h"
#include "settings/color/TableSettings.h"

namespace Kelpin::Ogl {

class EffectColorCurves final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectColorCurves> {
public:
    KELPIN_ALGORITHM_NAME("EffectColorCurves")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectLUT final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectLUT> {
public:
    KELPIN_ALGORITHM_NAME("EffectLUT")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;
};

}  // namespace Kelpin::Ogl
