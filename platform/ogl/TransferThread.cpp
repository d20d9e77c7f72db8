#include "ogl/TransferThread.h"

#include <chrono>
#include <stdexcept>

#include <glog/logging.h>

#include "ogl/EglContext.h"

namespace Kelpin::Ogl {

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

void TransferThread::Loop(const EglContext& share) {
    std::unique_ptr<EglContext> context;
    try {
        context = EglContext::SharingWith(share);
        // Rows are tightly packed here as on the OpenGL thread: the setting is the context's.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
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
}

}  // namespace Kelpin::Ogl
