#include "ogl/DataVideoOGL.h"

#include <future>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>

#include "ogl/OglManager.h"
#include "ogl/ShaderStorage.h"
#include "ogl/TransferThread.h"

namespace Kelpin::Ogl {
namespace {

/// Fills level 0 of `into`, `texture` itself or a texture on its storage, with the pixels.
void UploadPixels(GLuint into, const Texture& texture, PixFmt format, const std::vector<uint8_t>& pixels) {
    const std::size_t expected = texture.Bytes();
    if (pixels.size() != expected) {
        throw std::invalid_argument(fmt::format("A {}x{} frame needs {} bytes, not {}", texture.Width(),
                                                texture.Height(), expected, pixels.size()));
    }
    GLenum pixelFormat = GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
    if (format == PixFmt::RGB) {
        pixelFormat = GL_RGB;
    } else if (format == PixFmt::RGBAHalf) {
        type = GL_HALF_FLOAT;
    }
    glTextureSubImage2D(into, 0, 0, 0, texture.Width(), texture.Height(), pixelFormat, type, pixels.data());
}

void ThrowIfGlError(const char* what) {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        while (glGetError() != GL_NO_ERROR) {
        }
        throw std::runtime_error(fmt::format("{} left GL error 0x{:x}", what, error));
    }
}

/// Hands uploaded pixels to `giveBack`, or frees them.
void GiveBack(const DataVideoOGL::PixelsGiveBack& giveBack, std::vector<uint8_t>& pixels) {
    if (giveBack) {
        giveBack(std::move(pixels));
    }
    pixels = {};
}

/// Fills a frame from pixels kept on the CPU, on the OpenGL thread.
class UploadTask final : public IOglTask {
public:
    UploadTask(PixFmt format, std::vector<uint8_t> pixels, DataVideoOGL::PixelsGiveBack giveBack)
        : IOglTask("UploadTask"), format_(format), pixels_(std::move(pixels)), giveBack_(std::move(giveBack)) {}

    void Run(OglManager& /*manager*/, const ShaderStorage& /*storage*/) override {
        const Texture& texture = Target()->GetFirstTexture();
        UploadPixels(texture.Id(), texture, format_, pixels_);
        GiveBack(giveBack_, pixels_);
    }

private:
    PixFmt format_;
    std::vector<uint8_t> pixels_;
    DataVideoOGL::PixelsGiveBack giveBack_;
};

}  // namespace

DataVideoOGL::~DataVideoOGL() {
    if (drawn_ != nullptr) {
        OglManager::GetInstance().Post([drawn = drawn_](const ShaderStorage&) { glDeleteSync(drawn); });
    }
}

DataVideoPtr DataVideoOGL::Create(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info) {
    InternalFormatOf(format);  // refuses formats a frame cannot have
    FramePtr frame = Frame::Create();
    frame->SetFormat(colorSpace, format, info);
    return new DataVideoOGL(std::move(frame));
}

DataVideoPtr DataVideoOGL::Upload(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
                                  std::vector<uint8_t> pixels, PixelsGiveBack giveBack) {
    DataVideoPtr data = Create(colorSpace, format, info);
    auto& manager = OglManager::GetInstance();
    // A task that uploads while it renders finds its frame complete when it needs it.
    if (!manager.HasTransferThread() || IsOpenGLThread()) {
        data->AttachTask(new UploadTask(format, std::move(pixels), std::move(giveBack)));
        return data;
    }
    // The texture comes from the pool on the OpenGL thread and is filled on the transfer thread,
    // once whatever last used it is done; meanwhile no one else completes the frame.
    {
        const std::lock_guard lock(data->mutex_);
        data->running_ = true;
        data->transferring_ = true;
    }
    auto shared = std::make_shared<std::vector<uint8_t>>(std::move(pixels));
    manager.Post([data, format, shared, giveBack = std::move(giveBack)](const ShaderStorage& /*storage*/) {
        std::shared_ptr<const HandedTexture> handed;
        try {
            data->frame_->Allocate();
            // The upload thread's context shares no texture with this one.
            handed = std::make_shared<const HandedTexture>(data->frame_->GetFirstTexture());
        } catch (...) {
            data->EndTransfer(std::current_exception());
            return;
        }
        const bool posted = OglManager::GetInstance().PostTransfer(
            OglManager::Transfer::Upload, [data, format, shared, giveBack, handed] {
                std::exception_ptr failure;
                try {
                    handed->Use([&](GLuint texture) {
                        UploadPixels(texture, data->frame_->GetFirstTexture(), format, *shared);
                        // Complete before the frame counts as done, for the OpenGL thread's context.
                        glFinish();
                        ThrowIfGlError("UploadTask");
                    });
                } catch (...) {
                    failure = std::current_exception();
                }
                GiveBack(giveBack, *shared);
                data->EndTransfer(failure);
            });
        if (!posted) {
            data->EndTransfer(std::make_exception_ptr(std::runtime_error("The transfer thread has stopped")));
        }
    });
    return data;
}

