#pragma once
// Meshes: vertex and index buffers with the attribute layouts of the stock vertex shaders. Built,
// drawn and destroyed on the OpenGL thread; the packed (CPU) forms may be built anywhere.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "ogl/Gl.h"

namespace Kelpin::Ogl {

class ShaderProgram;

/// One GL buffer object.
class GLBuffer {
public:
    GLBuffer(GLenum target, const void* data, std::size_t bytes, GLenum usage);
    ~GLBuffer();
    GLBuffer(const GLBuffer&) = delete;
    GLBuffer& operator=(const GLBuffer&) = delete;

    /// Buffers alive, so that one left behind shows. Any thread.
    static std::size_t LiveCount();

    void Bind() const;
    /// Rewrites part of the buffer.
    void UpdateBuffer(const void* data, std::size_t bytes, std::size_t offset) const;
    std::size_t Bytes() const { return bytes_; }

private:
    GLenum target_;
    GLuint id_ = 0;
    std::size_t bytes_;
};

/// Textured 2-D quads: four floats a vertex (u, v, x, y), attribute `vbo_xy_uv`.
struct PackedMesh {
    std::vector<float> vertices;
    std::vector<uint32_t> indices;

    void ReserveQuad(std::size_t quads);
    void Clear();

    /// One quad of four vertices in order round it (16 floats), as two triangles.
    static PackedMesh OneQuad(std::vector<float> vertices);
};

/// An indexed mesh of `vbo_xy_uv` vertices.
class Quad {
public:
    /// The full-frame quad: texture (0, 0) at clip (-1, -1); with `flipV` texture v runs the other way.
    explicit Quad(bool flipV = false);
    Quad(const PackedMesh& mesh, GLenum usage);

    /// Binds the buffers and the attribute.
    void Activate() const;
    /// Draws with the program (which it makes current).
    void Draw(const ShaderProgram& program) const;
    /// Rewrites vertex data, e.g. the 64 bytes of a single quad.
    void UpdateVertices(const void* data, std::size_t bytes, std::size_t offset = 0) const;

private:
    GLBuffer vertices_;
    GLBuffer indices_;
    GLsizei indexCount_;
};

/// A 3-D mesh on the CPU: positions, normals, texture coordinates and triangle indices.
struct PackedMesh3d {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> indices;

    uint32_t AddPoint(const glm::vec3& position, const glm::vec3& normal, const glm::vec2& uv);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    /// A flat quad in the z = 0 plane from corner (x0, y0) to (x1, y1) with texture corners (u0,
    /// v0) to (u1, v1); normal (0, 0, 1).
    void AddQuad(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& uv0, const glm::vec2& uv1);
    /// A quad through four corners in order, with their texture coordinates; the normal is that
    /// of the first triangle.
    void AddQuad(const glm::vec3 (&corners)[4], const glm::vec2 (&uvs)[4]);
    /// Replaces the texture coordinates of quad `quad` (four points from 4 x quad).
    void ReplaceQuadUV(std::size_t quad, const glm::vec2 (&newUvs)[4]);
    void Clear();
};

/// A 3-D mesh on the GPU: attributes `vbo_xyz`, `vbo_norm`, `vbo_uv`.
class Mesh3d {
public:
    Mesh3d(const PackedMesh3d& mesh, GLenum usage);
    void Activate() const;
    void Draw(const ShaderProgram& program) const;
    /// Uploads a mesh of the same shape.
    void Update(const PackedMesh3d& mesh) const;

private:
    GLBuffer positions_;
    GLBuffer normals_;
    GLBuffer uvs_;
    GLBuffer indices_;
    GLsizei indexCount_;
};

/// Points or lines in clip space: attribute `vbo_xy`.
class Mesh2d {
public:
    Mesh2d(const std::vector<glm::vec2>& points, GLenum mode, GLenum usage);
    void Activate() const;
    void Draw(const ShaderProgram& program) const;

private:
    GLBuffer points_;
    GLenum mode_;
    GLsizei count_;
};

/// Coloured points or lines: attributes `vbo_xy` and `vbo_color` (RGBA).
class ColoredMesh2d {
public:
    ColoredMesh2d(const std::vector<glm::vec2>& points, const std::vector<glm::vec4>& colors, GLenum mode,
                  GLenum usage);
    void Activate() const;
    void Draw(const ShaderProgram& program) const;

private:
    GLBuffer points_;
    GLBuffer colors_;
    GLenum mode_;
    GLsizei count_;
};

/// Attribute locations every program is linked with.
namespace Attribute {
inline constexpr GLuint kXYUV = 0;
inline constexpr GLuint kXYZ = 0;
inline constexpr GLuint kNormal = 1;
inline constexpr GLuint kUV = 2;
inline constexpr GLuint kXY = 0;
inline constexpr GLuint kColor = 1;
}  // namespace Attribute

}  // namespace Kelpin::Ogl
