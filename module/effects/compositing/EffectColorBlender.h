#pragma once
// The blend-mode compositor, an application-level effect: it lays a top picture over a bottom
// picture, or a single picture over a solid colour, at an integer placement in one of 26 blend
// modes, and folds a list of layers bottom to top. Called from one application thread at a time;
// its drawing runs on the OpenGL thread.

#include "proc/Blend.h"
#include "proc/Registry.h"
#include "settings/compositing/BlendSettings.h"

namespace Kelpin::Ogl {

/// A new compositor with `settings` already applied (a colour-blender or an image-blender object);
/// throws "Invalid blending mode" for a mode it cannot draw.
boost::intrusive_ptr<Proc::ITwoInputEffectVideo> MakeColorBlender(
    const boost::intrusive_ptr<Proc::IEffectFactory>& factory, const Proc::SettingsEffectColorBlender& settings);

}  // namespace Kelpin::Ogl
