#pragma once
// OglManager: the OpenGL thread. It owns the one headless GL context and runs GL work in the order
// it was queued. Any thread may queue work; only the OpenGL thread touches GL.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ogl/Gl.h"
#include "ogl/GlThread.h"
#include "ogl/JobQueue.h"
#include "ogl/Task.h"

namespace Kelpin::Ogl {

class ShaderStorage;
class Texture;
class TexturePool;
class TransferThread;

/// True on the OpenGL thread.
bool IsOpenGLThread();

/// Effect caches alive. The caches count themselves, so that one left behind shows. Any thread.
std::atomic<std::ptrdiff_t>& LiveCacheCount();

class OglManager {
public:
    static OglManager& GetInstance();

    OglManager(const OglManager&) = delete;
    OglManager& operator=(const OglManager&) = delete;

    /// Queues work that must run on the OpenGL thread, such as freeing GL objects.
    void DoBackgroundTask(const OglTaskPtr& task);
    /// Queues a function for the OpenGL thread. Without a GL context queued work is dropped.
    void Post(std::function<void(const ShaderStorage&)> job);
    /// Runs a function on the OpenGL thread and waits for it; its exception is rethrown here.
    void Invoke(const std::function<void(const ShaderStorage&)>& job);
    /// Waits until everything queued so far has run, transfers included, and frees the programs
    /// and textures that nothing holds any longer (ShaderStorage::ReleaseIdlePrograms, the
    /// pool's textures). Then lets a module go
    /// whose effects are all released, so that unloading it unmaps it; while one is held, the
    /// module stays in memory (foundation/ModuleUse.h). On the OpenGL thread it does nothing.
    void Finish();

    /// Which transfer thread: uploads and read-backs each have one, so that they overlap.
    enum class Transfer { Upload, ReadBack };
    /// Queues a function for a transfer thread, whose context shares the OpenGL thread's
    /// textures and fences; false, queueing nothing, when there is no such thread.
    bool PostTransfer(Transfer transfer, std::function<void()> job);
    bool HasTransferThread() const { return uploads_ != nullptr && readBacks_ != nullptr; }

    /// Why no context could be made, or empty.
    std::string ContextError();

    /// Restores the state a task may leave behind (blend, culling, viewport, texture tweaks) and
    /// throws when GL reports an error. Called after every task.
    void EndTask(const std::string& taskName);
    /// Records a texture whose parameters were tweaked, to reset it after the task.
    void NoteTweaked(Texture* texture);

    TexturePool& Pool();
    int MaxTextureSize() const { return maxTextureSize_; }
    int MaxArrayLayers() const { return maxArrayLayers_; }

private:
    OglManager();
    ~OglManager();

    void Loop();
    /// Runs queued jobs until the queue is empty and the manager is stopping.
    void RunJobs();

    JobQueue<std::function<void(const ShaderStorage&)>> jobs_;
    /// The context's start: whether it is ready, and why not.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string contextError_;
    bool contextReady_ = false;
    int maxTextureSize_ = 0;
    int maxArrayLayers_ = 0;
    /// The viewport of the fresh context, which every task starts with.
    std::array<GLint, 4> initialViewport_{};
    std::vector<boost::intrusive_ptr<Texture>> tweaked_;
    std::unique_ptr<TexturePool> pool_;
    std::unique_ptr<ShaderStorage> storage_;
    /// Set before the context is reported ready, reset after the last job.
    std::unique_ptr<TransferThread> uploads_;
    std::unique_ptr<TransferThread> readBacks_;
    /// Compiles shaders, so has a deep stack.
    std::unique_ptr<GlThread> thread_;
};

}  // namespace Kelpin::Ogl
