#include "ogl/DataVideoOGL.h"

#include <stdexcept>

#include <fmt/format.h>

#include "ogl/OglManager.h"
#include "ogl/ShaderStorage.h"

namespace Kelpin::Ogl {
namespace {

/// Fills a frame from pixels kept on the CPU.
class UploadTask final : public IOglTask {
public:
    UploadTask(PixFmt format, std::vector<uint8_t> pixels)
        : IOglTask(OglCapability::Render, "UploadTask"), format_(format), pixels_(std::move(pixels)) {}

    void Run(OglManager& /*manager*/, const ShaderStorage& /*storage*/) override {
        Texture& texture = Target()->GetFirstTexture();
        const std::size_t expected = texture.Bytes();
        if (pixels_.size() != expected) {
            throw std::invalid_argument(fmt::format("A {}x{} frame needs {} bytes, not {}", texture.Width(),
                                                    texture.Height(), expected, pixels_.size()));
        }
        switch (format_) {
            case PixFmt::RGB:
                texture.Upload(GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
                break;
            case PixFmt::RGBAHalf:
                texture.Upload(GL_RGBA, GL_HALF_FLOAT, pixels_.data());
                break;
            default:
                texture.Upload(GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
                break;
        }
        pixels_ = {};
    }

private:
    PixFmt format_;
    std::vector<uint8_t> pixels_;
};

}  // namespace

DataVideoPtr DataVideoOGL::Create(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info) {
    InternalFormatOf(format);  // refuses formats a frame cannot have
    FramePtr frame = Frame::Create();
    frame->SetFormat(colorSpace, format, info);
    return new DataVideoOGL(std::move(frame));
}

DataVideoPtr DataVideoOGL::Upload(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
                                  std::vector<uint8_t> pixels) {
    DataVideoPtr data = Create(colorSpace, format, info);
    data->AttachTask(new UploadTask(format, std::move(pixels)));
    return data;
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
    Wait();
    // Made and cleared here rather than on the OpenGL thread, which has other frames to render.
    const Conf::FrameInfo info = frame_->GetFrameInfo();
    std::vector<uint8_t> pixels(static_cast<std::size_t>(info.width) * info.height * 4);
    OglManager::GetInstance().Invoke([&](const ShaderStorage&) {
        frame_->GetFirstTexture().Download(GL_RGBA, GL_UNSIGNED_BYTE, pixels.data(), pixels.size());
    });
    return pixels;
}

std::vector<float> DataVideoOGL::DownloadRGBAFloat() {
    Wait();
    std::vector<float> pixels;
    OglManager::GetInstance().Invoke(
        [&](const ShaderStorage&) { pixels = frame_->GetFirstTexture().DownloadRGBAFloat(); });
    return pixels;
}

}  // namespace Kelpin::Ogl
