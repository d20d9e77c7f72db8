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

/// Where the code values of a format lie: limited ("studio") range puts Y' black at 16 and white at
/// 235, and chroma on 16 to 240 around 128; full range uses 0 to 255.
enum class ColorRange : uint8_t { Limited = 0, Full = 1 };

struct PixFmtDescription {
    /// Bits of `flags`.
    enum Flag : uint32_t { IsRGB = 4, HasAlpha = 8 };

    PixFmt format;
    uint32_t flags;
    int planes;
    ColorRange colorRange;
    /// Chroma planes are 2 to these powers narrower and lower than the picture, rounded up.
    uint8_t log2ChromaWidth;
    uint8_t log2ChromaHeight;
    const char* name;

    bool HasFlag(Flag flag) const { return (flags & flag) != 0; }

    /// The description of a known format, or null.
    static const PixFmtDescription* Find(PixFmt format);
};

/// True when the format is known and has an alpha channel.
bool HasAlpha(PixFmt format);

}  // namespace Kelpin
