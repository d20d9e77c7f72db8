#pragma once
// The host's PNG codec. Any thread; each call stands alone.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Picture.h"

namespace Kelpin::Host {

/// Decodes a PNG file of any kind as ReadPngFile does, as RGB or, when it has alpha, RGBA.
Picture ReadPng(const std::filesystem::path& path, int maxSide);

/// Encodes the picture as an 8-bit RGB or RGBA PNG.
std::vector<uint8_t> EncodePng(const Picture& picture);

}  // namespace Kelpin::Host
