#pragma once
// The corrections that measure the frame before they change it: auto contrast (brightness
// stretch, with a range that carries over between frames), magic enhance (red, green and blue
// stretched each afresh), saturation (chroma scaled, measured when asked) and white balance (a
// colour matrix that turns the reference, given or averaged, into grey).

#include "framework/EffectAlgorithm.h"
#include "settings/color/AutoSettings.h"

namespace Kelpin::Ogl {

class EffectAutoContrast final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectAutoContrast> {
public:
    KELPIN_ALGORITHM_NAME("EffectAutoContrast")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectMagicEnhance final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectMagicEnhance2> {
public:
    KELPIN_ALGORITHM_NAME("EffectMagicEnhance")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectSaturation final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectSaturation> {
public:
    KELPIN_ALGORITHM_NAME("EffectSaturation")
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectAutoWhiteBalance final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectAutoWhiteBalance> {
public:
    KELPIN_ALGORITHM_NAME("EffectAutoWhiteBalance")
    KELPIN_ONE_INPUT_PROCESSING;
};

}  // namespace Kelpin::Ogl
