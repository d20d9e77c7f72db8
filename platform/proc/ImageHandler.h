#pragma once
// ImageHandler: a picture carried by settings (an auxiliary image of a shader), and how settings
// read and write one. Images are immutable once made and shared between settings copies; any
// thread may hold one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "proc/SettingsFields.h"

namespace Kelpin::Proc {

struct ImageHandler {
    uint32_t width = 0;
    uint32_t height = 0;
    /// Rows of B, G, R, A bytes, row 0 at the top; width x height x 4 bytes, or empty.
    std::vector<uint8_t> pixels;
    /// The file it was read from, empty for a picture made in memory.
    std::string path;

    /// The same picture, wherever it was read from.
    bool operator==(const ImageHandler& other) const {
        return width == other.width && height == other.height && pixels == other.pixels;
    }

    bool IsValid() const {
        return width != 0 && height != 0 && pixels.size() == static_cast<std::size_t>(width) * height * 4;
    }

    /// Reads a PNG file of any kind as 8-bit BGRA, as ReadPngFile reads it. Throws
    /// std::invalid_argument naming the file when it is missing, no regular file, not a sound PNG,
    /// or declares a side beyond MaxSide, which is refused from its header, before its pixels take
    /// any memory.
    static std::shared_ptr<const ImageHandler> ReadPng(const std::string& path);

    /// The longest side a picture may have: the GL limit once the GL toolkit has told it, which it
    /// does when it makes its context. Any thread.
    static int MaxSide();
    static void SetMaxSide(int side);
};

using ImagePtr = std::shared_ptr<const ImageHandler>;

/// While one lives, relative picture paths read on its thread count from `folder`, so that a
/// settings file can name its pictures relative to itself. An empty folder leaves them as given.
class ImageFolderScope {
public:
    explicit ImageFolderScope(std::string folder);
    ~ImageFolderScope();
    ImageFolderScope(const ImageFolderScope&) = delete;
    ImageFolderScope& operator=(const ImageFolderScope&) = delete;

    static std::string Resolve(const std::string& path);

private:
    std::string previous_;
};

/// An image field: null for none, or the path of a PNG file.
template <>
struct ValueTraits<ImagePtr> {
    static constexpr const char* kType = "image";
    static Json Write(const ImagePtr& image) {
        if (!image) {
            return nullptr;
        }
        return image->path.empty() ? Json(fmt::format("{}x{} picture", image->width, image->height))
                                   : Json(image->path);
    }
    static std::optional<ImagePtr> Read(const Json& json) {
        if (json.is_null()) {
            return ImagePtr{};
        }
        if (!json.is_string()) {
            return std::nullopt;
        }
        return ImageHandler::ReadPng(ImageFolderScope::Resolve(json.get<std::string>()));
    }
    static std::string Accepts() { return "the path of a PNG file, or null"; }
};

}  // namespace Kelpin::Proc
