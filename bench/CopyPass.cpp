/*
 * Draws one textured rectangle through bare OpenGL calls and waits for it to complete. The
 * constructor builds the textures, frame buffer, program and vertex state once, so that a timed
 * DrawAndFinish has only to bind, draw and finish. The helpers return plain GL names, which the
 * GlName members then own and delete. Those that query a status throw std::runtime_error when GL
 * reports failure.
 */
#include "CopyPass.h"

#include <array>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

namespace Kelpin::Bench {
namespace {

// Corners run from -1 to 1 and texture coordinates from 0 to 1: -1 * 0.5 + 0.5 = 0 and 1 * 0.5 +
// 0.5 = 1.
const char* const kVertexShader = R"glsl(#version 130
in vec2 position;
out vec2 texCoord;

void main() {
    texCoord = position * 0.5 + 0.5;
    gl_Position = vec4(position, 0.0, 1.0);
}
)glsl";

const char* const kFragmentShader = R"glsl(#version 130
uniform sampler2D source;
in vec2 texCoord;

void main() {
    gl_FragColor = texture(source, texCoord);
}
)glsl";

// With null `pixels` GL reserves the storage and leaves its contents undefined, which suits a
// target that the draw covers entirely.
GLuint MakeTexture(int width, int height, const void* pixels) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // GL's default minifying filter reads mipmaps. Only level 0 exists here, so without this line
    // the texture would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

void DeleteTexture(GLuint id) {
    glDeleteTextures(1, &id);
}

GLuint MakeFramebuffer(GLuint texture) {
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    glBindFramebuffer(GL_FRAMEBUFFER, id);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // The check looks at the frame buffer bound now, so it has to come before the unbinding.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        throw std::runtime_error(fmt::format("The copy's frame buffer is incomplete (0x{:x})", status));
    }
    return id;
}

GLuint CompileShader(GLenum type, const char* source) {
    const GLuint id = glCreateShader(type);
    glShaderSource(id, 1, &source, nullptr);
    glCompileShader(id);
    GLint compiled = GL_FALSE;
    glGetShaderiv(id, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        constexpr GLsizei kLogSize = 4096;
        std::string log(kLogSize, '\0');
        glGetShaderInfoLog(id, kLogSize, nullptr, log.data());
        // No GlName owns the shader yet, so it is deleted here before the throw, once its log has
        // been read.
        glDeleteShader(id);
        throw std::runtime_error("The copy's shader does not compile: " + log);
    }
    return id;
}

GLuint LinkProgram(GLuint vertexShader, GLuint fragmentShader) {
    const GLuint id = glCreateProgram();
    glAttachShader(id, vertexShader);
    glAttachShader(id, fragmentShader);
    // Takes effect only at the next link, so it must precede glLinkProgram. Location 0 is the one
    // MakeVertexArray enables.
    glBindAttribLocation(id, 0, "position");
    glLinkProgram(id);
    GLint linked = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        glDeleteProgram(id);
        throw std::runtime_error("The copy's program does not link");
    }
    return id;
}

GLuint MakeVertices() {
    // A triangle strip over the whole target.
    constexpr std::array<float, 8> kCorners{-1, -1, 1, -1, -1, 1, 1, 1};
    GLuint id = 0;
    glGenBuffers(1, &id);
    glBindBuffer(GL_ARRAY_BUFFER, id);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kCorners), kCorners.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return id;
}

GLuint MakeVertexArray(GLuint vertices) {
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    glBindVertexArray(id);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glEnableVertexAttribArray(0);
    // Two floats a corner, tightly packed. The call records the buffer bound at this moment in the
    // vertex array, which is why the buffer may be unbound afterwards.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return id;
}

}  // namespace

// Members are initialised in the order the class declares them, and later ones use the names of
// earlier ones: the frame buffer needs target_, the program both shaders, the vertex array
// vertices_. Keep that order when adding a member. `rgba` must hold at least width * height * 4
// bytes, since GL reads that many without knowing the vector's size.
CopyPass::CopyPass(int width, int height, const std::vector<uint8_t>& rgba)
    : width_(width),
      height_(height),
      source_(MakeTexture(width, height, rgba.data()), DeleteTexture),
      target_(MakeTexture(width, height, nullptr), DeleteTexture),
      framebuffer_(MakeFramebuffer(target_.Id()), [](GLuint id) { glDeleteFramebuffers(1, &id); }),
      vertexShader_(CompileShader(GL_VERTEX_SHADER, kVertexShader), [](GLuint id) { glDeleteShader(id); }),
      fragmentShader_(CompileShader(GL_FRAGMENT_SHADER, kFragmentShader), [](GLuint id) { glDeleteShader(id); }),
      program_(LinkProgram(vertexShader_.Id(), fragmentShader_.Id()), [](GLuint id) { glDeleteProgram(id); }),
      vertices_(MakeVertices(), [](GLuint id) { glDeleteBuffers(1, &id); }),
      vertexArray_(MakeVertexArray(vertices_.Id()), [](GLuint id) { glDeleteVertexArrays(1, &id); }) {}

void CopyPass::DrawAndFinish() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.Id());
    glViewport(0, 0, width_, height_);
    glUseProgram(program_.Id());
    // Sets the uniform of the program in use, so it follows glUseProgram. The 0 is the texture
    // unit activated next.
    glUniform1i(glGetUniformLocation(program_.Id(), "source"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source_.Id());
    glBindVertexArray(vertexArray_.Id());
    constexpr GLsizei kCorners = 4;
    glDrawArrays(GL_TRIANGLE_STRIP, 0, kCorners);
    // Without this the caller's clock could stop while the draw is still queued.
    glFinish();
    // The effects' tasks share this context: leave no binding of ours behind.
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL keeps an error flag until it is read, so this covers all the calls above.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        throw std::runtime_error(fmt::format("The copy left GL error 0x{:x}", error));
    }
}

}  // namespace Kelpin::Bench
