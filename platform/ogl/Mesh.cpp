/*
 * Builds vertex data in memory and holds it in GL buffers for drawing. The packed types collect
 * points and indices on the CPU; the mesh types copy them into buffers when constructed, after
 * which the packed data may be changed or dropped. To draw, call Activate, which binds the buffers
 * and describes their layout to the current context, and then Draw, which relies on those
 * bindings. Buffers are created, used and deleted with a GL context current.
 */
#include "ogl/Mesh.h"

#include <array>
#include <atomic>
#include <iterator>
#include <utility>

#include "ogl/Shader.h"

namespace Kelpin::Ogl {
namespace {

// Corners run around the quad, and the two triangles share the diagonal from 1 to 3. Both wind the
// same way, so face culling treats them alike.
constexpr uint32_t kQuadIndices[] = {0, 1, 3, 3, 1, 2};
constexpr int kFloatsPerVertex = 4;

// Each vertex is u, v, x, y, with positions from -1 to 1 covering the whole target. Unflipped, the
// bottom edge (y = -1) has v = 0 and the top edge v = 1; flipV swaps the two.
std::array<float, 16> FullFrameVertices(bool flipV) {
    const float v0 = flipV ? 1.0F : 0.0F;
    const float v1 = flipV ? 0.0F : 1.0F;
    return {0, v0, -1, -1, 1, v0, 1, -1, 1, v1, 1, 1, 0, v1, -1, 1};
}

template <class T>
std::size_t BytesOf(const std::vector<T>& values) {
    return values.size() * sizeof(T);
}

}  // namespace

namespace {

// Atomic because buffers may be made and deleted on several threads, each with its own context.
std::atomic<std::size_t> liveBuffers{0};

}  // namespace

GLBuffer::GLBuffer(GLenum target, const void* data, std::size_t bytes, GLenum usage) : target_(target), bytes_(bytes) {
    // glCreateBuffers and glNamedBufferData work on the id directly, so making a buffer leaves the
    // caller's bindings alone.
    glCreateBuffers(1, &id_);
    glNamedBufferData(id_, static_cast<GLsizeiptr>(bytes), data, usage);
    ++liveBuffers;
}

GLBuffer::~GLBuffer() {
    glDeleteBuffers(1, &id_);
    --liveBuffers;
}

std::size_t GLBuffer::LiveCount() {
    return liveBuffers.load();
}

void GLBuffer::Bind() const {
    glBindBuffer(target_, id_);
}

// The offset is in bytes. GL refuses a range that runs past the buffer's size with an error and
// writes nothing, so an update cannot make a buffer grow.
void GLBuffer::UpdateBuffer(const void* data, std::size_t bytes, std::size_t offset) const {
    glNamedBufferSubData(id_, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
}

// Counts on top of what is already stored: 10 more quads reserve room for 160 more floats and 60
// more indices. The sizes stay as they are.
void PackedMesh::ReserveQuad(std::size_t quads) {
    vertices.reserve(vertices.size() + quads * 4 * kFloatsPerVertex);
    indices.reserve(indices.size() + quads * 6);
}

// Expects four vertices of four floats, 16 in all, in corner order around the quad; the count is
// not checked.
PackedMesh PackedMesh::OneQuad(std::vector<float> vertices) {
    return {std::move(vertices), {std::begin(kQuadIndices), std::end(kQuadIndices)}};
}

void PackedMesh::Clear() {
    vertices.clear();
    indices.clear();
}

// The temporary array lives until the buffer's constructor returns, and GL has copied the data by
// then.
Quad::Quad(bool flipV)
    : vertices_(GL_ARRAY_BUFFER, FullFrameVertices(flipV).data(), sizeof(float) * 16, GL_STATIC_DRAW),
      indices_(GL_ELEMENT_ARRAY_BUFFER, kQuadIndices, sizeof(kQuadIndices), GL_STATIC_DRAW),
      indexCount_(6) {}

Quad::Quad(const PackedMesh& mesh, GLenum usage)
    : vertices_(GL_ARRAY_BUFFER, mesh.vertices.data(), BytesOf(mesh.vertices), usage),
      indices_(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.data(), BytesOf(mesh.indices), usage),
      indexCount_(static_cast<GLsizei>(mesh.indices.size())) {}

void Quad::Activate() const {
    vertices_.Bind();
    indices_.Bind();
    glEnableVertexAttribArray(Attribute::kXYUV);
    // The null pointer means offset 0 in the buffer bound to GL_ARRAY_BUFFER at this call, so the
    // vertex buffer has to be bound first. Stride 0 means tightly packed vertices.
    glVertexAttribPointer(Attribute::kXYUV, kFloatsPerVertex, GL_FLOAT, GL_FALSE, 0, nullptr);
}

void Quad::Draw(const ShaderProgram& program) const {
    program.Use();
    glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
}

void Quad::UpdateVertices(const void* data, std::size_t bytes, std::size_t offset) const {
    vertices_.UpdateBuffer(data, bytes, offset);
}

// Pushes to all three arrays together, which keeps them equally long so that one index serves
// position, normal and uv.
uint32_t PackedMesh3d::AddPoint(const glm::vec3& position, const glm::vec3& normal, const glm::vec2& uv) {
    positions.push_back(position);
    normals.push_back(normal);
    uvs.push_back(uv);
    return static_cast<uint32_t>(positions.size() - 1);
}

void PackedMesh3d::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    indices.insert(indices.end(), {a, b, c});
}

void PackedMesh3d::AddQuad(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& uv0, const glm::vec2& uv1) {
    const glm::vec3 corners[4] = {{p0.x, p0.y, 0}, {p1.x, p0.y, 0}, {p1.x, p1.y, 0}, {p0.x, p1.y, 0}};
    const glm::vec2 cornerUvs[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
    const glm::vec3 normal(0, 0, 1);
    // Indices are relative to the points already present: with 4 points stored, the new triangles
    // are 4, 5, 7 and 7, 5, 6.
    const auto first = static_cast<uint32_t>(positions.size());
    for (int i = 0; i < 4; ++i) {
        AddPoint(corners[i], normal, cornerUvs[i]);
    }
    AddTriangle(first, first + 1, first + 3);
    AddTriangle(first + 3, first + 1, first + 2);
}

void PackedMesh3d::AddQuad(const glm::vec3 (&corners)[4], const glm::vec2 (&cornerUvs)[4]) {
    // The normal comes from corners 0, 1 and 3 alone. Corners (0,0,0), (2,0,0), (2,3,0), (0,3,0)
    // give edges (2,0,0) and (0,3,0), a cross product of (0,0,6) and the normal (0,0,1). Reversing
    // the corner order turns the normal round.
    const glm::vec3 edgeA = corners[1] - corners[0];
    const glm::vec3 edgeB = corners[3] - corners[0];
    const glm::vec3 cross = glm::cross(edgeA, edgeB);
    const float length = glm::length(cross);
    // Edges that are parallel or of zero length have no normal; +z is used rather than dividing by
    // zero.
    const glm::vec3 normal = length > 0 ? cross / length : glm::vec3(0, 0, 1);
    const auto first = static_cast<uint32_t>(positions.size());
    for (int i = 0; i < 4; ++i) {
        AddPoint(corners[i], normal, cornerUvs[i]);
    }
    AddTriangle(first, first + 1, first + 3);
    AddTriangle(first + 3, first + 1, first + 2);
}

// Quad 2 covers uvs 8 to 11, which holds as long as the points were added in whole quads. An index
// beyond the end throws std::out_of_range.
void PackedMesh3d::ReplaceQuadUV(std::size_t quad, const glm::vec2 (&newUvs)[4]) {
    for (std::size_t i = 0; i < 4; ++i) {
        uvs.at(quad * 4 + i) = newUvs[i];
    }
}

void PackedMesh3d::Clear() {
    positions.clear();
    normals.clear();
    uvs.clear();
    indices.clear();
}

Mesh3d::Mesh3d(const PackedMesh3d& mesh, GLenum usage)
    : positions_(GL_ARRAY_BUFFER, mesh.positions.data(), BytesOf(mesh.positions), usage),
      normals_(GL_ARRAY_BUFFER, mesh.normals.data(), BytesOf(mesh.normals), usage),
      uvs_(GL_ARRAY_BUFFER, mesh.uvs.data(), BytesOf(mesh.uvs), usage),
      indices_(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.data(), BytesOf(mesh.indices), usage),
      indexCount_(static_cast<GLsizei>(mesh.indices.size())) {}

// Each glVertexAttribPointer call takes the array buffer bound at that moment, so every bind has
// to stay directly ahead of its own pointer call.
void Mesh3d::Activate() const {
    positions_.Bind();
    glEnableVertexAttribArray(Attribute::kXYZ);
    glVertexAttribPointer(Attribute::kXYZ, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    normals_.Bind();
    glEnableVertexAttribArray(Attribute::kNormal);
    glVertexAttribPointer(Attribute::kNormal, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    uvs_.Bind();
    glEnableVertexAttribArray(Attribute::kUV);
    glVertexAttribPointer(Attribute::kUV, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    indices_.Bind();
}

void Mesh3d::Draw(const ShaderProgram& program) const {
    program.Use();
    glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
    // Switched off so that a later mesh without normals or uvs does not read these buffers.
    // Drawing this mesh again therefore needs another Activate.
    glDisableVertexAttribArray(Attribute::kNormal);
    glDisableVertexAttribArray(Attribute::kUV);
}

// Indices and their count stay as constructed, so the new mesh should have the same points in the
// same order, with only their values changed.
void Mesh3d::Update(const PackedMesh3d& mesh) const {
    positions_.UpdateBuffer(mesh.positions.data(), BytesOf(mesh.positions), 0);
    normals_.UpdateBuffer(mesh.normals.data(), BytesOf(mesh.normals), 0);
    uvs_.UpdateBuffer(mesh.uvs.data(), BytesOf(mesh.uvs), 0);
}

// There is no index buffer: points are drawn in the order given, and the mode decides how they
// join.
Mesh2d::Mesh2d(const std::vector<glm::vec2>& points, GLenum mode, GLenum usage)
    : points_(GL_ARRAY_BUFFER, points.data(), BytesOf(points), usage),
      mode_(mode),
      count_(static_cast<GLsizei>(points.size())) {}

void Mesh2d::Activate() const {
    points_.Bind();
    glEnableVertexAttribArray(Attribute::kXY);
    glVertexAttribPointer(Attribute::kXY, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
}

void Mesh2d::Draw(const ShaderProgram& program) const {
    program.Use();
    glDrawArrays(mode_, 0, count_);
}

// Colours pair with points by position, one each. The draw count comes from the points, so there
// must be at least as many colours.
ColoredMesh2d::ColoredMesh2d(const std::vector<glm::vec2>& points, const std::vector<glm::vec4>& colors, GLenum mode,
                             GLenum usage)
    : points_(GL_ARRAY_BUFFER, points.data(), BytesOf(points), usage),
      colors_(GL_ARRAY_BUFFER, colors.data(), BytesOf(colors), usage),
      mode_(mode),
      count_(static_cast<GLsizei>(points.size())) {}

void ColoredMesh2d::Activate() const {
    points_.Bind();
    glEnableVertexAttribArray(Attribute::kXY);
    glVertexAttribPointer(Attribute::kXY, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    colors_.Bind();
    glEnableVertexAttribArray(Attribute::kColor);
    glVertexAttribPointer(Attribute::kColor, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
}

void ColoredMesh2d::Draw(const ShaderProgram& program) const {
    program.Use();
    glDrawArrays(mode_, 0, count_);
    // The colour array is switched off for the next mesh, so Activate is needed before each Draw.
    glDisableVertexAttribArray(Attribute::kColor);
}

}  // namespace Kelpin::Ogl
