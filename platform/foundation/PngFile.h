#pragma once
// Reading PNG files, for the pictures that an application takes as frames and that settings name,
// and writing them. Any thread; each call stands alone.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/Paths.h"

namespace Kelpin {

/// 8 bits a channel, rows tightly packed, row 0 at the top.
struct PngPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    /// Whether the file has alpha: a channel of its own or a transparency chunk.
    bool alpha = false;
    std::vector<uint8_t> pixels;
};

enum class PngChannels {
    /// R, G, B, and A when the file has alpha.
    RgbOrRgba,
    /// B, G, R, A always; opaque where the file has no alpha.
    Bgra,
};

/// What the palette or transparency chunk may make the reader allocate; the other chunks besides
/// the header and the pixels are skipped unread, so that no length a forged file claims is
/// allocated.
inline constexpr std::size_t kMaxPngChunkBytes = std::size_t{16} << 20;

/// Decodes a PNG file of any kind: palettes and greys become RGB, a transparency chunk becomes
/// alpha, 16-bit samples are scaled to 8 bits; colour profiles and text are not read. `name` is
/// how messages show the file. Reads only a regular file (see RegularFile), as a stream; throws
/// std::invalid_argument "NAME is WxH pixels, beyond the GL limit of N a side" from the header,
/// before any pixel takes memory, and std::runtime_error when the file is missing, no regular
/// file, not a PNG file or damaged.
PngPicture ReadPngFile(const ioPath& path, const std::string& name, int maxSide, PngChannels channels);

/// Pixels to encode, laid out as PngPicture's: 8 bits a channel, RGB, or RGBA where `alpha` is set.
struct PngPixels {
    uint32_t width = 0;
    uint32_t height = 0;
    bool alpha = false;
    std::span<const uint8_t> pixels;
};

/// Encodes the pixels as a PNG file's bytes. Throws std::invalid_argument when the pixels do not
/// fill the size, std::runtime_error when libpng fails.
std::vector<uint8_t> EncodePng(const PngPixels& picture);

}  // namespace Kelpin
