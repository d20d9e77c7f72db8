/*
 * Makes textures from pictures and compares pictures cheaply enough to decide whether a texture
 * can be kept.
 */
#include "framework/ImageTexture.h"

namespace Kelpin::Ogl {

TexturePtr MakeImageTexture(const Proc::ImageHandler& image) {
    if (!image.IsValid()) {
        return nullptr;
    }
    TexturePtr texture = Texture::Create(static_cast<int>(image.width), static_cast<int>(image.height), GL_RGBA8);
    texture->Upload(GL_BGRA, GL_UNSIGNED_BYTE, image.pixels.data());
    return texture;
}

bool SameImage(const Proc::ImagePtr& held, const Proc::ImagePtr& given) {
    if (held == given) {
        return true;
    }
    // Compares the address of the pixels, not their contents: an equal copy elsewhere in memory
    // counts as different. Two nulls have already matched above.
    return held && given && held->width == given->width && held->height == given->height &&
           held->pixels.data() == given->pixels.data();
}

}  // namespace Kelpin::Ogl
