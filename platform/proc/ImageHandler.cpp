#include "proc/ImageHandler.h"

#include <png.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace Kelpin::Proc {
namespace {

thread_local std::string imageFolder;

/// Before the GL says, the size that every OpenGL 3.0 driver must take.
constexpr int kSmallestGlLimit = 1024;
std::atomic<int> maxSide{kSmallestGlLimit};

}  // namespace

ImageFolderScope::ImageFolderScope(std::string folder) : previous_(std::exchange(imageFolder, std::move(folder))) {}

ImageFolderScope::~ImageFolderScope() {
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
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        throw std::invalid_argument(fmt::format("Cannot read the picture \"{}\": {}", path, image.message));
    }
    if (const int limit = MaxSide();
        image.width > static_cast<png_uint_32>(limit) || image.height > static_cast<png_uint_32>(limit)) {
        png_image_free(&image);
        throw std::invalid_argument(fmt::format("The picture \"{}\" is {}x{} pixels, beyond the GL limit of {} a side",
                                                path, image.width, image.height, limit));
    }
    image.format = PNG_FORMAT_BGRA;
    auto result = std::make_shared<ImageHandler>();
    result->width = image.width;
    result->height = image.height;
    result->path = path;
    result->pixels.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, result->pixels.data(), 0, nullptr) == 0) {
        const std::string message = image.message;
        png_image_free(&image);
        throw std::invalid_argument(fmt::format("Cannot read the picture \"{}\": {}", path, message));
    }
    return result;
}

int ImageHandler::MaxSide() {
    return maxSide.load();
}

void ImageHandler::SetMaxSide(int side) {
    maxSide.store(side);
}

}  // namespace Kelpin::Proc
