#pragma once
// Frame: the planes of a GPU picture and its format. A frame may be made and released on any
// thread; allocating, drawing and reading it happen on the OpenGL thread.

#include <vector>

#include "conf/ColorSpace.h"
#include "conf/PixFmt.h"
#include "foundation/RefCount.h"
#include "ogl/Texture.h"

namespace Kelpin::Ogl {

class Quad;
class ShaderStorage;

class Frame final : public RefCounted<IRefCountable> {
public:
    /// An empty frame, to be given its format by Allocate.
    static boost::intrusive_ptr<Frame> Create();
    /// A frame of that format, allocated now. OpenGL thread.
    static boost::intrusive_ptr<Frame> CreateIntermediate(const Conf::ColorSpace& colorSpace, PixFmt format,
                                                          const Conf::FrameInfo& info);

    /// Gives the frame its format and textures; keeps the textures when the format is unchanged.
    /// Throws for an unknown format or a size the GL cannot hold. OpenGL thread.
    void Allocate(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info);
    /// A new frame, allocated in this frame's format.
    boost::intrusive_ptr<Frame> AllocateIntermediate() const;
    /// Sets the format without allocating; Allocate() then gives it textures.
    void SetFormat(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info);
    /// Gives the frame textures for the format it has. Writes nothing else, so that other threads
    /// may read the format meanwhile. OpenGL thread.
    void Allocate();
    bool IsAllocated() const { return !textures_.empty(); }

    const Conf::ColorSpace& GetColorSpace() const { return colorSpace_; }
    PixFmt GetPixelFormat() const { return format_; }
    const Conf::FrameInfo& GetFrameInfo() const { return info_; }

    /// The picture as RGBA (or RGB): this frame itself for the RGB formats, with no draw.
    boost::intrusive_ptr<Frame> ConvertToRGBA(const ShaderStorage& storage);
    boost::intrusive_ptr<Frame> ConvertToRGB(const ShaderStorage& storage);

    Texture& GetFirstTexture() const;
    const std::vector<TexturePtr>& Textures() const { return textures_; }

    /// Copies the frame into the current target through `mesh`, under the caller's blend state.
    void Draw(const Quad& mesh, const ShaderStorage& storage) const;
    /// Draws the frame over the target with opacity o: target x (1 - o) + frame x o in all four
    /// channels. Draws nothing at 0.
    void Draw(const Quad& mesh, const ShaderStorage& storage, float opacity) const;

private:
    Frame() = default;

    void AllocateTextures(PixFmt format, const Conf::FrameInfo& info);

    Conf::ColorSpace colorSpace_;
    PixFmt format_ = PixFmt::RGBA;
    Conf::FrameInfo info_;
    std::vector<TexturePtr> textures_;
};

using FramePtr = boost::intrusive_ptr<Frame>;

/// The texture format of a frame's single plane.
GLenum InternalFormatOf(PixFmt format);

}  // namespace Kelpin::Ogl
