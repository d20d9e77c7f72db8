/*
 * Keeps a picture's format together with the texture that holds it, and draws that texture through
 * a mesh with the built-in copy program. Format and texture can be set in one step, or the format
 * first and the texture later; drawing needs the texture and throws without it. The opacity draw
 * sets up blending, hands over to the plain draw, and leaves the caller's blend state as it was.
 */
#include "ogl/Frame.h"

#include <array>
#include <stdexcept>

#include <fmt/format.h>

#include "ogl/EnableState.h"
#include "ogl/ShaderStorage.h"

namespace Kelpin::Ogl {
namespace {

/// The caller's blend function, equation and colour, given back when the scope ends.
class BlendSettingsScope {
public:
    // The RGB and alpha settings are read separately because a caller may have set them apart.
    // Whether blending is enabled is not recorded here; EnableState takes care of that.
    BlendSettingsScope() {
        glGetIntegerv(GL_BLEND_SRC_RGB, &sourceRgb_);
        glGetIntegerv(GL_BLEND_DST_RGB, &destinationRgb_);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &sourceAlpha_);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &destinationAlpha_);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &equationRgb_);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &equationAlpha_);
        glGetFloatv(GL_BLEND_COLOR, color_.data());
    }
    ~BlendSettingsScope() {
        glBlendFuncSeparate(static_cast<GLenum>(sourceRgb_), static_cast<GLenum>(destinationRgb_),
                            static_cast<GLenum>(sourceAlpha_), static_cast<GLenum>(destinationAlpha_));
        glBlendEquationSeparate(static_cast<GLenum>(equationRgb_), static_cast<GLenum>(equationAlpha_));
        glBlendColor(color_[0], color_[1], color_[2], color_[3]);
    }
    BlendSettingsScope(const BlendSettingsScope&) = delete;
    BlendSettingsScope& operator=(const BlendSettingsScope&) = delete;

private:
    GLint sourceRgb_ = GL_ONE;
    GLint destinationRgb_ = GL_ZERO;
    GLint sourceAlpha_ = GL_ONE;
    GLint destinationAlpha_ = GL_ZERO;
    GLint equationRgb_ = GL_FUNC_ADD;
    GLint equationAlpha_ = GL_FUNC_ADD;
    std::array<GLfloat, 4> color_{};
};

}  // namespace

GLenum InternalFormatOf(PixFmt format) {
    switch (format) {
        case PixFmt::RGB:
            return GL_RGB8;
        case PixFmt::RGBA:
            return GL_RGBA8;
        case PixFmt::RGBAHalf:
            return GL_RGBA16F;
        default:
            throw std::invalid_argument(
                fmt::format("Pixel format {} is not a frame format", static_cast<uint32_t>(format)));
    }
}

FramePtr Frame::Create() {
    return new Frame();
}

FramePtr Frame::CreateIntermediate(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info) {
    FramePtr frame = Create();
    frame->Allocate(colorSpace, format, info);
    return frame;
}

void Frame::SetFormat(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info) {
    colorSpace_ = colorSpace;
    format_ = format;
    info_ = info;
}

void Frame::Allocate(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info) {
    // Textures come first: if the format is refused or the texture cannot be made, the exception
    // leaves the old format in place.
    AllocateTextures(format, info);
    SetFormat(colorSpace, format, info);
}

void Frame::Allocate() {
    AllocateTextures(format_, info_);
}

void Frame::AllocateTextures(PixFmt format, const Conf::FrameInfo& info) {
    const GLenum internalFormat = InternalFormatOf(format);
    // A frame of 1920 x 1080 in RGBA that is allocated again with those values keeps its texture
    // and its old pixels. A change of width, height or internal format makes a new one.
    const bool same = IsAllocated() && textures_.front()->Width() == info.width &&
                      textures_.front()->Height() == info.height &&
                      textures_.front()->InternalFormat() == internalFormat;
    if (!same) {
        textures_ = {Texture::Create(info.width, info.height, internalFormat)};
    }
}

// Only the format is carried over; the picture is not copied.
FramePtr Frame::AllocateIntermediate() const {
    return CreateIntermediate(colorSpace_, format_, info_);
}

FramePtr Frame::ConvertToRGBA(const ShaderStorage& /*storage*/) {
    // Every frame format is RGB or RGBA already.
    return this;
}

FramePtr Frame::ConvertToRGB(const ShaderStorage& /*storage*/) {
    return this;
}

Texture& Frame::GetFirstTexture() const {
    if (!IsAllocated()) {
        throw std::logic_error("Frame is not allocated");
    }
    return *textures_.front();
}

// The sampler is set to unit 0 and the texture is bound to that same unit. The mesh has to be
// activated before it is drawn, since its draw reads the buffers bound at that moment.
void Frame::Draw(const Ogl::Quad& mesh, const ShaderStorage& storage) const {
    const ShaderProgram& program = storage.GetShaderProgram(BuiltinProgram::Copy);
    program.Use();
    program.Uniform("tex", 0);
    GetFirstTexture().Use(0);
    mesh.Activate();
    mesh.Draw(program);
}

void Frame::Draw(const Ogl::Quad& mesh, const ShaderStorage& storage, float opacity) const {
    // Written as a negated comparison so that NaN returns here as well as zero and negative
    // values.
    if (!(opacity > 0)) {
        return;
    }
    // Scope objects end in reverse order: the blend settings are restored first, then the enable
    // flag.
    const EnableState blend(GL_BLEND);
    const BlendSettingsScope callers;
    glBlendColor(0, 0, 0, opacity);
    glBlendEquation(GL_FUNC_ADD);
    // The weights come from the constant colour's alpha, not from the frame's own alpha. At
    // opacity 0.25 a target of 0.8 under a frame of 0.4 becomes 0.8 x 0.75 + 0.4 x 0.25 = 0.7.
    glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
    Draw(mesh, storage);
}

}  // namespace Kelpin::Ogl
