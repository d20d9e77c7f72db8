#pragma once
// Pass: one draw of one program, the steps every effect shares. It converts and binds the inputs to
// units 0, 1, ... in the order they are named, sets uniforms, attaches the target and draws.
//
//     Pass(storage, program).PerPixel("tex", src).Uniform("intensity", 0.5F).DrawInto(*dst);
//
// PerPixel is for inputs read only at whole texels, which then sample with nearest filtering
// (cheaper, and the same picture); Sampled is for inputs read between texels. OpenGL thread.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ogl/DataVideoOGL.h"
#include "ogl/ShaderStorage.h"

namespace Kelpin::Ogl {

class Pass {
public:
    Pass(const ShaderStorage& storage, const ShaderSourceKeeper& program);
    Pass(const ShaderStorage& storage, const ShaderSources& program);
    Pass(const ShaderStorage& storage, BuiltinProgram program);
    Pass(const ShaderStorage& storage, ShaderProgram& program);

    Pass& PerPixel(std::string_view sampler, const DataVideoPtr& input) { return Bind(sampler, Rgba(input), true); }
    Pass& PerPixel(std::string_view sampler, const FramePtr& frame) { return Bind(sampler, frame, true); }
    Pass& Sampled(std::string_view sampler, const DataVideoPtr& input) { return Bind(sampler, Rgba(input), false); }
    Pass& Sampled(std::string_view sampler, const FramePtr& frame) { return Bind(sampler, frame, false); }
    /// For intermediate textures that are not frames, such as float buffers.
    Pass& PerPixel(std::string_view sampler, const TexturePtr& texture) { return Bind(sampler, texture, true); }
    Pass& Sampled(std::string_view sampler, const TexturePtr& texture) { return Bind(sampler, texture, false); }

    /// Binds `texture`, plain or array, for the program to write with imageStore in the image uniform
    /// `image`, to image units 0, 1, ... in the order they are named. The draw makes what it wrote
    /// visible to the reads of later draws and unbinds it.
    Pass& Writes(std::string_view image, const TexturePtr& texture);

    template <class T>
    Pass& Uniform(std::string_view name, const T& value) {
        program_.Uniform(name, value);
        return *this;
    }

    /// Draws the full-frame quad over the whole of `target`.
    void DrawInto(const Frame& target) const { DrawInto(target, storage_.Quad()); }
    void DrawInto(const Frame& target, const Quad& mesh) const { DrawInto(target.GetFirstTexture(), mesh); }
    void DrawInto(const Texture& target) const { DrawInto(target, storage_.Quad()); }
    void DrawInto(const Texture& target, const Quad& mesh) const;
    /// Draws the full-frame quad over the whole of the array texture `target`, whose layers take
    /// the program's outputs 0, 1, ... in turn.
    void DrawIntoLayers(const Texture& target) const;
    /// Draws a 3-D mesh, under the caller's blend and cull state.
    void DrawInto(const Frame& target, const Mesh3d& mesh) const;

    const ShaderProgram& Program() const { return program_; }

private:
    struct Input {
        TexturePtr texture;
        bool wholeTexels;
    };

    FramePtr Rgba(const DataVideoPtr& input) const;
    Pass& Bind(std::string_view sampler, const FramePtr& frame, bool wholeTexels) {
        return Bind(sampler, TexturePtr(&frame->GetFirstTexture()), wholeTexels);
    }
    Pass& Bind(std::string_view sampler, TexturePtr texture, bool wholeTexels);
    void BindAll(const Texture& targetTexture) const;
    void BindInputs(const Texture& targetTexture) const;
    // Makes what the draw wrote to images visible to later reads and unbinds the images.
    void EndImageWrites() const;

    const ShaderStorage& storage_;
    ShaderProgram& program_;
    std::vector<Input> inputs_;
    std::vector<TexturePtr> images_;
};

/// Samples `input` with nearest filtering until the end of the task when it is the size of
/// `target`: for a draw that reads it only at whole texels this gives the same picture at less
/// cost. Draws that read between texels must not use it.
void SampleWholeTexels(Texture& input, const Texture& target);

/// Keeps `texture` when it has this size and format (and these layers: 0 for a plain texture, else
/// an array texture of that many), else makes one that has: for the textures that passes keep
/// between frames.
void FitTexture(TexturePtr& texture, int width, int height, GLenum format, int layers = 0);

/// `texture`, sampled with nearest filtering from now on: integer textures are complete, and so
/// read, only so.
inline const TexturePtr& NearestSampled(const TexturePtr& texture) {
    texture->Tweak(Texture::Params::Nearest());
    return texture;
}

/// The programs that fade a picture by scaling its alpha by the uniform `alphaScale`, colour
/// kept: sampler `tex`, varying `TexCoord0`; each effect names its program itself. The vertex
/// shaders are the stock ones that also hand `alphaScale` on as the flat value `scale` (see
/// VShader::FullFrameWithFlat): one for the full-frame quads, one for 3-D meshes.
inline std::string AlphaScaleFullFrameVertex() {
    return VShader::FullFrameWithFlat("alphaScale", "scale");
}

inline constexpr const char* kAlphaScaleMeshVertex = R"glsl(
attribute vec3 vbo_xyz;
attribute vec2 vbo_uv;
uniform mat4 MVP;
uniform float alphaScale;
varying vec2 TexCoord0;
flat out float scale;

void main() {
    TexCoord0 = vbo_uv;
    scale = alphaScale;
    gl_Position = MVP * vec4(vbo_xyz, 1.0);
}
)glsl";

inline constexpr const char* kAlphaScaleFragment = R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
flat in float scale;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    gl_FragColor = vec4(color.rgb, color.a * scale);
}
)glsl";

/// Copies `picture` into the whole of `target` as it is, under the caller's blend state.
void DrawCopy(const Frame& target, const Frame& picture, const ShaderStorage& storage);

/// Copies a frame of premultiplied colour, such as a scratch frame composed with premultiplied
/// "over" or added up, into `target` as straight alpha; a transparent pixel becomes transparent
/// black.
void CopyUnpremultiplied(const Frame& target, const FramePtr& premultiplied, const ShaderStorage& storage);

/// Draws `picture` over `target` with opacity `opacity` (nothing at 0): the blend back of effects
/// that mix their result with their input by an intensity.
void DrawOver(const Frame& target, const Frame& picture, float opacity, const ShaderStorage& storage);

/// Blends a moving picture over the still one that the target already holds, as transitions do
/// that move one picture over the other: colour weighted by the moving picture's alpha, alpha
/// accumulated. Either may be an empty transparent placeholder. For an empty moving picture
/// `drawWindow` draws instead, and its alpha cuts the still picture's alpha down where it is
/// lower, colour kept; over an empty still picture `drawPicture` writes the moving picture's
/// colour and alpha unweighted where they are the larger.
void BlendMovingOverStill(const DataVideoOGL& still, const DataVideoOGL& moving,
                          const std::function<void()>& drawPicture, const std::function<void()>& drawWindow);

}  // namespace Kelpin::Ogl
