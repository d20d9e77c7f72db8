#pragma once
// The textures of the pictures that settings carry (an aperture, a sprite, a template's picture).
// OpenGL thread.

#include "ogl/Texture.h"
#include "proc/ImageHandler.h"

namespace Kelpin::Ogl {

/// An 8-bit RGBA texture of `image`, row 0 at v = 0; null when the image is not valid.
TexturePtr MakeImageTexture(const Proc::ImageHandler& image);

/// Whether `given` is `held` or shares its pixels, so that a texture made from `held` still
/// shows it. Any thread.
bool SameImage(const Proc::ImagePtr& held, const Proc::ImagePtr& given);

}  // namespace Kelpin::Ogl
