#pragma once
// The host's PNG codec. Any thread; each call stands alone.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Picture.h"

namespace Kelpin::Host {

/// Decodes a PNG file of any kind: palettes and greys become RGB, a transparency chunk becomes
/// alpha, 16-bit samples are scaled to 8 bits. Throws std::runtime_error naming the file when it
/// is missing, unreadable or not a sound PNG, and std::invalid_argument when its header declares
/// a side beyond `maxSide`, before any pixel is decoded.
Picture ReadPng(const std::filesystem::path& path, int maxSide);

/// Encodes the picture as an 8-bit RGB or RGBA PNG.
std::vector<uint8_t> EncodePng(const Picture& picture);

}  // namespace Kelpin::Host
