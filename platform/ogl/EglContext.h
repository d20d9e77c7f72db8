#pragma once
// The headless GL contexts of the OpenGL thread and of the threads that transfer frames.

#include <memory>
#include <string>

namespace Kelpin::Ogl {

class EglContext {
public:
    /// Makes a compatibility context current on the calling thread, with no display or surface.
    /// Throws with the reason when that fails.
    EglContext();
    /// The same, for a context that shares textures, buffers and fences with `share`, which may
    /// be current on another thread and must outlive this one.
    static std::unique_ptr<EglContext> SharingWith(const EglContext& share);
    /// The same, for a context on the display of `sameDisplay` that shares nothing with it.
    static std::unique_ptr<EglContext> Apart(const EglContext& sameDisplay);
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

private:
    EglContext(void* display, void* share);

    /// Creates the context, sharing with `share` unless it is null, and makes it current.
    void MakeCurrent(void* share);

    void* display_ = nullptr;
    void* context_ = nullptr;
    /// The first context initialises the display and terminates it; a sharing one uses it.
    bool ownsDisplay_ = true;
};

}  // namespace Kelpin::Ogl
