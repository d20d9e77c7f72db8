/*
 * Turns shader text into linked GL programs and keeps a registry of the sources that are declared
 * as objects. A source yields its vertex and fragment text, a prelude is put before each, and the
 * program's constructor compiles both stages, fixes the attribute locations and links. A failure
 * at any of these steps frees the GL objects made so far and throws with the driver's log. After
 * that the program sets uniforms by name through a cache of locations. The registry has its own
 * mutex, but the location cache has none, so a program belongs on the OpenGL thread.
 */
#include "ogl/Shader.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>

#include "ogl/Mesh.h"
#include "ogl/Prelude.glsl.h"

namespace Kelpin::Ogl {
namespace {

/// The first line of a driver's log that reports an error, or its first line that says anything.
std::string FirstError(const std::string& log) {
    std::string first;
    std::size_t start = 0;
    while (start < log.size()) {
        // A last line without a newline makes find return npos, which min turns into the log's
        // size; start then moves past the end and the loop stops.
        const std::size_t end = std::min(log.find('\n', start), log.size());
        const std::string line = log.substr(start, end - start);
        if (line.find("error") != std::string::npos) {
            return line;
        }
        // Only the first line with visible text is kept as the fallback; an empty or blank log
        // gives an empty string.
        if (first.empty() && line.find_first_not_of(" \t\r") != std::string::npos) {
            first = line;
        }
        start = end + 1;
    }
    return first;
}

// The attribute packs u, v, x, y as Quad's vertices do, so vertex (0, 0, -1, -1) puts texture
// corner (0, 0) at the clip corner (-1, -1).
constexpr const char* kFullFrameVertex = R"glsl(
attribute vec4 vbo_xy_uv;
varying vec2 TexCoord0;

void main() {
    TexCoord0 = vbo_xy_uv.xy;
    gl_Position = vec4(vbo_xy_uv.zw, 0.0, 1.0);
}
)glsl";

// The normal is passed on as stored, without MVP, so it stays in the mesh's own space.
constexpr const char* kMesh3dVertex = R"glsl(
attribute vec3 vbo_xyz;
attribute vec3 vbo_norm;
attribute vec2 vbo_uv;
uniform mat4 MVP;
varying vec2 TexCoord0;
varying vec3 Normal;

void main() {
    TexCoord0 = vbo_uv;
    Normal = vbo_norm;
    gl_Position = MVP * vec4(vbo_xyz, 1.0);
}
)glsl";

// GLSL 1.30 numbers the line after `#line n` as n + 1, so this makes the program's first line 1.
constexpr const char* kLineReset = "#line 0\n";

// The pointers are not owned: each points into a living ShaderSourceKeeper, and the mutex must be
// held to read or change the list.
struct KeeperRegistry {
    std::mutex mutex;
    std::vector<const ShaderSources*> sources;
};

KeeperRegistry& Keepers() {
    // Built on first use, so keepers that are static objects in other source files can register in
    // any order of initialisation. It is also complete before the first such keeper is, and so is
    // destroyed after it.
    static KeeperRegistry registry;
    return registry;
}

// Returns a shader that the caller must delete; on failure it is deleted here and the exception
// carries the log.
GLuint Compile(const std::string& programName, GLenum stage, const std::string& text) {
    const GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the closing zero and may be 0 when there is no log, so at
        // least one byte is kept. The resize below cuts at the first zero: "abc" reported as 4
        // bytes ends up as 3.
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        glDeleteShader(shader);
        log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
        // The first line is all that many callers show, so it carries the driver's first error.
        throw std::runtime_error(fmt::format("Program \"{}\": the {} shader does not compile: {}\n{}", programName,
                                             stage == GL_VERTEX_SHADER ? "vertex" : "fragment", FirstError(log), log));
    }
    return shader;
}

}  // namespace

// Each call makes a Holder of its own, which the sources of a ShaderSourceKeeper are not given.
ShaderSources ShaderSources::FromText(std::string name, std::variant<VShader::Id, std::string> vertex,
                                      std::string fragment, std::string sourceFile) {
    return {std::move(name), std::move(vertex), std::move(fragment), std::move(sourceFile),
            std::make_shared<const Holder>()};
}

std::string ShaderSources::VertexText() const {
    if (const auto* stock = std::get_if<VShader::Id>(&vertex)) {
        // Any stock id other than FullFrame gets the 3-D mesh shader, so a new id needs a case of
        // its own here.
        return *stock == VShader::Id::FullFrame ? kFullFrameVertex : kMesh3dVertex;
    }
    return std::get<std::string>(vertex);
}

