#pragma once
// Planar Y'CbCr pictures, one texture a plane, and their conversion from and to RGB(A): the
// layout of the planar pixel formats (4:2:0 and 4:4:4, with or without alpha). OpenGL thread.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "conf/ColorSpace.h"
#include "conf/PixFmt.h"
#include "ogl/Texture.h"

namespace Kelpin::Ogl {

class ShaderStorage;

/// The luma weights of red and blue for a YCbCr matrix code: BT.601 (5, 6), BT.2020 (9, 10),
/// otherwise BT.709.
glm::vec2 LumaWeights(uint32_t matrix);

/// The planes Y, U, V and, for a format with alpha, A. Integer planes hold the 8-bit code values
/// as the planar frame stores them (GL_R8UI); normalized planes hold the same codes over 255, for
/// samplers that filter (GL_R8). Chroma planes of a subsampled format are the picture's size
/// divided and rounded up, so that an odd last column or row keeps its chroma.
class YUVTextures {
public:
    enum Plane : std::size_t { Y = 0, U = 1, V = 2, A = 3 };

    /// Allocates integer planes for a picture of that size in `description`'s layout (one of the
    /// planar formats). Throws std::invalid_argument for a format that is not planar.
    void AllocateAsIntegerTextures(const Conf::FrameInfo& info, uint32_t matrix, const PixFmtDescription& description);
    /// The same with normalized planes.
    void AllocateAsNormalizedTextures(const Conf::FrameInfo& info, uint32_t matrix,
                                      const PixFmtDescription& description);

    /// Normalized planes with these integer planes' codes, and the reverse. Each throws
    /// std::logic_error when the planes are not of the kind it converts from.
    YUVTextures ToNormalized(const ShaderStorage& storage) const;
    YUVTextures ToInteger(const ShaderStorage& storage) const;

    bool IsAllocated() const { return !planes_.empty(); }
    bool HasAlpha() const { return planes_.size() > A; }
    /// The plane; std::logic_error for a plane the layout does not have.
    Texture& Get(Plane plane) const;
    const std::vector<TexturePtr>& Planes() const { return planes_; }

    const Conf::FrameInfo& GetFrameInfo() const { return info_; }
    const PixFmtDescription* GetDescription() const { return description_; }

private:
    void Allocate(const Conf::FrameInfo& info, uint32_t matrix, const PixFmtDescription& description, bool integer);

    Conf::FrameInfo info_;
    uint32_t matrix_ = 1;
    const PixFmtDescription* description_ = nullptr;
    bool integer_ = false;
    std::vector<TexturePtr> planes_;
};

/// Converts RGB(A) textures into integer planes and back, with the luma weights of a YCbCr matrix
/// (5 and 6: BT.601, 9 and 10: BT.2020, any other: BT.709) and the code values of a colour range.
/// A subsampled chroma sample is the mean of the pixels it covers; going back, each pixel takes
/// the chroma sample that covers it.
class YUVConverter {
public:
    YUVConverter(const ShaderStorage& storage, uint32_t matrix, ColorRange range, uint8_t log2ChromaWidth,
                 uint8_t log2ChromaHeight);

    /// The picture of `rgba` into the integer planes y, u, v and a.
    void ToYUVA(const Texture& rgba, Texture& y, Texture& u, Texture& v, Texture& a) const;
    /// The same without alpha.
    void ToYUV(const Texture& rgb, Texture& y, Texture& u, Texture& v) const;
    /// The integer planes into `target`, which has the luma plane's size.
    void ToRGBA(Texture& y, Texture& u, Texture& v, Texture& a, const Texture& target) const;
    /// The same, opaque.
    void ToRGB(Texture& y, Texture& u, Texture& v, const Texture& target) const;

private:
    void FromRgb(const Texture& source, Texture& plane, YUVTextures::Plane which) const;
    void IntoRgb(Texture& y, Texture& u, Texture& v, Texture* a, const Texture& target) const;

    const ShaderStorage& storage_;
    uint32_t matrix_;
    ColorRange range_;
    uint8_t log2ChromaWidth_;
    uint8_t log2ChromaHeight_;
};

}  // namespace Kelpin::Ogl
