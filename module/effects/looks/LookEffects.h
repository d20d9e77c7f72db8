#pragma once
// The stylised looks: one-input effects that restyle the whole picture. Settings and frames arrive
// on the application's threads; Processing runs on the OpenGL thread.

#include "framework/EffectAlgorithm.h"
#include "settings/looks/VignetteSettings.h"

namespace Kelpin::Ogl {

/// Darkens or tints towards the edges with a program generated for the chosen shape and falloff.
class EffectVignetteFilter final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectVignetteFilter> {
public:
    KELPIN_ALGORITHM_NAME("EffectVignetteFilter")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;

    class CacheImpl;
};

}  // namespace Kelpin::Ogl
