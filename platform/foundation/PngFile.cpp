// libpng reports errors by longjmp, so the decoding and encoding functions below keep no object
// with a destructor between their setjmp and the calls into libpng: what they fill is owned by
// their callers.
#include "foundation/PngFile.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "foundation/RegularFile.h"

namespace Kelpin {
namespace {

constexpr std::size_t kMessageSize = 256;
constexpr std::size_t kSignatureSize = 8;
// The signature, then the header's length and type, then the width and height, big-endian.
constexpr std::size_t kHeaderEnd = 24;

// Its address goes to libpng twice, as the error pointer and as the I/O pointer, so OnError and
// ReadBytes both reach the same object. It has to outlive the whole Decode call, and so does the
// stream, which it borrows.
struct Reader {
    std::FILE* stream = nullptr;
    /// The first bytes, read before libpng starts so that the header can be checked; served first.
    std::array<uint8_t, kHeaderEnd> head{};
    // Below kHeaderEnd when the file is shorter than that. headOffset never passes it, so the
    // subtraction in ReadBytes cannot wrap.
    std::size_t headSize = 0;
    std::size_t headOffset = 0;
    char message[kMessageSize] = {};
};

struct Writer {
    std::vector<uint8_t>* data = nullptr;
    char message[kMessageSize] = {};
};

void KeepMessage(char (&target)[kMessageSize], const char* message) {
    // At most 255 characters are copied into an array that starts zeroed, so the last byte stays
    // zero and a cut message still ends properly.
    std::strncpy(target, message != nullptr ? message : "unknown error", kMessageSize - 1);
}

/// Keeps libpng's message in the reader's or writer's `message` and returns to the setjmp.
template <typename Side>
void OnError(png_structp png, png_const_charp message) {
    KeepMessage(static_cast<Side*>(png_get_error_ptr(png))->message, message);
    // libpng does not expect its error handler to return. The jump lands in the setjmp branch of
    // Decode or Encode, which frees the libpng structures and returns false.
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Serves the bytes of `head` first and the stream after them, so libpng sees the file from its
// first byte although ReadPngFile has read ahead. With a full head, a request for 13 bytes at
// offset 16 takes the last 8 from `head` and 5 from the stream; a request that `head` covers reads
// 0 bytes from the stream, which passes the check.
void ReadBytes(png_structp png, png_bytep target, png_size_t length) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    const std::size_t fromHead = std::min(length, reader->headSize - reader->headOffset);
    std::memcpy(target, reader->head.data() + reader->headOffset, fromHead);
    reader->headOffset += fromHead;
    if (std::fread(target + fromHead, 1, length - fromHead, reader->stream) != length - fromHead) {
        png_error(png, "the file ends early");
    }
}

/// Decodes `reader`'s file into `picture`, using `rows` for the row pointers. False with the
/// reader's message on failure.
bool Decode(Reader& reader, PngPicture& picture, std::vector<png_bytep>& rows, PngChannels layout) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError<Reader>, IgnoreWarning);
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
    // Set before the first call that may report an error through it. `png` and `info` are assigned
    // before this point and not changed until they are destroyed, so they still hold their values
    // after the jump. OnError has already filled the message.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadBytes);
    // Only the pixels, their palette and transparency are wanted. Every other chunk is skipped
    // unread: libpng would allocate the length that a chunk claims before reading its data, and
    // inflate compressed text without a bound.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    png_read_info(png, info);

