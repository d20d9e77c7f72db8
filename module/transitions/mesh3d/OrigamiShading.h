#pragma once
// The shading that the three origami folds share: one program text, lit by one light, and the
// pass that sets its uniforms. OpenGL thread.

#include "framework/Pass.h"
#include "ogl/Shader.h"
#include "transitions/mesh3d/OrigamiGeometry.h"

namespace Kelpin::Ogl {

/// The sources of an origami program named `name`, registered from the file `sourceFile`.
ShaderSourceKeeper OrigamiProgram(const char* name, const char* sourceFile);

/// A pass of the fold's program with the camera and the light set; the caller binds `tex`.
Pass OrigamiPass(const ShaderStorage& storage, const ShaderSourceKeeper& program, const OrigamiCamera& camera);

/// The input as RGBA, sampled with nearest filtering for the rest of the task: drawn at rest into
/// the double-size frame, each pixel then fills its own 2 x 2 block and the picture scales back
/// down unchanged.
FramePtr NearestInput(const DataVideoPtr& input, const ShaderStorage& storage);

/// A frame of twice the size of `like`, attached and cleared: the folds draw into it and scale it
/// down, which smooths their edges. A side that the GL cannot double is kept, unsmoothed.
FramePtr DoubleSizeScratch(const Frame& like, const ShaderStorage& storage);

}  // namespace Kelpin::Ogl
