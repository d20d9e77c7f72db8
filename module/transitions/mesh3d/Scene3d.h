#pragma once
// What the transitions drawn as 3-D meshes share: a scratch frame composed with
// premultiplied "over", and drawing a CPU mesh. The maths runs anywhere; the rest on the OpenGL
// thread.

#include <glm/glm.hpp>

#include "framework/DisplayAspect.h"
#include "framework/Pass.h"
#include "ogl/EnableState.h"
#include "ogl/Frame.h"
#include "ogl/Mesh.h"
#include "ogl/ShaderStorage.h"
#include "transitions/mesh3d/Camera3d.h"

namespace Kelpin::Ogl {

/// An RGBA frame shaped like `like`, attached to the storage's frame buffer and cleared to
/// transparent black.
FramePtr ClearedScratch(const Frame& like, const ShaderStorage& storage);

/// Blending on, with premultiplied "over": shaders that draw under it write premultiplied colour.
class PremultipliedOver {
public:
    PremultipliedOver();

private:
    EnableState blend_{GL_BLEND};
};

/// Uploads `mesh` for one draw and draws it with `pass` into `target`.
void DrawMesh(const Pass& pass, const Frame& target, const PackedMesh3d& mesh);

}  // namespace Kelpin::Ogl
