#include "ogl/OglManager.h"

#include <array>
#include <cstdint>
#include <utility>

#include <fmt/format.h>
#include <glog/logging.h>

#include "foundation/ModuleUse.h"
#include "ogl/EglContext.h"
#include "ogl/Frame.h"
#include "ogl/ShaderStorage.h"
#include "ogl/Texture.h"
#include "ogl/TransferThread.h"
#include "proc/ImageHandler.h"

namespace Kelpin::Ogl {
namespace {

thread_local bool onOpenGLThread = false;

/// Frame textures and intermediate frames are pooled up to this many bytes.
constexpr std::size_t kPoolByteLimit = std::size_t{512} << 20;

/// The driver, and the compiler behind it, build some of their tables on first use and free them
/// from exit handlers registered then. Exit handlers run in the reverse order of their
/// registration, so tables first built during the program's work would be freed at exit before
/// this manager's threads had finished theirs, and a frame still uploading or drawing then would
/// read freed memory. Converting a texel and drawing with a shader of its own while the manager is
/// being made has the driver register those handlers before the manager's own end, which
/// therefore runs first.
void WarmUpDriver() {
    constexpr const char* kVertex = R"glsl(#version 130
void main() {
    vec2 corner = vec2(float(gl_VertexID % 2), float(gl_VertexID / 2)) * 4.0 - 1.0;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)glsl";
    constexpr const char* kFragment = R"glsl(#version 130
uniform sampler2D tex;
void main() {
    vec4 color = texture2D(tex, gl_FragCoord.xy);
    gl_FragColor = vec4(sqrt(color.rgb) * 0.5, color.a);
}
)glsl";
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGB8, 1, 1);
    const std::array<uint8_t, 3> texel{};
    glTextureSubImage2D(texture, 0, 0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, texel.data());

    GLuint target = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &target);
    glTextureStorage2D(target, 1, GL_RGBA8, 1, 1);
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, target, 0);

    const GLuint program = glCreateProgram();
    for (const auto& [type, source] :
         {std::pair{GL_VERTEX_SHADER, kVertex}, std::pair{GL_FRAGMENT_SHADER, kFragment}}) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, 1, 1);
    glUseProgram(program);
    glBindTextureUnit(0, texture);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::array<uint8_t, 4> pixel{};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());

    glBindTextureUnit(0, 0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteProgram(program);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
    glDeleteTextures(1, &texture);
    while (glGetError() != GL_NO_ERROR) {
    }
}

}  // namespace

bool IsOpenGLThread() {
    return onOpenGLThread;
}

std::atomic<std::ptrdiff_t>& LiveCacheCount() {
    static std::atomic<std::ptrdiff_t> count{0};
    return count;
}

uint32_t IOglTask::Release() const {
    const uint32_t count = counter_.ReleaseImpl();
    if (count == 0) {
        delete this;
    }
    return count;
}

IOglTask::IOglTask(std::string name) : name_(std::move(name)) {}

IOglTask::~IOglTask() = default;

OglManager& OglManager::GetInstance() {
    static OglManager manager;
    return manager;
}

OglManager::OglManager() {
    std::unique_lock lock(mutex_);
    thread_ = std::make_unique<GlThread>([this] { Loop(); });
    wake_.wait(lock, [this] { return contextReady_ || !contextError_.empty(); });
}

OglManager::~OglManager() {
    jobs_.Stop();
    thread_->Join();
}