    const png_byte colorType = png_get_color_type(png, info);
    // These calls only register conversions; png_read_update_info settles them. Together they
    // bring each kind of file to 8-bit RGB or RGBA, which the channel check below relies on.
    png_set_scale_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        // Packing alone would leave a 1-bit white as the value 1; this widens it to 255 before the
        // grey is repeated in three channels.
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    // Describes the file, not the layout in memory: a Bgra picture from a file without alpha has
    // four channels and still says false here.
    picture.alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
        png_set_tRNS_to_alpha(png);
        picture.alpha = true;
    }
    if (layout == PngChannels::Bgra) {
        png_set_bgr(png);
        constexpr png_uint_32 kOpaque = 0xFF;
        // Adds a fourth byte only to pixels that have no alpha; a file's own alpha is kept.
        png_set_add_alpha(png, kOpaque, PNG_FILLER_AFTER);
    }
    // Has to come before png_read_update_info, so that png_read_image runs each pass of an
    // interlaced file over the same rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // From here `info` describes the converted rows, not those stored in the file, so the channel
    // count includes any alpha added above.
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const png_byte channels = png_get_channels(png, info);
    if (channels != 3 && channels != 4) {
        png_error(png, "unexpected channel count");
    }
    // Refused before allocating, so that a forged header cannot exhaust memory.
    constexpr uint64_t kMaxBytes = uint64_t{1} << 32;
    // Multiplied in 64 bits, since the product soon exceeds 32. Exactly 4 GiB passes: 32768x32768
    // with 4 channels is 2^32 bytes, while 65536x65536 is 2^34 and is refused.
    if (uint64_t{width} * height * channels > kMaxBytes) {
        png_error(png, "the picture is too large");
    }
    picture.width = width;
    picture.height = height;
    const std::size_t stride = static_cast<std::size_t>(width) * channels;
    picture.pixels.resize(stride * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        // The pointers lead into `picture.pixels`, which must not be resized until png_read_image
        // has finished.
        rows[y] = picture.pixels.data() + stride * y;
    }
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off just after its pixels still fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void WriteBytes(png_structp png, png_bytep source, png_size_t length) {
    auto* writer = static_cast<Writer*>(png_get_io_ptr(png));
    writer->data->insert(writer->data->end(), source, source + length);
}

// Does nothing, as WriteBytes has already stored the bytes. It must still be passed: given null,
// libpng would use its default flush, which takes the I/O pointer for a FILE.
void Flush(png_structp /*png*/) {}

bool Encode(Writer& writer, const PngPixels& picture, std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, OnError<Writer>, IgnoreWarning);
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
    // libpng reports an error for a width or height of zero. An empty picture passes the size
    // check in EncodePng, as 0 equals 0, and ends here.
    png_set_IHDR(png, info, picture.width, picture.height, kBitDepth,
                 picture.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(picture.width) * (picture.alpha ? 4 : 3);
    rows.resize(picture.height);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        // png_write_image takes pointers to non-const rows but only reads them.
        rows[y] = const_cast<png_bytep>(picture.pixels.data() + stride * y);
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

PngPicture ReadPngFile(const ioPath& path, const std::string& name, int maxSide, PngChannels channels) {
    RegularFile file(path, name, "a PNG file");
    Reader reader;
    reader.stream = file.Stream();
    reader.headSize = std::fread(reader.head.data(), 1, reader.head.size(), file.Stream());
    // A short read alone is no error here: a small file simply ends. Only a failed read stops at
    // this point.
    if (std::ferror(file.Stream()) != 0) {
        throw std::runtime_error(fmt::format("Cannot read {}", name));
    }
    // The size is tested first, because the unread part of `head` holds zeros rather than file
    // data.
    if (reader.headSize < kSignatureSize || png_sig_cmp(reader.head.data(), 0, kSignatureSize) != 0) {
        throw std::runtime_error(fmt::format("{} is not a PNG file", name));
    }
    // A file that is too short or does not start with this chunk skips the side check and goes on
    // to Decode, where libpng judges it.
    if (reader.headSize == kHeaderEnd && std::memcmp(reader.head.data() + 12, "IHDR", 4) == 0) {
        const png_uint_32 width = png_get_uint_32(reader.head.data() + 16);
        const png_uint_32 height = png_get_uint_32(reader.head.data() + 20);
        // A side equal to the limit passes: with maxSide 4096, 4096 is accepted and 4097 refused.
        if (width > static_cast<png_uint_32>(maxSide) || height > static_cast<png_uint_32>(maxSide)) {
            throw std::invalid_argument(
                fmt::format("{} is {}x{} pixels, beyond the GL limit of {} a side", name, width, height, maxSide));
        }
    }
    PngPicture picture;
    std::vector<png_bytep> rows;
    if (!Decode(reader, picture, rows, channels)) {
        throw std::runtime_error(fmt::format("{} is a damaged PNG file: {}", name, reader.message));
    }
    return picture;
}

std::vector<uint8_t> EncodePng(const PngPixels& picture) {
    const std::size_t stride = static_cast<std::size_t>(picture.width) * (picture.alpha ? 4 : 3);
    // Encode builds its row pointers from the width and height without looking at the span, so
    // this check keeps them inside it. A 2x2 picture needs 12 bytes, or 16 with alpha. Pixels read
    // as Bgra from a file without alpha do not fit, having four channels where three are expected.
    if (picture.pixels.size() != stride * picture.height) {
        throw std::invalid_argument(fmt::format("Cannot encode a {}x{} PNG from {} bytes", picture.width,
                                                picture.height, picture.pixels.size()));
    }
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

}  // namespace Kelpin