std::string ShaderSources::FragmentText() const {
    if (const auto* text = std::get_if<std::string>(&fragment)) {
        return *text;
    }
    // The function runs again at each call and its text is not kept.
    return std::get<std::function<std::string()>>(fragment)();
}

ShaderSourceKeeper::ShaderSourceKeeper(std::string name, std::variant<VShader::Id, std::string> vertex,
                                       std::variant<std::string, std::function<std::string()>> fragment,
                                       std::string sourceFile, std::string extensions)
    : sources_{std::move(name), std::move(vertex), std::move(fragment), std::move(sourceFile)} {
    // Set before the registration below, so that no other thread can find the sources half filled.
    sources_.extensions = std::move(extensions);
    auto& registry = Keepers();
    const std::lock_guard lock(registry.mutex);
    // The address of the member itself is registered, and the destructor erases by that same
    // address, so a keeper must stay where it was built.
    registry.sources.push_back(&sources_);
}

ShaderSourceKeeper::~ShaderSourceKeeper() {
    auto& registry = Keepers();
    const std::lock_guard lock(registry.mutex);
    std::erase(registry.sources, &sources_);
}

std::vector<const ShaderSources*> ShaderSourceKeeper::Registered() {
    auto& registry = Keepers();
    const std::lock_guard lock(registry.mutex);
    // Copied under the lock, so the caller can walk the list without it; the pointers are good
    // only while their keepers live.
    return registry.sources;
}

namespace VShader {

std::string FullFrameWithFlat(std::string_view uniform, std::string_view flatValue) {
    return FullFrameWithFlats({{"float", uniform, flatValue}});
}

// Copies uniforms to flat outputs once per vertex, so that the fragment shader can read them as
// inputs.
std::string FullFrameWithFlats(std::initializer_list<FlatUniform> values) {
    std::string uniforms;
    std::string flats;
    std::string assignments;
    for (const auto& [type, uniform, flatValue] : values) {
        // GLSL allows no bool between stages, so one travels as an int: {"bool", "on", "vOn"}
        // gives "flat out int vOn;" and "vOn = on ? 1 : 0;". The fragment shader must declare it
        // as a flat int as well.
        const bool isBool = type == "bool";
        uniforms += fmt::format("uniform {} {};\n", type, uniform);
        flats += fmt::format("flat out {} {};\n", isBool ? "int" : type, flatValue);
        assignments += isBool ? fmt::format("    {} = {} ? 1 : 0;\n", flatValue, uniform)
                              : fmt::format("    {} = {};\n", flatValue, uniform);
    }
    // Doubled braces are literal ones to fmt, and the numbered fields take the three lists built
    // above.
    return fmt::format(R"glsl(
attribute vec4 vbo_xy_uv;
{0}varying vec2 TexCoord0;
{1}
void main() {{
    TexCoord0 = vbo_xy_uv.xy;
{2}    gl_Position = vec4(vbo_xy_uv.zw, 0.0, 1.0);
}}
)glsl",
                       uniforms, flats, assignments);
}

}  // namespace VShader

std::string VertexPrelude() {
    return std::string(kGlslVersion) + kLineReset;
}

std::string FragmentPrelude(std::string_view extensions) {
    // Extension directives must come before any other GLSL code, hence their place ahead of the
    // functions. The line reset comes last, so that the driver's line numbers count from the
    // effect's own text.
    return std::string(kGlslVersion).append(extensions) + kFragmentFunctions + kLineReset;
}

ShaderProgram::ShaderProgram(std::string name, const std::string& vertexText, const std::string& fragmentText,
                             std::string_view extensions)
    : name_(std::move(name)) {
    const GLuint vertex = Compile(name_, GL_VERTEX_SHADER, VertexPrelude() + vertexText);
    GLuint fragment = 0;
    // The destructor does not run for a constructor that throws, so the vertex shader is freed
    // here.
    try {
        fragment = Compile(name_, GL_FRAGMENT_SHADER, FragmentPrelude(extensions) + fragmentText);
    } catch (...) {
        glDeleteShader(vertex);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vertex);
    glAttachShader(id_, fragment);
    // Locations take effect only at linking, so they are bound first. Names the program lacks are
    // ignored, which lets one list serve every layout; several share a number because a program
    // uses one layout at a time.
    glBindAttribLocation(id_, Attribute::kXYUV, "vbo_xy_uv");
    glBindAttribLocation(id_, Attribute::kXYZ, "vbo_xyz");
    glBindAttribLocation(id_, Attribute::kNormal, "vbo_norm");
    glBindAttribLocation(id_, Attribute::kUV, "vbo_uv");
    glBindAttribLocation(id_, Attribute::kXY, "vbo_xy");
    glBindAttribLocation(id_, Attribute::kColor, "vbo_color");
    glLinkProgram(id_);
    // The linked program keeps its own executable, so the shaders can go whether or not linking
    // worked.
    glDetachShader(id_, vertex);
    glDetachShader(id_, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(id_, length, nullptr, log.data());
        glDeleteProgram(id_);
        log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
        throw std::runtime_error(fmt::format("Program \"{}\" does not link: {}\n{}", name_, FirstError(log), log));
    }
}

