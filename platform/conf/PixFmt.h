#pragma once
// Pixel formats of video frames and their descriptions.

#include <cstdint>

namespace Kelpin {

enum class PixFmt : uint32_t {
    YUV420 = 0,     ///< 8-bit planar Y, U, V; chroma halved in both directions
    RGB = 2,        ///< 8-bit interleaved R, G, B
    YUV444 = 5,     ///< 8-bit planar Y, U, V at full size
    RGBA = 26,      ///< 8-bit interleaved R, G, B, A
    YUVA420 = 33,   ///< YUV420 with a full-size alpha plane
    YUVA444 = 79,   ///< YUV444 with an alpha plane
    RGBAHalf = 207  ///< 16-bit float interleaved R, G, B, A
};

struct PixFmtDescription {
    /// Bits of `flags`.
    enum Flag : uint32_t { IsRGB = 4, HasAlpha = 8 };

    PixFmt format;
    uint32_t flags;
    int planes;
    /// Chroma planes are this many times smaller in each direction (1 or 2).
    int chromaShift;
    const char* name;

    bool HasFlag(Flag flag) const { return (flags & flag) != 0; }

    /// The description of a known format, or null.
    static const PixFmtDescription* Find(PixFmt format);
};

/// True when the format is known and has an alpha channel.
bool HasAlpha(PixFmt format);

}  // namespace Kelpin
