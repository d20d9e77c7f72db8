// Headless EGL on Mesa: a configless, surfaceless compatibility context.
#include "ogl/EglContext.h"

#include <stdexcept>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <fmt/format.h>

#include "ogl/Gl.h"

namespace Kelpin::Ogl {
namespace {

// eglGetError reports the calling thread's latest EGL call, so Fail has to come straight after the
// call it names.
[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(fmt::format("No OpenGL context: {} failed (EGL error 0x{:x})", what, eglGetError()));
}

}  // namespace

EglContext::EglContext() {
    // The function belongs to an EGL extension, so its address is looked up at run time. A null
    // address selects the default display instead.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay != nullptr
                             ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                             : eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY) {
        Fail("eglGetPlatformDisplayEXT");
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
        Fail("eglInitialize");
    }
    display_ = display;
    // The bound API is a per-thread setting that starts as OpenGL ES. Without this call
    // eglCreateContext would not make a desktop GL context, which is why the other constructor
    // binds it too.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        Fail("eglBindAPI");
    }
    // glewInit queries the current context, so one has to be current before it runs.
    MakeCurrent(nullptr);
    glewExperimental = GL_TRUE;
    // Without a GLX display GLEW reports GLEW_ERROR_NO_GLX_DISPLAY, having loaded every entry point.
    const GLenum status = glewInit();
    if (status != GLEW_OK && status != GLEW_ERROR_NO_GLX_DISPLAY) {
        throw std::runtime_error(fmt::format("No OpenGL context: glewInit failed ({})",
                                             reinterpret_cast<const char*>(glewGetErrorString(status))));
    }
    // glCreateTextures entered core GL with 4.5, so a null pointer here stands for a driver that
    // is too old.
    if (glCreateTextures == nullptr) {
        throw std::runtime_error("No OpenGL context: the driver lacks OpenGL 4.5");
    }
}

// Plain new is used because the constructor is private and std::make_unique cannot reach it. The
// new context becomes current on the calling thread.
std::unique_ptr<EglContext> EglContext::SharingWith(const EglContext& share) {
    return std::unique_ptr<EglContext>(new EglContext(share.display_, share.context_));
}

std::unique_ptr<EglContext> EglContext::Apart(const EglContext& sameDisplay) {
    return std::unique_ptr<EglContext>(new EglContext(sameDisplay.display_, nullptr));
}

EglContext::EglContext(void* display, void* share) : display_(display), ownsDisplay_(false) {
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        Fail("eglBindAPI");
    }
    // GLEW's entry points are the process's, loaded once with the first context.
    MakeCurrent(share);
}

void EglContext::MakeCurrent(void* share) {
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    // No config is given because nothing is drawn to an EGL surface. Both contexts of a sharing
    // pair thus need no matching config.
    EGLContext context =
        eglCreateContext(display_, EGL_NO_CONFIG_KHR, share != nullptr ? share : EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        Fail("eglCreateContext");
    }
    context_ = context;
    if (eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE) {
        Fail("eglMakeCurrent");
    }
}

// A context that is still current is only marked for deletion, so it is released first. The
// release acts on the calling thread, so destroy the object on the thread that uses the context.
// Terminating the display affects the other contexts on it, so the owner must go last.
EglContext::~EglContext() {
    if (display_ != nullptr) {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != nullptr) {
            eglDestroyContext(display_, context_);
        }
        if (ownsDisplay_) {
            eglTerminate(display_);
        }
    }
}

}  // namespace Kelpin::Ogl
