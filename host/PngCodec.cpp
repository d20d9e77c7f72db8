// libpng reports errors by longjmp, so the encoding function below keeps no object with a
// destructor between its setjmp and the calls into libpng: what it fills is owned by its caller.
#include "PngCodec.h"

#include <csetjmp>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fmt/format.h>
#include <png.h>

#include "foundation/PngFile.h"

namespace Kelpin::Host {
namespace {

constexpr std::size_t kMessageSize = 256;

struct Writer {
    std::vector<uint8_t>* data = nullptr;
    char message[kMessageSize] = {};
};

void KeepMessage(char (&target)[kMessageSize], const char* message) {
    std::strncpy(target, message != nullptr ? message : "unknown error", kMessageSize - 1);
}

void OnWriteError(png_structp png, png_const_charp message) {
    KeepMessage(static_cast<Writer*>(png_get_error_ptr(png))->message, message);
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

void WriteBytes(png_structp png, png_bytep source, png_size_t length) {
    auto* writer = static_cast<Writer*>(png_get_io_ptr(png));
    writer->data->insert(writer->data->end(), source, source + length);
}

void Flush(png_structp /*png*/) {}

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
    PngPicture png = ReadPngFile(path, path.string(), maxSide, PngChannels::RgbOrRgba);
    return {static_cast<int>(png.width), static_cast<int>(png.height), png.alpha, std::move(png.pixels)};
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
