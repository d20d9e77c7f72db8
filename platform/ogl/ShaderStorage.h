#pragma once
// ShaderStorage: what every task of the GL context shares: its programs (built once and kept
// while they are wanted), its frame buffer and its stock quads. OpenGL thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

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
    /// Makes `textures`, all of one size, the targets of a fragment shader's outputs 0, 1, ... (at
    /// most kMostTargets); the viewport covers them. The next single Attach draws into one again.
    void Attach(std::span<const Texture* const> textures) const;
    /// Makes the layers of the array texture `texture` (at most kMostTargets) the targets of a
    /// fragment shader's outputs 0, 1, ... in turn; the viewport covers them.
    void AttachLayers(const Texture& texture) const;

    static constexpr int kMostTargets = 8;

private:
    /// Draws into outputs 0 .. count - 1, now attached, over the whole of `first`'s size.
    void Target(int count, const Texture& first) const;

    GLuint id_ = 0;
    mutable int attached_ = 1;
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

    /// The program of those sources, built on first request. The module's own programs are
    /// found by name and kept. A program of given text (ShaderSources::FromText) is found only
    /// for the same texts, whatever their name, and lives while a copy of its sources does; after
    /// that it stays among the kIdlePrograms let go last, so that a text that comes back soon is
    /// not built again, until Finish. The reference is good while the sources are. A build
    /// failure throws with the program's name and the driver's log.
    ShaderProgram& MakeShader(const ShaderSources& sources) const;
    ShaderProgram& MakeShader(const ShaderSourceKeeper& keeper) const { return MakeShader(keeper.Sources()); }
    ShaderProgram& GetShaderProgram(BuiltinProgram program) const;
    bool HasShader(const std::string& name) const { return programs_.contains(name); }
    std::size_t ProgramCount() const;
    /// The programs of given text kept, held or idle.
    std::size_t GivenProgramCount() const;
    /// The programs built so far.
    std::size_t BuildCount() const { return builds_; }

    /// Programs of given text whose sources are all gone that are kept for their texts' return.
    static constexpr std::size_t kIdlePrograms = 16;
    /// Lets go of every program of given text whose sources are all gone.
    void ReleaseIdlePrograms() const;

    const Surface& FBO() const { return fbo_; }
    /// Texture (0, 0) at clip (-1, -1).
    const Ogl::Quad& Quad() const { return quad_; }
    /// The same with v reversed: texture (0, 0) at clip (-1, 1).
    const Ogl::Quad& FrameQuad() const { return frameQuad_; }

private:
    struct Entry {
        std::unique_ptr<ShaderProgram> program;
        /// Only for programs of given text: the texts, and the sources that share the program.
        bool given = false;
        std::string vertexText;
        std::string fragmentText;
        std::vector<std::weak_ptr<const ShaderSources::Holder>> holders;
        uint64_t lastUse = 0;

        bool Idle() const;
    };

    /// Keeps the kIdlePrograms idle programs used last.
    void LimitIdlePrograms() const;
    void EraseEntries(const std::function<bool(const Entry&)>& erase) const;

    /// Programs of given text may share a name, so a name holds a list.
    mutable std::map<std::string, std::vector<Entry>, std::less<>> programs_;
    mutable uint64_t uses_ = 0;
    mutable std::size_t builds_ = 0;
    Surface fbo_;
    Ogl::Quad quad_;
    Ogl::Quad frameQuad_;
};

}  // namespace Kelpin::Ogl
