#pragma once
// ShaderStorage: what every task of the GL context shares: its programs (built once by name and
// kept), its frame buffer and its stock quads. OpenGL thread only.

#include <map>
#include <memory>
#include <string>

#include "ogl/Mesh.h"
#include "ogl/Shader.h"

namespace Kelpin::Ogl {

class Texture;

/// A frame buffer; Attach makes a texture the target of later draws and clears.
class Surface {
public:
    Surface();
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    /// Also sets the viewport to the whole texture.
    void Attach(const Texture& texture) const;

private:
    GLuint id_ = 0;
};

/// The built-in programs of GetShaderProgram.
enum class BuiltinProgram : int {
    Copy = 258,         ///< copies `tex`
    Overlay = 261,      ///< lays `texSrc` over `texDst`: `scaleoffset` places it, `extAlpha` fades it
    Mix = 262,          ///< mixes `tex0` and `tex1` by `extAlpha`
    MeshTexture = 263,  ///< draws a packed mesh textured from `tex`
    AreaAverage = 264,  ///< reduces `tex0` by averaging `tile_av_size` input pixels an output pixel
};

class ShaderStorage {
public:
    ShaderStorage();
    ~ShaderStorage();
    ShaderStorage(const ShaderStorage&) = delete;
    ShaderStorage& operator=(const ShaderStorage&) = delete;

    /// The program of that name, built on first request and kept. A build failure throws with
    /// the program's name and the driver's log.
    ShaderProgram& MakeShader(const ShaderSources& sources) const;
    ShaderProgram& MakeShader(const ShaderSourceKeeper& keeper) const { return MakeShader(keeper.Sources()); }
    ShaderProgram& GetShaderProgram(BuiltinProgram program) const;
    bool HasShader(const std::string& name) const { return programs_.contains(name); }
    std::size_t ProgramCount() const { return programs_.size(); }

    const Surface& FBO() const { return fbo_; }
    /// Texture (0, 0) at clip (-1, -1).
    const Ogl::Quad& Quad() const { return quad_; }
    /// The same with v reversed: texture (0, 0) at clip (-1, 1).
    const Ogl::Quad& FrameQuad() const { return frameQuad_; }

private:
    mutable std::map<std::string, std::unique_ptr<ShaderProgram>, std::less<>> programs_;
    Surface fbo_;
    Ogl::Quad quad_;
    Ogl::Quad frameQuad_;
};

}  // namespace Kelpin::Ogl