void DataVideoOGL::EndTransfer(const std::exception_ptr& failure) {
    {
        const std::lock_guard lock(mutex_);
        running_ = false;
        transferring_ = false;
        failure_ = failure;
        state_ = failure ? State::Failed : State::Done;
    }
    done_.notify_all();
}

void DataVideoOGL::AwaitTransfer() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !transferring_; });
}

void DataVideoOGL::AddDependency(const DataVideoPtr& input) {
    const std::lock_guard lock(mutex_);
    dependencies_.push_back(input);
}

void DataVideoOGL::AttachTask(const OglTaskPtr& task) {
    {
        const std::lock_guard lock(mutex_);
        task->Target() = frame_;
        task_ = task;
    }
    DataVideoPtr self(this);
    OglManager::GetInstance().Post([self](const ShaderStorage& storage) { self->Complete(storage); });
}

void DataVideoOGL::Complete(const ShaderStorage& storage) {
    OglTaskPtr task;
    std::vector<DataVideoPtr> dependencies;
    {
        const std::lock_guard lock(mutex_);
        if (state_ != State::Pending || running_) {
            return;
        }
        running_ = true;
        task = std::move(task_);
        dependencies = std::move(dependencies_);
    }
    std::exception_ptr failure;
    for (const auto& dependency : dependencies) {
        dependency->Complete(storage);
        dependency->AwaitTransfer();
        const std::lock_guard lock(dependency->mutex_);
        if (dependency->failure_) {
            failure = dependency->failure_;
            break;
        }
    }
    if (!failure) {
        try {
            frame_->Allocate();
            if (task) {
                task->Run(OglManager::GetInstance(), storage);
                OglManager::GetInstance().EndTask(task->GetName());
            }
            if (OglManager::GetInstance().HasTransferThread()) {
                // What a read-back on the transfer thread waits for: this frame, not the ones after.
                const std::lock_guard lock(mutex_);
                drawn_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            }
        } catch (...) {
            failure = std::current_exception();
            try {
                OglManager::GetInstance().EndTask(task ? task->GetName() : "Frame");
            } catch (...) {  // NOLINT(bugprone-empty-catch): the first failure is the one to report
            }
        }
    }
    // A finished frame lets go of its inputs and its task.
    dependencies.clear();
    task.reset();
    {
        const std::lock_guard lock(mutex_);
        running_ = false;
        failure_ = failure;
        state_ = failure ? State::Failed : State::Done;
    }
    done_.notify_all();
}

void DataVideoOGL::Wait() {
    auto& manager = OglManager::GetInstance();
    if (const std::string error = manager.ContextError(); !error.empty()) {
        throw std::runtime_error(error);
    }
    if (IsOpenGLThread()) {
        throw std::logic_error("DataVideoOGL::Wait on the OpenGL thread");
    }
    {
        const std::lock_guard lock(mutex_);
        if (state_ == State::Pending && !task_) {
            // No task was attached: the frame is complete once it has its textures.
            DataVideoPtr self(this);
            manager.Post([self](const ShaderStorage& storage) { self->Complete(storage); });
        }
    }
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return state_ != State::Pending; });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

std::vector<uint8_t> DataVideoOGL::DownloadRGBA8() {
    std::vector<uint8_t> pixels;
    DownloadRGBA8(pixels);
    return pixels;
}

void DataVideoOGL::DownloadRGBA8(std::vector<uint8_t>& pixels) {
    Wait();
    // Sized here rather than on the OpenGL thread, which has other frames to render.
    const Conf::FrameInfo info = frame_->GetFrameInfo();
    pixels.resize(static_cast<std::size_t>(info.width) * info.height * 4);
    auto& manager = OglManager::GetInstance();
    if (!manager.HasTransferThread()) {
        manager.Invoke([&](const ShaderStorage&) {
            frame_->GetFirstTexture().Download(GL_RGBA, GL_UNSIGNED_BYTE, pixels.data(), pixels.size());
        });
        return;
    }
    // The frame's drawing has been issued on the OpenGL thread; the transfer thread waits for it
    // to be done and reads it back, while the OpenGL thread goes on with other frames.
    GLsync drawn = nullptr;
    {
        const std::lock_guard lock(mutex_);
        std::swap(drawn, drawn_);
    }
    std::promise<void> read;
    const bool posted = manager.PostTransfer(OglManager::Transfer::ReadBack, [&] {
        try {
            if (drawn != nullptr) {
                TransferThread::AwaitAndDelete(drawn);
            }
            TransferThread::ReadRGBA8(frame_->GetFirstTexture(), pixels.data());
            ThrowIfGlError("DownloadRGBA8");
            read.set_value();
        } catch (...) {
            read.set_exception(std::current_exception());
        }
    });
    if (!posted) {
        throw std::runtime_error("The transfer thread has stopped");
    }
    read.get_future().get();
}

std::vector<float> DataVideoOGL::DownloadRGBAFloat() {
    Wait();
    std::vector<float> pixels;
    OglManager::GetInstance().Invoke(
        [&](const ShaderStorage&) { pixels = frame_->GetFirstTexture().DownloadRGBAFloat(); });
    return pixels;
}

}  // namespace Kelpin::Ogl
