// libpng reports errors by longjmp, so the decoding and encoding functions below keep no object
// with a destructor between their setjmp and the calls into libpng: what they fill is owned by
// their callers.
#include "PngCodec.h"

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <fmt/format.h>
#include <png.h>

namespace Kelpin::Host {
namespace {

constexpr std::size_t kMessageSize = 256;

struct Reader {
    const std::vector<uint8_t>* data = nullptr;
    std::size_t offset = 0;
    char message[kMessageSize] = {};
};

struct Writer {
    std::vector<uint8_t>* data = nullptr;
    char message[kMessageSize] = {};
};

void KeepMessage(char (&target)[kMessageSize], const char* message) {
    std::strncpy(target, message != nullptr ? message : "unknown error", kMessageSize - 1);
}

void OnReadError(png_structp png, png_const_charp message) {
    KeepMessage(static_cast<Reader*>(png_get_error_ptr(png))->message, message);
    png_longjmp(png, 1);
}

void OnWriteError(png_structp png, png_const_charp message) {
    KeepMessage(static_cast<Writer*>(png_get_error_ptr(png))->message, message);
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

void ReadBytes(png_structp png, png_bytep target, png_size_t length) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (reader->data->size() - reader->offset < length) {
        png_error(png, "the file ends early");
    }
    std::memcpy(target, reader->data->data() + reader->offset, length);
    reader->offset += length;
}

void WriteBytes(png_structp png, png_bytep source, png_size_t length) {
    auto* writer = static_cast<Writer*>(png_get_io_ptr(png));
    writer->data->insert(writer->data->end(), source, source + length);
}

void Flush(png_structp /*png*/) {}

/// Decodes `reader`'s bytes into `picture`, using `rows` for the row pointers. False with the
/// reader's message on failure.
bool Decode(Reader& reader, Picture& picture, std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnReadError, IgnoreWarning);
    if (png == nullptr) {
        KeepMessage(reader.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        KeepMessage(reader.message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadBytes);
    png_read_info(png, info);

    const png_byte colorType = png_get_color_type(png, info);
    png_set_scale_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
        png_set_tRNS_to_alpha(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const png_byte channels = png_get_channels(png, info);
    if (channels != 3 && channels != 4) {
        png_error(png, "unexpected channel count");
    }
    // Refused before allocating, so that a forged header cannot exhaust memory.
    constexpr uint64_t kMaxBytes = uint64_t{1} << 32;
    if (uint64_t{width} * height * channels > kMaxBytes) {
        png_error(png, "the picture is too large");
    }
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.alpha = channels == 4;
    const std::size_t stride = static_cast<std::size_t>(width) * channels;
    picture.pixels.resize(stride * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = picture.pixels.data() + stride * y;
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool Encode(Writer& writer, const Picture& picture, std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, OnWriteError, IgnoreWarning);
    if (png == nullptr) {
        KeepMessage(writer.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        KeepMessage(writer.message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &writer, WriteBytes, Flush);
    constexpr int kBitDepth = 8;
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
                 kBitDepth, picture.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(picture.width) * picture.Channels();
    rows.resize(static_cast<std::size_t>(picture.height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = const_cast<png_bytep>(picture.pixels.data() + stride * y);
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Picture ReadPng(const std::filesystem::path& path, int maxSide) {
    if (std::error_code error; std::filesystem::is_directory(path, error)) {
        throw std::runtime_error(fmt::format("{} is a folder, not a PNG file", path.string()));
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error(fmt::format("Cannot read {}: {}", path.string(), std::strerror(errno)));
    }
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        throw std::runtime_error(fmt::format("Cannot read {}", path.string()));
    }
    constexpr std::size_t kSignatureSize = 8;
    if (data.size() < kSignatureSize || png_sig_cmp(data.data(), 0, kSignatureSize) != 0) {
        throw std::runtime_error(fmt::format("{} is not a PNG file", path.string()));
    }
    // The header comes first: its length and type, then the width and height, big-endian.
    constexpr std::size_t kHeaderEnd = 24;
    if (data.size() >= kHeaderEnd && std::memcmp(data.data() + 12, "IHDR", 4) == 0) {
        const png_uint_32 width = png_get_uint_32(data.data() + 16);
        const png_uint_32 height = png_get_uint_32(data.data() + 20);
        if (width > static_cast<png_uint_32>(maxSide) || height > static_cast<png_uint_32>(maxSide)) {
            throw std::invalid_argument(fmt::format("{} is {}x{} pixels, beyond the GL limit of {} a side",
                                                    path.string(), width, height, maxSide));
        }
    }
    Reader reader;
    reader.data = &data;
    Picture picture;
    std::vector<png_bytep> rows;
    if (!Decode(reader, picture, rows)) {
        throw std::runtime_error(fmt::format("{} is a damaged PNG file: {}", path.string(), reader.message));
    }
    return picture;
}

std::vector<uint8_t> EncodePng(const Picture& picture) {
    std::vector<uint8_t> data;
    Writer writer;
    writer.data = &data;
    std::vector<png_bytep> rows;
    if (!Encode(writer, picture, rows)) {
        throw std::runtime_error(
            fmt::format("Cannot encode a {}x{} PNG: {}", picture.width, picture.height, writer.message));
    }
    return data;
}

}  // namespace Kelpin::Host
