#pragma once
// Texture: one GL texture from the pool. Reference counted; the last reference may go on any
// thread, and the texture goes back to the pool on the OpenGL thread. All other operations are for
// the OpenGL thread; a transfer thread reads only its name, size and byte count.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "foundation/RefCount.h"
#include "ogl/Gl.h"

namespace Kelpin::Ogl {

class Texture final : public RefCounted<IRefCountable> {
public:
    struct Params {
        GLint minFilter = GL_LINEAR;
        GLint magFilter = GL_LINEAR;
        GLint wrapS = GL_CLAMP_TO_EDGE;
        GLint wrapT = GL_CLAMP_TO_EDGE;
        bool operator==(const Params&) const = default;

        static Params Nearest() { return {GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}; }
    };

    /// A texture of that size and internal format (GL_RGBA8, GL_RGB8, GL_RG8, GL_R8, GL_R8UI,
    /// GL_RGBA16, GL_RGBA16F, GL_RGBA32F, GL_RG16F, GL_RG32F, GL_R32F, GL_RGBA32UI), contents
    /// undefined, with the default parameters. GL_R8UI and GL_RGBA32UI hold unsigned integers, which
    /// only nearest sampling reads.
    static boost::intrusive_ptr<Texture> Create(int width, int height, GLenum internalFormat);
    /// A two-dimensional array texture of `layers` layers of that size and format, as Create
    /// makes them: for the passes that write several targets a fragment (Surface::AttachLayers)
    /// and read them back through one sampler2DArray.
    static boost::intrusive_ptr<Texture> CreateLayers(int width, int height, int layers, GLenum internalFormat);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    GLuint Id() const { return id_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    GLenum InternalFormat() const { return internalFormat_; }
    /// The layers of an array texture; 0 for a plain two-dimensional one.
    int Layers() const { return layers_; }

    /// Binds the texture to a sampler unit; -1 binds it to unit 0.
    void Use(int unit) const;
    /// Changes the sampling parameters until the end of the current task. Disturbs no binding.
    void Tweak(const Params& params);
    const Params& GetParams() const { return params_; }

    /// Replaces the whole picture; rows are tightly packed, row 0 first, then layer by layer.
    void Upload(GLenum format, GLenum type, const void* pixels);
    /// Reads the whole picture back; rows tightly packed, row 0 first, then layer by layer.
    void Download(GLenum format, GLenum type, void* pixels, std::size_t bytes) const;
    std::vector<uint8_t> DownloadRGBA8() const;
    std::vector<float> DownloadRGBAFloat() const;

    /// Bytes the texture occupies.
    std::size_t Bytes() const;

private:
    friend class TexturePool;
    /// Checks the size against the GL's limit and takes the texture from the pool.
    static boost::intrusive_ptr<Texture> Make(int width, int height, int layers, GLenum internalFormat);
    Texture(GLuint id, int width, int height, int layers, GLenum internalFormat);
    ~Texture() override;

    void ResetParams();
    void ApplyParams();

    GLuint id_;
    int width_;
    int height_;
    int layers_;
    GLenum internalFormat_;
    Params params_;

    friend class OglManager;
};

using TexturePtr = boost::intrusive_ptr<Texture>;

/// Keeps released textures for reuse, up to a byte limit, and each only until kIdleGives more
/// have been given back: a size that is not asked for again does not hold memory. OpenGL thread
/// only.
class TexturePool {
public:
    explicit TexturePool(std::size_t byteLimit) : byteLimit_(byteLimit) {}
    ~TexturePool();
    TexturePool(const TexturePool&) = delete;
    TexturePool& operator=(const TexturePool&) = delete;

    static constexpr uint64_t kIdleGives = 64;

    /// `layers` 0 for a plain two-dimensional texture, else the layers of an array texture.
    GLuint Take(int width, int height, GLenum internalFormat, int layers = 0);
    void Give(GLuint id, int width, int height, GLenum internalFormat, int layers = 0);
    /// Frees every texture kept.
    void Clear();

    /// Textures handed out and not given back.
    std::size_t LiveCount() const { return live_; }
    std::size_t PooledBytes() const { return pooledBytes_; }

    /// While set, every texture handed out, new or reused, holds this value in every texel, so
    /// that a picture that depends on what a texture held before shows it.
    void SetPoison(const std::optional<std::array<float, 4>>& value) { poison_ = value; }

private:
    using Key = std::tuple<int, int, int, GLenum>;
    static std::size_t KeyBytes(const Key& key);
    /// Frees the texture given back first.
    void DropOldest();

    std::size_t byteLimit_;
    std::size_t pooledBytes_ = 0;
    std::size_t live_ = 0;
    uint64_t gives_ = 0;
    /// The textures of a key, given back last at the end.
    std::map<Key, std::vector<GLuint>> free_;
    /// Every texture kept, by its key and when it was given back, the first given at the front.
    std::deque<std::pair<Key, uint64_t>> order_;
    std::optional<std::array<float, 4>> poison_;
};

std::size_t BytesPerPixel(GLenum internalFormat);
/// Bytes a texture of that size occupies; `layers` 0 for a plain one.
std::size_t TextureBytes(int width, int height, int layers, GLenum internalFormat);
/// Colour components a texel of that internal format holds.
int ComponentsPerPixel(GLenum internalFormat);

}  // namespace Kelpin::Ogl
