#pragma once
// Pictures as the host reads and writes them, and the pictures it draws itself when it is given
// none. Plain values: any thread.

#include <cstdint>
#include <vector>

#include "conf/PixFmt.h"

namespace Kelpin::Host {

/// 8 bits a channel, three channels or four with alpha, rows tightly packed, row 0 at the top.
struct Picture {
    int width = 0;
    int height = 0;
    bool alpha = false;
    std::vector<uint8_t> pixels;

    int Channels() const { return alpha ? 4 : 3; }
    PixFmt Format() const { return alpha ? PixFmt::RGBA : PixFmt::RGB; }
};

/// The same picture with four channels; an added alpha is opaque.
Picture WithAlpha(const Picture& picture);
/// The same picture with three channels; alpha is dropped.
Picture WithoutAlpha(const Picture& picture);

/// The first default picture: a warm evening landscape of gradients, hills, a low sun and fields
/// of fine stripes, with a checker of single pixels in the top-left corner. Opaque, no two
/// corners alike, drawn at any size.
Picture DrawPictureA(int width, int height);
/// The second default picture: a cool night sea with a moon, bubbles of shrinking size and rings
/// of rising frequency in the bottom-right corner; opaque and clearly different from the first.
Picture DrawPictureB(int width, int height);
/// A mask for effects that take a third picture: a soft diagonal ramp from black at the top left
/// to white at the bottom right, with a hard white disc left of centre; grey and alpha agree.
Picture DrawMask(int width, int height);

}  // namespace Kelpin::Host
