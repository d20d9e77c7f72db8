#pragma once
// The programs of the 26 blend modes. Each mode has one program that blends a top picture (`tex1`)
// over a bottom picture (`tex0`, placed by `scaleOffset`) and one that blends it over a solid colour
// (`color0`); both weigh the blend by `intensity` and write straight RGBA. The table is built when
// the module loads and only read afterwards, from any thread.

#include "ogl/Shader.h"
#include "settings/compositing/BlendSettings.h"

namespace Kelpin::Ogl {

using BlendMode = Proc::SettingsEffectColorBlender::BlendMode;

/// The program of `mode` over a bottom picture, or over a solid colour; null for a mode outside
/// the table.
const ShaderSourceKeeper* FindBlendProgram(BlendMode mode, bool overPicture);

}  // namespace Kelpin::Ogl