void OglManager::Loop() {
    onOpenGLThread = true;
    std::unique_ptr<EglContext> context;
    try {
        context = std::make_unique<EglContext>();
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
        glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &maxArrayLayers_);
        Proc::ImageHandler::SetMaxSide(maxTextureSize_);
        glGetIntegerv(GL_VIEWPORT, initialViewport_.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        WarmUpDriver();
        glViewport(initialViewport_[0], initialViewport_[1], initialViewport_[2], initialViewport_[3]);
        pool_ = std::make_unique<TexturePool>(kPoolByteLimit);
        storage_ = std::make_unique<ShaderStorage>();
        try {
            uploads_ = std::make_unique<TransferThread>(*context, TransferThread::Sharing::Apart);
            readBacks_ = std::make_unique<TransferThread>(*context, TransferThread::Sharing::Shared);
        } catch (const std::exception& error) {
            // Frames then go up and down on this thread, between the renderings.
            LOG(WARNING) << "No transfer thread: " << error.what();
            uploads_.reset();
        }
        const std::lock_guard lock(mutex_);
        contextReady_ = true;
    } catch (const std::exception& error) {
        const std::lock_guard lock(mutex_);
        contextError_ = error.what();
        LOG(ERROR) << contextError_;
    }
    wake_.notify_all();

    RunJobs();
    // The transfers' last jobs may let go of frames, whose textures are freed here.
    uploads_.reset();
    readBacks_.reset();
    RunJobs();
    storage_.reset();
    pool_.reset();
}

void OglManager::RunJobs() {
    jobs_.Serve([this](const std::function<void(const ShaderStorage&)>& job) {
        if (storage_) {
            try {
                job(*storage_);
            } catch (const std::exception& error) {
                LOG(ERROR) << "GL job failed: " << error.what();
            }
        }
    });
}

bool OglManager::PostTransfer(Transfer transfer, std::function<void()> job) {
    if (!HasTransferThread()) {
        return false;
    }
    (transfer == Transfer::Upload ? uploads_ : readBacks_)->Post(std::move(job));
    return true;
}

void OglManager::Post(std::function<void(const ShaderStorage&)> job) {
    jobs_.Post(std::move(job));
}

void OglManager::DoBackgroundTask(const OglTaskPtr& task) {
    Post([task](const ShaderStorage& storage) {
        try {
            task->Run(GetInstance(), storage);
            GetInstance().EndTask(task->GetName());
        } catch (const std::exception& error) {
            LOG(ERROR) << task->GetName() << ": " << error.what();
        }
    });
}

void OglManager::Invoke(const std::function<void(const ShaderStorage&)>& job) {
    if (!ContextError().empty()) {
        throw std::runtime_error(ContextError());
    }
    if (IsOpenGLThread()) {
        job(*storage_);
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    std::exception_ptr failure;
    Post([&](const ShaderStorage& storage) {
        try {
            job(storage);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_all();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void OglManager::Finish() {
    if (IsOpenGLThread()) {
        return;
    }
    if (ContextError().empty()) {
        Invoke([](const ShaderStorage&) {});
        if (HasTransferThread()) {
            // Transfers posted so far, and what their frames give back to this thread when they go.
            uploads_->Drain();
            readBacks_->Drain();
        }
        // What released effects leave behind: the programs of their texts and their frames.
        Invoke([this](const ShaderStorage& storage) {
            storage.ReleaseIdlePrograms();
            pool_->Clear();
        });
    }
    // No task of a module is left to run, so a module none of whose objects is alive may go.
    ModuleUse::LetGoOfUnused();
}

std::string OglManager::ContextError() {
    const std::lock_guard lock(mutex_);
    return contextError_;
}

void OglManager::NoteTweaked(Texture* texture) {
    tweaked_.emplace_back(texture);
}

void OglManager::EndTask(const std::string& taskName) {
    for (const auto& texture : tweaked_) {
        texture->ResetParams();
    }
    tweaked_.clear();
    glDisable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBlendColor(0, 0, 0, 0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(initialViewport_[0], initialViewport_[1], initialViewport_[2], initialViewport_[3]);
    glUseProgram(0);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        while (glGetError() != GL_NO_ERROR) {
        }
        throw std::runtime_error(fmt::format("{} left GL error 0x{:x}", taskName, error));
    }
}

TexturePool& OglManager::Pool() {
    return *pool_;
}

}  // namespace Kelpin::Ogl
