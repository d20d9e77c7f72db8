#include "ogl/TransferThread.h"

#include <chrono>
#include <stdexcept>

#include <glog/logging.h>

#include "ogl/EglContext.h"

namespace Kelpin::Ogl {

TransferThread::TransferThread(const EglContext& share) {
    std::unique_lock lock(mutex_);
    thread_ = std::thread([this, &share] { Loop(share); });
    wake_.wait(lock, [this] { return started_; });
    if (!error_.empty()) {
        lock.unlock();
        thread_.join();
        throw std::runtime_error(error_);
    }
}

TransferThread::~TransferThread() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TransferThread::Post(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void TransferThread::Drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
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
        const std::lock_guard lock(mutex_);
        error_ = error.what();
    }
    {
        const std::lock_guard lock(mutex_);
        started_ = true;
    }
    wake_.notify_all();
    if (!context) {
        return;
    }
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                break;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        try {
            job();
        } catch (const std::exception& error) {
            LOG(ERROR) << "Transfer failed: " << error.what();
        }
        // The job's captures (frames among them) go before anyone waiting to drain is told.
        job = nullptr;
        {
            const std::lock_guard lock(mutex_);
            busy_ = false;
        }
        idle_.notify_all();
    }
}

}  // namespace Kelpin::Ogl
