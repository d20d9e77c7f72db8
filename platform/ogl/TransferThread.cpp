/*
 * Runs GL transfer jobs on a thread with its own context, and hands textures to a context that
 * shares nothing with the OpenGL thread's. The constructor waits until Loop has reported how its
 * start went; after that the two threads meet through the job queue. Work crosses contexts behind
 * a fence in both modes: a GLsync passed to AwaitAndDelete, or the EGL sync inside a
 * HandedTexture, which must be waited for before the texture's storage is touched.
 */
#include "ogl/TransferThread.h"

#include <chrono>
#include <stdexcept>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <fmt/format.h>
#include <glog/logging.h>

#include "ogl/EglContext.h"
#include "ogl/Texture.h"

namespace Kelpin::Ogl {
namespace {

/// The framebuffer that the transfer thread reads frames through, in its own context.
thread_local GLuint readFramebuffer = 0;

// Takes the error as an argument because eglGetError also resets it, so a caller with cleanup to
// do must read it first.
[[noreturn]] void FailHandOver(EGLint error) {
    throw std::runtime_error(fmt::format("A frame's texture cannot be handed over (EGL error 0x{:x})", error));
}

}  // namespace

TransferThread::TransferThread(const EglContext& share, Sharing sharing) {
    std::unique_lock lock(startMutex_);
    thread_ = std::make_unique<GlThread>([this, &share, sharing] { Loop(share, sharing); });
    // The mutex is held from before the thread starts, and the wait releases it, so Loop cannot
    // set hasStarted_ unnoticed. Waiting also keeps `share` valid: Loop takes it by reference and
    // does not touch it after reporting its start.
    started_.wait(lock, [this] { return hasStarted_; });
    if (!error_.empty()) {
        lock.unlock();
        thread_->Join();
        throw std::runtime_error(error_);
    }
}

TransferThread::~TransferThread() {
    // Stop has to come before Join, since Loop stays in Serve until the queue is stopped.
    jobs_.Stop();
    thread_->Join();
}

void TransferThread::Post(std::function<void()> job) {
    jobs_.Post(std::move(job));
}

void TransferThread::Drain() {
    jobs_.Drain();
}

void TransferThread::AwaitAndDelete(GLsync fence) {
    constexpr GLuint64 kSecond = std::chrono::nanoseconds(std::chrono::seconds(1)).count();
    // The first wait asks for a flush, which acts on the calling context only. Time running out is
    // no failure: the wait repeats in slices of one second, 1,000,000,000 ns, without limit.
    GLenum status = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond);
    while (status == GL_TIMEOUT_EXPIRED) {
        status = glClientWaitSync(fence, 0, kSecond);
    }
    // Deleted before the status is examined, so the fence is gone on the throwing path too and the
    // caller must not use it again.
    glDeleteSync(fence);
    if (status == GL_WAIT_FAILED) {
        throw std::runtime_error("Waiting for the OpenGL thread's work failed");
    }
}

void TransferThread::ReadRGBA8(const Texture& texture, uint8_t* pixels) {
    // Loop leaves this framebuffer bound for reading, so changing its attachment is enough to
    // direct glReadPixels at the texture.
    glNamedFramebufferTexture(readFramebuffer, GL_COLOR_ATTACHMENT0, texture.Id(), 0);
    glReadPixels(0, 0, texture.Width(), texture.Height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Attached, the texture would outlive its deletion on the OpenGL thread.
    glNamedFramebufferTexture(readFramebuffer, GL_COLOR_ATTACHMENT0, 0, 0);
}

void TransferThread::Loop(const EglContext& share, Sharing sharing) {
    std::unique_ptr<EglContext> context;
    try {
        // Rows are tightly packed here as on the OpenGL thread: the setting is the context's.
        if (sharing == Sharing::Shared) {
            // The read-back thread, which reads the OpenGL thread's textures through a framebuffer.
            context = EglContext::SharingWith(share);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glCreateFramebuffers(1, &readFramebuffer);
            glNamedFramebufferReadBuffer(readFramebuffer, GL_COLOR_ATTACHMENT0);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
        } else {
            // The upload thread, which writes them through HandedTexture.
            context = EglContext::Apart(share);
            if (glEGLImageTargetTextureStorageEXT == nullptr) {
                throw std::runtime_error("The driver cannot make a texture of an EGL image");
            }
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        }
    } catch (const std::exception& error) {
        const std::lock_guard lock(startMutex_);
        error_ = error.what();
    }
    {
        const std::lock_guard lock(startMutex_);
        hasStarted_ = true;
    }
    started_.notify_all();
    if (!context) {
        return;
    }
    jobs_.Serve([](const std::function<void()>& job) {
        try {
            job();
        } catch (const std::exception& error) {
            LOG(ERROR) << "Transfer failed: " << error.what();
        }
    });
    // On an upload thread the name is still 0, which GL ignores. The context is destroyed only
    // when Loop returns, so it still exists for this call.
    glDeleteFramebuffers(1, &readFramebuffer);
}

HandedTexture::HandedTexture(const Texture& texture) : display_(eglGetCurrentDisplay()) {
    const EGLAttrib attributes[] = {EGL_GL_TEXTURE_LEVEL, 0, EGL_NONE};
    image_ = eglCreateImage(display_, eglGetCurrentContext(), EGL_GL_TEXTURE_2D,
                            reinterpret_cast<EGLClientBuffer>(static_cast<uintptr_t>(texture.Id())), attributes);
    if (image_ == EGL_NO_IMAGE) {
        FailHandOver(eglGetError());
    }
    fence_ = eglCreateSync(display_, EGL_SYNC_FENCE, nullptr);
    if (fence_ == EGL_NO_SYNC) {
        // The error is read before the image goes, whose destruction would set another.
        const EGLint error = eglGetError();
        // A constructor that throws gets no destructor call, so the image has to be released here.
        eglDestroyImage(display_, image_);
        FailHandOver(error);
    }
    // The fence is waited for in another context, which cannot flush this one.
    glFlush();
}

HandedTexture::~HandedTexture() {
    // The display was stored at construction, so neither call depends on the current context of
    // the destroying thread.
    eglDestroySync(display_, fence_);
    eglDestroyImage(display_, image_);
}

void HandedTexture::Use(const std::function<void(GLuint texture)>& use) const {
    if (eglClientWaitSync(display_, fence_, 0, EGL_FOREVER) != EGL_CONDITION_SATISFIED) {
        throw std::runtime_error("Waiting for the OpenGL thread's work failed");
    }
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glEGLImageTargetTextureStorageEXT(texture, image_, nullptr);
    try {
        use(texture);
    } catch (...) {
        // Only this context's name for the texture goes; the storage stays with the original
        // texture and the image. Both ways out delete it, so `use` must not keep the name.
        glDeleteTextures(1, &texture);
        throw;
    }
    glDeleteTextures(1, &texture);
}

}  // namespace Kelpin::Ogl
