#pragma once
// IBlend: a two-input effect that composites its second input over its first, driven by blend
// settings of its own. Called from one application thread at a time, like every effect.

#include <memory>

#include "proc/Effect.h"
#include "proc/Settings.h"

namespace Kelpin::Proc {

struct SettingsEffectColorBlender;

class IBlend : public ITwoInputEffectVideo {
public:
    using ITwoInputEffectVideo::SetSettings;
    /// Replaces the blend settings; refuses what the effect cannot render, changing nothing.
    virtual void SetSettings(const SettingsEffectColorBlender& settings) = 0;
    /// The settings in force: a colour-blender or an image-blender settings object.
    virtual const SettingsEffectColorBlender& GetBlendSettings() const = 0;

    /// The blend settings as a property tree.
    static Core::Property Settings2Property(const Settings& settings);
    /// A copy of `base` with the property tree read over it; a preset's implementation key is
    /// passed over, since it names who made the tree rather than a setting.
    static std::unique_ptr<Settings> Property2Settings(const Core::Property& property, const Settings& base);
};

}  // namespace Kelpin::Proc
