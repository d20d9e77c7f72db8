/*
 * Gathers what a draw needs and then carries it out. Uniforms go to the program as they are named,
 * while textures are only collected, their position in the list being their unit. A draw attaches
 * the target, binds the collected textures, draws the mesh and finally releases the images
 * written. The free functions below build on this for copies and blends, or draw a frame directly
 * under blend state set around them.
 */
#include "framework/Pass.h"

#include "ogl/EnableState.h"

namespace Kelpin::Ogl {
namespace {

// Premultiplied colour 0.25 at alpha 0.5 becomes 0.5; the test on alpha avoids a division by zero.
const ShaderSourceKeeper unpremultiply{"Unpremultiply", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    vec3 straight = color.a > 0.0 ? color.rgb / color.a : vec3(0.0);
    gl_FragColor = vec4(straight, color.a);
}
)glsl",
                                       "Pass"};

}  // namespace

Pass::Pass(const ShaderStorage& storage, const ShaderSourceKeeper& program)
    : Pass(storage, storage.MakeShader(program)) {}

Pass::Pass(const ShaderStorage& storage, const ShaderSources& program) : Pass(storage, storage.MakeShader(program)) {}

Pass::Pass(const ShaderStorage& storage, BuiltinProgram program) : Pass(storage, storage.GetShaderProgram(program)) {}

Pass::Pass(const ShaderStorage& storage, ShaderProgram& program) : storage_(storage), program_(program) {}

FramePtr Pass::Rgba(const DataVideoPtr& input) const {
    return input->FrameData()->ConvertToRGBA(storage_);
}

Pass& Pass::Writes(std::string_view image, const TexturePtr& texture) {
    // The size before the push is the new image's unit, the same index that BindInputs uses later.
    // Image units are numbered apart from sampler units, so both start at 0.
    program_.Uniform(image, static_cast<int>(images_.size()));
    images_.push_back(texture);
    return *this;
}

Pass& Pass::Bind(std::string_view sampler, TexturePtr texture, bool wholeTexels) {
    program_.Uniform(sampler, static_cast<int>(inputs_.size()));
    inputs_.push_back({std::move(texture), wholeTexels});
    return *this;
}

void Pass::DrawInto(const Texture& target, const Quad& mesh) const {
    BindAll(target);
    mesh.Activate();
    mesh.Draw(program_);
    EndImageWrites();
}

void Pass::DrawIntoLayers(const Texture& target) const {
    // Differs from BindAll only in attaching every layer as an output; the inputs are still
    // compared with the target's width and height.
    storage_.FBO().AttachLayers(target);
    BindInputs(target);
    storage_.Quad().Activate();
    storage_.Quad().Draw(program_);
    EndImageWrites();
}

void Pass::DrawInto(const Frame& target, const Mesh3d& mesh) const {
    BindAll(target.GetFirstTexture());
    mesh.Activate();
    mesh.Draw(program_);
    EndImageWrites();
}

void Pass::BindAll(const Texture& targetTexture) const {
    storage_.FBO().Attach(targetTexture);
    BindInputs(targetTexture);
}

void Pass::BindInputs(const Texture& targetTexture) const {
    for (std::size_t unit = 0; unit < inputs_.size(); ++unit) {
        Texture& texture = *inputs_[unit].texture;
        if (inputs_[unit].wholeTexels) {
            SampleWholeTexels(texture, targetTexture);
        }
        texture.Use(static_cast<int>(unit));
    }
    for (std::size_t unit = 0; unit < images_.size(); ++unit) {
        const Texture& image = *images_[unit];
        // An array texture is bound with all its layers, so that the shader can choose one by
        // coordinate; a plain one has just its level 0.
        glBindImageTexture(static_cast<GLuint>(unit), image.Id(), 0, image.Layers() > 0 ? GL_TRUE : GL_FALSE, 0,
                           GL_WRITE_ONLY, image.InternalFormat());
    }
}

void Pass::EndImageWrites() const {
    if (images_.empty()) {
        return;
    }
    // Image writes are not ordered with later texture reads by themselves: without the barrier a
    // following pass could sample old texels. This bit covers sampling, not imageLoad.
    glMemoryBarrier(GL_TEXTURE_FETCH_BARRIER_BIT);
    for (std::size_t unit = 0; unit < images_.size(); ++unit) {
        glBindImageTexture(static_cast<GLuint>(unit), 0, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_R8);
    }
}

void FitTexture(TexturePtr& texture, int width, int height, GLenum format, int layers) {
    // A null texture counts as a mismatch. A replacement does not carry over the old contents, so
    // a caller must fill it again.
    if (!texture || texture->Width() != width || texture->Height() != height || texture->InternalFormat() != format ||
        texture->Layers() != layers) {
        texture =
            layers == 0 ? Texture::Create(width, height, format) : Texture::CreateLayers(width, height, layers, format);
    }
}

void SampleWholeTexels(Texture& input, const Texture& target) {
    // Whole texels land on whole texels only when the sizes agree.
    if (input.Width() == target.Width() && input.Height() == target.Height()) {
        input.Tweak(Texture::Params::Nearest());
    }
}

void DrawCopy(const Frame& target, const Frame& picture, const ShaderStorage& storage) {
    storage.FBO().Attach(target.GetFirstTexture());
    picture.Draw(storage.Quad(), storage);
}

void CopyUnpremultiplied(const Frame& target, const FramePtr& premultiplied, const ShaderStorage& storage) {
    Pass(storage, unpremultiply).PerPixel("tex", premultiplied).DrawInto(target);
}

void DrawOver(const Frame& target, const Frame& picture, float opacity, const ShaderStorage& storage) {
    storage.FBO().Attach(target.GetFirstTexture());
    SampleWholeTexels(picture.GetFirstTexture(), target.GetFirstTexture());
    picture.Draw(storage.Quad(), storage, opacity);
}

void BlendMovingOverStill(const DataVideoOGL& still, const DataVideoOGL& moving,
                          const std::function<void()>& drawPicture, const std::function<void()>& drawWindow) {
    const EnableState blend(GL_BLEND);
    // Moving colour 0.8 at alpha 0.5 over still colour 0.2 at alpha 1 gives 0.8 * 0.5 + 0.2 * 0.5
    // = 0.5, and alpha 0.5 + 1 * 0.5 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (moving.IsEmptyTransparentFrame()) {
        // GL_MAX and GL_MIN ignore the blend factors. Window alpha 0.25 over still alpha 1 leaves
        // 0.25; the still colour survives only where the window's colour is no larger.
        glBlendEquationSeparate(GL_MAX, GL_MIN);
        drawWindow();
    } else {
        if (still.IsEmptyTransparentFrame()) {
            // Over an empty picture the weighted blend would darken colour 0.8 at alpha 0.5 to
            // 0.4; the maximum with 0 keeps 0.8 and 0.5.
            glBlendEquationSeparate(GL_MAX, GL_MAX);
        }
        drawPicture();
    }
    // The blend equation is context state that outlasts this call; left at GL_MAX or GL_MIN it
    // would change later blended draws.
    glBlendEquation(GL_FUNC_ADD);
}

}  // namespace Kelpin::Ogl
