/*
 * Reads PNG pictures for settings and keeps the two values that reading depends on: a folder for
 * each thread, against which relative paths resolve, and a side limit shared by the process. A
 * folder scope swaps its folder in and puts the former one back. ReadPng takes its path as given,
 * so a caller resolves it first.
 */
#include "proc/ImageHandler.h"

#include <atomic>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "foundation/PngFile.h"

namespace Kelpin::Proc {
namespace {

thread_local std::string imageFolder;

/// Before the GL says, the size that every OpenGL 3.0 driver must take.
constexpr int kSmallestGlLimit = 1024;
std::atomic<int> maxSide{kSmallestGlLimit};

}  // namespace

ImageFolderScope::ImageFolderScope(std::string folder) : previous_(std::exchange(imageFolder, std::move(folder))) {}

ImageFolderScope::~ImageFolderScope() {
    // Scopes must end on the thread that made them and in reverse order of their making, or the
    // wrong folder would be restored.
    imageFolder = std::move(previous_);
}

std::string ImageFolderScope::Resolve(const std::string& path) {
    const std::filesystem::path given(path);
    if (imageFolder.empty() || given.is_absolute()) {
        return path;
    }
    return (std::filesystem::path(imageFolder) / given).string();
}

std::shared_ptr<const ImageHandler> ImageHandler::ReadPng(const std::string& path) {
    try {
        PngPicture picture = ReadPngFile(path, fmt::format("the picture \"{}\"", path), MaxSide(), PngChannels::Bgra);
        auto result = std::make_shared<ImageHandler>();
        result->width = picture.width;
        result->height = picture.height;
        result->path = path;
        result->pixels = std::move(picture.pixels);
        return result;
    } catch (const std::exception& error) {
        // Settings refuse what they cannot read with std::invalid_argument; the reader's messages
        // may open with the picture's name.
        std::string message = error.what();
        // toupper is undefined for negative char values, so the byte goes through unsigned char
        // first. A message that opens with the name passed above then starts with "The picture".
        message[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(message[0])));
        throw std::invalid_argument(message);
    }
}

int ImageHandler::MaxSide() {
    return maxSide.load();
}

void ImageHandler::SetMaxSide(int side) {
    maxSide.store(side);
}

}  // namespace Kelpin::Proc
