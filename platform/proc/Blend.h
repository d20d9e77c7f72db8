#pragma once
// IBlend: a two-input effect that composites its second input over its first, driven by blend
// settings of its own. Called from one application thread at a time, like every effect.

#include "proc/Effect.h"

namespace Kelpin::Proc {

struct SettingsEffectColorBlender;

class IBlend : public ITwoInputEffectVideo {
public:
    using ITwoInputEffectVideo::SetSettings;
    /// Replaces the blend settings; refuses what the effect cannot render, changing nothing.
    virtual void SetSettings(const SettingsEffectColorBlender& settings) = 0;
    /// The settings in force: a colour-blender or an image-blender settings object.
    virtual const SettingsEffectColorBlender& GetBlendSettings() const = 0;
};

}  // namespace Kelpin::Proc
