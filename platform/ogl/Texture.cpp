/*
 * Creates textures, sets their sampling, moves pixels in and out, and recycles the GL names
 * through a pool. Create and CreateLayers check the sizes and take a name from the pool; the
 * destructor gives it back, by way of a posted task when it runs off the OpenGL thread. The pool
 * files free names by size, layers and format, and keeps a second list in order of return, from
 * which it deletes the oldest when it holds too many bytes or they have lain unused too long. Both
 * lists must change together.
 */
#include "ogl/Texture.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>
#include <glog/logging.h>

#include "ogl/OglManager.h"

namespace Kelpin::Ogl {

std::size_t BytesPerPixel(GLenum internalFormat) {
    switch (internalFormat) {
        case GL_R8:
        case GL_R8UI:
            return 1;
        case GL_RG8:
            return 2;
        case GL_RGB8:
            return 3;
        case GL_RGBA8:
        case GL_R32F:
        case GL_RG16F:
            return 4;
        case GL_RGBA16:
        case GL_RGBA16F:
        case GL_RG32F:
            return 8;
        case GL_RGBA32F:
        case GL_RGBA32UI:
            return 16;
        default:
            throw std::invalid_argument(fmt::format("Unsupported texture format 0x{:x}", internalFormat));
    }
}

// Formats not listed count as four components, without the exception that BytesPerPixel throws.
int ComponentsPerPixel(GLenum internalFormat) {
    switch (internalFormat) {
        case GL_R8:
        case GL_R8UI:
        case GL_R32F:
            return 1;
        case GL_RG8:
        case GL_RG16F:
        case GL_RG32F:
            return 2;
        case GL_RGB8:
            return 3;
        default:
            return 4;
    }
}

// A layer count of 0 marks a plain 2D texture and counts as one image: 1920 x 1080 in GL_RGBA8 is
// 1920 * 1080 * 1 * 4 = 8294400 bytes. The cast comes first so that the product is computed in
// size_t.
std::size_t TextureBytes(int width, int height, int layers, GLenum internalFormat) {
    return static_cast<std::size_t>(width) * height * std::max(layers, 1) * BytesPerPixel(internalFormat);
}

TexturePtr Texture::Create(int width, int height, GLenum internalFormat) {
    return Make(width, height, 0, internalFormat);
}

// One layer still makes an array texture, which is a different GL target from the plain texture
// that Create makes with 0 layers.
TexturePtr Texture::CreateLayers(int width, int height, int layers, GLenum internalFormat) {
    const int layerLimit = OglManager::GetInstance().MaxArrayLayers();
    if (layers < 1 || layers > layerLimit) {
        throw std::invalid_argument(fmt::format("An array texture has 1 to {} layers, not {}", layerLimit, layers));
    }
    return Make(width, height, layers, internalFormat);
}

TexturePtr Texture::Make(int width, int height, int layers, GLenum internalFormat) {
    auto& manager = OglManager::GetInstance();
    const int limit = manager.MaxTextureSize();
    if (width < 1 || height < 1 || width > limit || height > limit) {
        throw std::invalid_argument(
            fmt::format("A frame of {}x{} pixels is beyond the GL limit of 1 to {} a side", width, height, limit));
    }
    return new Texture(manager.Pool().Take(width, height, internalFormat, layers), width, height, layers,
                       internalFormat);
}

Texture::Texture(GLuint id, int width, int height, int layers, GLenum internalFormat)
    : id_(id), width_(width), height_(height), layers_(layers), internalFormat_(internalFormat) {
    // A pooled name keeps the filters and wrapping of its previous owner, so the defaults must be
    // set again here.
    ApplyParams();
}

Texture::~Texture() {
    // The posted task runs after this object is gone, so it captures these copies and not the
    // members.
    const GLuint id = id_;
    const int width = width_;
    const int height = height_;
    const int layers = layers_;
    const GLenum internalFormat = internalFormat_;
    // The last reference may go on any thread and must not throw: a texture that cannot go back is lost.
    try {
        if (IsOpenGLThread()) {
            OglManager::GetInstance().Pool().Give(id, width, height, internalFormat, layers);
        } else {
            OglManager::GetInstance().Post([=](const class ShaderStorage&) {
                OglManager::GetInstance().Pool().Give(id, width, height, internalFormat, layers);
            });
        }
    } catch (const std::exception& error) {
        LOG(ERROR) << "A texture could not go back to the pool: " << error.what();
    }
}

void Texture::Use(int unit) const {
    glBindTextureUnit(static_cast<GLuint>(std::max(unit, 0)), id_);
}

void Texture::Tweak(const Params& params) {
    if (params == params_) {
        return;
    }
    // The manager is told before anything changes, and only when the parameters really differ.
    OglManager::GetInstance().NoteTweaked(this);
    params_ = params;
    ApplyParams();
}

void Texture::ResetParams() {
    if (params_ != Params{}) {
        params_ = Params{};
        ApplyParams();
    }
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the GL texture this object owns
void Texture::ApplyParams() {
    glTextureParameteri(id_, GL_TEXTURE_MIN_FILTER, params_.minFilter);
    glTextureParameteri(id_, GL_TEXTURE_MAG_FILTER, params_.magFilter);
    glTextureParameteri(id_, GL_TEXTURE_WRAP_S, params_.wrapS);
    glTextureParameteri(id_, GL_TEXTURE_WRAP_T, params_.wrapT);
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the GL texture this object owns
void Texture::Upload(GLenum format, GLenum type, const void* pixels) {
    // Layers are uploaded in one call, so `pixels` must hold all of them one after another.
    if (layers_ == 0) {
        glTextureSubImage2D(id_, 0, 0, 0, width_, height_, format, type, pixels);
    } else {
        glTextureSubImage3D(id_, 0, 0, 0, 0, width_, height_, layers_, format, type, pixels);
    }
}

// `bytes` is the size of the caller's buffer; GL raises an error instead of writing past it.
void Texture::Download(GLenum format, GLenum type, void* pixels, std::size_t bytes) const {
    glGetTextureImage(id_, 0, format, type, static_cast<GLsizei>(bytes), pixels);
}

std::vector<uint8_t> Texture::DownloadRGBA8() const {
    std::vector<uint8_t> pixels(TextureBytes(width_, height_, layers_, GL_RGBA8));
    Download(GL_RGBA, GL_UNSIGNED_BYTE, pixels.data(), pixels.size());
    return pixels;
}

std::vector<float> Texture::DownloadRGBAFloat() const {
    // TextureBytes counts bytes and the vector counts floats: 10 x 10 pixels are 1600 bytes, or
    // 400 floats, four a pixel.
    std::vector<float> pixels(TextureBytes(width_, height_, layers_, GL_RGBA32F) / sizeof(float));
    Download(GL_RGBA, GL_FLOAT, pixels.data(), pixels.size() * sizeof(float));
    return pixels;
}

std::size_t Texture::Bytes() const {
    return TextureBytes(width_, height_, layers_, internalFormat_);
}

TexturePool::~TexturePool() {
    Clear();
}

void TexturePool::Clear() {
    for (auto& [key, ids] : free_) {
        glDeleteTextures(static_cast<GLsizei>(ids.size()), ids.data());
    }
    free_.clear();
    order_.clear();
    pooledBytes_ = 0;
}

// The key holds the layers before the format, while Take and Give accept the format first. Both
// are integers, so a mix-up may compile without complaint.
std::size_t TexturePool::KeyBytes(const Key& key) {
    const auto [width, height, layers, format] = key;
    return TextureBytes(width, height, layers, format);
}

GLuint TexturePool::Take(int width, int height, GLenum internalFormat, int layers) {
    ++live_;
    const Key key{width, height, layers, internalFormat};
    GLuint id = 0;
    // Taking the last name of a key leaves an empty list in the map, so finding the key is not
    // enough.
    if (auto found = free_.find(key); found != free_.end() && !found->second.empty()) {
        // The one given back last, which is the last of its key in the order.
        id = found->second.back();
        found->second.pop_back();
        pooledBytes_ -= KeyBytes(key);
        const auto last =
            std::find_if(order_.rbegin(), order_.rend(), [&key](const auto& kept) { return kept.first == key; });
        // A reverse iterator's base() is one element further on, so stepping once more before
        // base() gives the very element found. For a match at index 1, last.base() is index 2 and
        // std::next(last).base() is index 1.
        order_.erase(std::next(last).base());
    } else if (layers == 0) {
        glCreateTextures(GL_TEXTURE_2D, 1, &id);
        glTextureStorage2D(id, 1, internalFormat, width, height);
    } else {
        glCreateTextures(GL_TEXTURE_2D_ARRAY, 1, &id);
        glTextureStorage3D(id, 1, internalFormat, width, height, layers);
    }
    // Applies to new and reused textures alike, so a draw that relies on old or blank contents
    // shows up.
    if (poison_) {
        if (internalFormat == GL_R8UI || internalFormat == GL_RGBA32UI) {
            // Integer textures take integer data: every bit set, which no sum of 8-bit values reaches.
            constexpr std::array<GLuint, 4> kAllSet{~0U, ~0U, ~0U, ~0U};
            glClearTexImage(id, 0, internalFormat == GL_R8UI ? GL_RED_INTEGER : GL_RGBA_INTEGER, GL_UNSIGNED_INT,
                            kAllSet.data());
        } else {
            constexpr std::array<GLenum, 4> kLayouts{GL_RED, GL_RG, GL_RGB, GL_RGBA};
            // The component count picks the layout: GL_RG8 has 2, so index 1, GL_RG.
            glClearTexImage(id, 0, kLayouts.at(static_cast<std::size_t>(ComponentsPerPixel(internalFormat) - 1)),
                            GL_FLOAT, poison_->data());
        }
    }
    return id;
}

// The name is filed first and the limits applied after, so a texture larger than the whole byte
// limit is deleted at once. Age is counted in returns, not time: a name stamped 10 goes when
// gives_ reaches 11 + kIdleGives.
void TexturePool::Give(GLuint id, int width, int height, GLenum internalFormat, int layers) {
    --live_;
    const Key key{width, height, layers, internalFormat};
    free_[key].push_back(id);
    order_.emplace_back(key, ++gives_);
    pooledBytes_ += KeyBytes(key);
    while (!order_.empty() && (pooledBytes_ > byteLimit_ || order_.front().second + kIdleGives < gives_)) {
        DropOldest();
    }
}

void TexturePool::DropOldest() {
    const Key key = order_.front().first;
    order_.pop_front();
    auto& ids = free_[key];
    glDeleteTextures(1, &ids.front());
    // Give appends and Take removes from the back, so the front name is the oldest of its key and
    // the one that the front of order_ stood for.
    ids.erase(ids.begin());
    if (ids.empty()) {
        free_.erase(key);
    }
    pooledBytes_ -= KeyBytes(key);
}

}  // namespace Kelpin::Ogl
