#include "ogl/TransferThread.h"

#include <chrono>
#include <stdexcept>

#include <glog/logging.h>

#include "ogl/EglContext.h"
#include "ogl/Texture.h"

namespace Kelpin::Ogl {
namespace {

/// The framebuffer that the transfer thread reads frames through, in its own context.
thread_local GLuint readFramebuffer = 0;

}  // namespace

TransferThread::TransferThread(const EglContext& share) {
    std::unique_lock lock(startMutex_);
    thread_ = std::thread([this, &share] { Loop(share); });
    started_.wait(lock, [this] { return hasStarted_; });
    if (!error_.empty()) {
        lock.unlock();
        thread_.join();
        throw std::runtime_error(error_);
    }
}

TransferThread::~TransferThread() {
    jobs_.Stop();
    thread_.join();
}

void TransferThread::Post(std::function<void()> job) {
    jobs_.Post(std::move(job));
}

void TransferThread::Drain() {
    jobs_.Drain();
}

void TransferThread::AwaitAndDelete(GLsync fence) {
    constexpr GLuint64 kSecond = std::chrono::nanoseconds(std::chrono::seconds(1)).count();
    GLenum status = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond);
    while (status == GL_TIMEOUT_EXPIRED) {
        status = glClientWaitSync(fence, 0, kSecond);
    }
    glDeleteSync(fence);
    if (status == GL_WAIT_FAILED) {
        throw std::runtime_error("Waiting for the OpenGL thread's work failed");
    }
}

void TransferThread::ReadRGBA8(const Texture& texture, uint8_t* pixels) {
    glNamedFramebufferTexture(readFramebuffer, GL_COLOR_ATTACHMENT0, texture.Id(), 0);
    glReadPixels(0, 0, texture.Width(), texture.Height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Attached, the texture would outlive its deletion on the OpenGL thread.
    glNamedFramebufferTexture(readFramebuffer, GL_COLOR_ATTACHMENT0, 0, 0);
}

void TransferThread::Loop(const EglContext& share) {
    std::unique_ptr<EglContext> context;
    try {
        context = EglContext::SharingWith(share);
        // Rows are tightly packed here as on the OpenGL thread: the setting is the context's.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glCreateFramebuffers(1, &readFramebuffer);
        glNamedFramebufferReadBuffer(readFramebuffer, GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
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
    glDeleteFramebuffers(1, &readFramebuffer);
}

}  // namespace Kelpin::Ogl
