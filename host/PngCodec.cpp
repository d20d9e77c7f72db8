/*
 * Converts between the host's Picture and the types of foundation/PngFile.h, whose functions do
 * the actual decoding and encoding.
 */
#include "PngCodec.h"

#include <utility>

#include "foundation/PngFile.h"

namespace Kelpin::Host {

Picture ReadPng(const std::filesystem::path& path, int maxSide) {
    PngPicture png = ReadPngFile(path, path.string(), maxSide, PngChannels::RgbOrRgba);
    return {static_cast<int>(png.width), static_cast<int>(png.height), png.alpha, std::move(png.pixels)};
}

std::vector<uint8_t> EncodePng(const Picture& picture) {
    // Qualified to name the outer namespace's function rather than this one.
    return Kelpin::EncodePng(PngPixels{static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.height),
                                       picture.alpha, picture.pixels});
}

}  // namespace Kelpin::Host