ShaderProgram::~ShaderProgram() {
    glDeleteProgram(id_);
}

void ShaderProgram::Use() const {
    glUseProgram(id_);
}

// A missing uniform is cached too, as -1, so the driver is asked once per name.
GLint ShaderProgram::Location(std::string_view uniform) const {
    if (const auto found = locations_.find(uniform); found != locations_.end()) {
        return found->second;
    }
    // A string_view need not end in a zero, which glGetUniformLocation requires.
    const std::string key(uniform);
    const GLint location = glGetUniformLocation(id_, key.c_str());
    locations_.emplace(key, location);
    return location;
}

bool ShaderProgram::UniformExists(std::string_view uniform) const {
    return Location(uniform) >= 0;
}

// This and the overloads below name the program directly, so Use is not needed first. A uniform
// the program lacks has location -1, which GL ignores silently.
void ShaderProgram::Uniform(std::string_view uniform, int value) const {
    glProgramUniform1i(id_, Location(uniform), value);
}
void ShaderProgram::Uniform(std::string_view uniform, float value) const {
    glProgramUniform1f(id_, Location(uniform), value);
}
void ShaderProgram::Uniform(std::string_view uniform, const glm::vec2& value) const {
    glProgramUniform2fv(id_, Location(uniform), 1, glm::value_ptr(value));
}
void ShaderProgram::Uniform(std::string_view uniform, const glm::vec3& value) const {
    glProgramUniform3fv(id_, Location(uniform), 1, glm::value_ptr(value));
}
void ShaderProgram::Uniform(std::string_view uniform, const glm::vec4& value) const {
    glProgramUniform4fv(id_, Location(uniform), 1, glm::value_ptr(value));
}
void ShaderProgram::Uniform(std::string_view uniform, const glm::ivec2& value) const {
    glProgramUniform2iv(id_, Location(uniform), 1, glm::value_ptr(value));
}
void ShaderProgram::Uniform(std::string_view uniform, const glm::ivec4& value) const {
    glProgramUniform4iv(id_, Location(uniform), 1, glm::value_ptr(value));
}
// glm stores matrices by column, as GL expects, so transpose is only for values laid out by row.
void ShaderProgram::Uniform(std::string_view uniform, const glm::mat2& value, bool transpose) const {
    glProgramUniformMatrix2fv(id_, Location(uniform), 1, transpose ? GL_TRUE : GL_FALSE, glm::value_ptr(value));
}
void ShaderProgram::Uniform(std::string_view uniform, const glm::mat3& value, bool transpose) const {
    glProgramUniformMatrix3fv(id_, Location(uniform), 1, transpose ? GL_TRUE : GL_FALSE, glm::value_ptr(value));
}
void ShaderProgram::Uniform(std::string_view uniform, const glm::mat4& value, bool transpose) const {
    glProgramUniformMatrix4fv(id_, Location(uniform), 1, transpose ? GL_TRUE : GL_FALSE, glm::value_ptr(value));
}
void ShaderProgram::Uniform(std::string_view uniform, const std::vector<float>& values) const {
    glProgramUniform1fv(id_, Location(uniform), static_cast<GLsizei>(values.size()), values.data());
}
void ShaderProgram::Uniform(std::string_view uniform, const std::vector<glm::vec4>& values) const {
    // front() may not be called on an empty vector; the count is then 0 and nothing is written.
    glProgramUniform4fv(id_, Location(uniform), static_cast<GLsizei>(values.size()),
                        values.empty() ? nullptr : glm::value_ptr(values.front()));
}
void ShaderProgram::Uniform(std::string_view uniform, const Proc::ColorF& value) const {
    glProgramUniform4f(id_, Location(uniform), value.r, value.g, value.b, value.a);
}

}  // namespace Kelpin::Ogl
