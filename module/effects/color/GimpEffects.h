#pragma once
// The hue-lightness filters (balance chroma, colorize, hue-saturation) and the linear-light filters
// (colour temperature, shadows and highlights): one program drawn once over the frame. The
// linear-light filters work in linear BT.709; other inputs go through ProcessInColorSpace.

#include <glm/glm.hpp>

#include "framework/EffectAlgorithm.h"
#include "settings/color/GimpSettings.h"

namespace Kelpin::Ogl {

class EffectGIMPBalanceChroma final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectGIMPBalanceChroma> {
public:
    KELPIN_ALGORITHM_NAME("EffectGIMPBalanceChroma")
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectGIMPColorize final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectGIMPColorize> {
public:
    KELPIN_ALGORITHM_NAME("EffectGIMPColorize")
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectGIMPHueSaturation final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectGIMPHueSaturation> {
public:
    KELPIN_ALGORITHM_NAME("EffectGIMPHueSaturation")
    KELPIN_ONE_INPUT_PROCESSING;
};

/// Derives its channel factors when the settings are assigned, under the settings lock.
class EffectGIMPColorTemperature final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectGIMPColorTemperature> {
public:
    EffectGIMPColorTemperature();
    KELPIN_ALGORITHM_NAME("EffectGIMPColorTemperature")
    void SetSettings(const Proc::Settings& settings) override;
    KELPIN_ONE_INPUT_PROCESSING;

private:
    void Derive();

    glm::vec3 coefficients_{0};
    float intensity_ = 0;
};

class EffectGIMPShadowsHightlights final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectGIMPShadowsHightlights> {
public:
    KELPIN_ALGORITHM_NAME("EffectGIMPShadowsHightlights")
    KELPIN_ONE_INPUT_PROCESSING;
};

}  // namespace Kelpin::Ogl
