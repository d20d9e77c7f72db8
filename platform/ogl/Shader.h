#pragma once
// Shader sources, their registration at load, and compiled programs.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "ogl/Gl.h"
#include "proc/Color.h"

namespace Kelpin::Ogl {

namespace VShader {
/// The stock vertex shaders. FullFrame reads `vbo_xy_uv` (u, v, x, y) and passes `TexCoord0`;
/// Mesh3d reads `vbo_xyz`, `vbo_norm`, `vbo_uv`, transforms by `MVP` and passes `TexCoord0` and
/// `Normal`.
enum class Id { FullFrame = 0, Mesh3d = 1 };

/// The FullFrame vertex shader that also hands the float uniform `uniform` on to the fragments as
/// the flat value `flatValue` (`flat in float` there). The software renderer reads a flat value
/// once a triangle, where it reads a uniform again for every few pixels.
std::string FullFrameWithFlat(std::string_view uniform, std::string_view flatValue);

/// A uniform of GLSL type `type` that FullFrameWithFlats hands on as the flat value `flatValue`,
/// of the same type, or an int of 1 or 0 for a bool (flat bools are not allowed).
struct FlatUniform {
    std::string_view type;
    std::string_view uniform;
    std::string_view flatValue;
};

/// The FullFrame vertex shader that hands each of `values` on to the fragments as a flat value.
std::string FullFrameWithFlats(std::initializer_list<FlatUniform> values);
}  // namespace VShader

/// The sources of one named program: a stock vertex shader or its text, and the fragment text or
/// a function that makes it when the program is built. Sources do not change once made.
struct ShaderSources {
    /// What the copies of sources made from given text share: the storage keeps their program
    /// while one of them lives.
    struct Holder {};

    std::string name;
    std::variant<VShader::Id, std::string> vertex;
    std::variant<std::string, std::function<std::string()>> fragment;
    std::string sourceFile;
    /// Set only by FromText.
    std::shared_ptr<const Holder> holder = nullptr;
    /// The `#extension` lines that the fragment text needs, which must come before any code: they
    /// follow the version line.
    std::string extensions = {};

    /// Sources of texts that arrived at run time, from a user: their name need not tell them from
    /// other texts, since the storage finds their program again only for the same texts, and lets
    /// it go a while after the last copy of these sources (ShaderStorage::MakeShader).
    static ShaderSources FromText(std::string name, std::variant<VShader::Id, std::string> vertex, std::string fragment,
                                  std::string sourceFile);

    std::string VertexText() const;
    std::string FragmentText() const;
};

/// Registers a named program source for as long as it lives: a static object of the file that
/// owns the shader. Construction neither builds nor calls anything.
class ShaderSourceKeeper {
public:
    ShaderSourceKeeper(std::string name, std::variant<VShader::Id, std::string> vertex,
                       std::variant<std::string, std::function<std::string()>> fragment, std::string sourceFile,
                       std::string extensions = {});
    ~ShaderSourceKeeper();
    ShaderSourceKeeper(const ShaderSourceKeeper&) = delete;
    ShaderSourceKeeper& operator=(const ShaderSourceKeeper&) = delete;

    const ShaderSources& Sources() const { return sources_; }
    const std::string& Name() const { return sources_.name; }

    /// The names of every keeper alive, in registration order.
    static std::vector<const ShaderSources*> Registered();

private:
    ShaderSources sources_;
};

/// The text every program is compiled with ahead of its own: the version line, a fragment text's
/// `#extension` lines, the `kelpin_` functions for fragment shaders, and a line reset so that the
/// driver's log counts the program's own lines.
std::string VertexPrelude();
std::string FragmentPrelude(std::string_view extensions = {});

/// A linked program. Uniforms are set by name; a name the program does not declare is ignored.
/// OpenGL thread only.
class ShaderProgram {
public:
    ShaderProgram(std::string name, const std::string& vertexText, const std::string& fragmentText,
                  std::string_view extensions = {});
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    const std::string& Name() const { return name_; }
    GLuint Id() const { return id_; }

    void Use() const;
    bool UniformExists(std::string_view uniform) const;

    void Uniform(std::string_view uniform, int value) const;
    void Uniform(std::string_view uniform, float value) const;
    void Uniform(std::string_view uniform, double value) const { Uniform(uniform, static_cast<float>(value)); }
    void Uniform(std::string_view uniform, bool value) const { Uniform(uniform, value ? 1 : 0); }
    void Uniform(std::string_view uniform, const glm::vec2& value) const;
    void Uniform(std::string_view uniform, const glm::vec3& value) const;
    void Uniform(std::string_view uniform, const glm::vec4& value) const;
    void Uniform(std::string_view uniform, const glm::ivec2& value) const;
    void Uniform(std::string_view uniform, const glm::ivec4& value) const;
    void Uniform(std::string_view uniform, const glm::mat2& value, bool transpose = false) const;
    void Uniform(std::string_view uniform, const glm::mat3& value, bool transpose = false) const;
    void Uniform(std::string_view uniform, const glm::mat4& value, bool transpose = false) const;
    void Uniform(std::string_view uniform, const std::vector<float>& values) const;
    void Uniform(std::string_view uniform, const std::vector<glm::vec4>& values) const;
    void Uniform(std::string_view uniform, const Proc::ColorF& value) const;

private:
    GLint Location(std::string_view uniform) const;

    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    std::string name_;
    GLuint id_ = 0;
    mutable std::unordered_map<std::string, GLint, StringHash, std::equal_to<>> locations_;
};

}  // namespace Kelpin::Ogl
