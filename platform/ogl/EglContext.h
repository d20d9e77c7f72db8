#pragma once
// The headless GL context of the OpenGL thread.

#include <string>

namespace Kelpin::Ogl {

class EglContext {
public:
    /// Makes a compatibility context current on the calling thread, with no display or surface.
    /// Throws with the reason when that fails.
    EglContext();
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace Kelpin::Ogl
