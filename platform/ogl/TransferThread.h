#pragma once
// TransferThread: a thread with a GL context of its own, on which frames are uploaded and read back
// while the OpenGL thread renders. Its jobs run in the order posted; any thread may post. Made and
// destroyed on the OpenGL thread.
//
// A read-back context shares the OpenGL thread's textures and fences. An upload context shares
// nothing and writes each texture through a HandedTexture: a context that shares textures holds
// their common lock for the whole of a copy into one, and the OpenGL thread's drawing would wait
// on that lock for about as long as each upload takes.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ogl/Gl.h"
#include "ogl/GlThread.h"
#include "ogl/JobQueue.h"

namespace Kelpin::Ogl {

class EglContext;
class Texture;

class TransferThread {
public:
    /// Whether the thread's context shares textures, buffers and fences with the OpenGL thread's.
    enum class Sharing { Shared, Apart };

    /// Starts the thread with a context on the display of `share`, the OpenGL thread's, sharing
    /// with it or not; throws when it cannot have one.
    TransferThread(const EglContext& share, Sharing sharing);
    /// Runs what was posted, then stops.
    ~TransferThread();
    TransferThread(const TransferThread&) = delete;
    TransferThread& operator=(const TransferThread&) = delete;

    /// Queues a job. A job reports its own failure; what escapes it is logged.
    void Post(std::function<void()> job);

    /// Returns once every job posted before the call has run and let go of what it held.
    void Drain();

    /// Waits on the calling thread's context until the work before `fence` is done, and deletes it.
    static void AwaitAndDelete(GLsync fence);

    /// Reads level 0 of `texture` as RGBA bytes, rows tightly packed from row 0, into `pixels`,
    /// through the read-back thread's own framebuffer. Read as a texture instead, a frame held up
    /// the OpenGL thread's drawing for much of its copy. On the read-back thread only; GL errors
    /// are the caller's to check.
    static void ReadRGBA8(const Texture& texture, uint8_t* pixels);

private:
    void Loop(const EglContext& share, Sharing sharing);

    JobQueue<std::function<void()>> jobs_;
    /// The start: whether the thread has its context, and why not.
    std::mutex startMutex_;
    std::condition_variable started_;
    bool hasStarted_ = false;
    std::string error_;
    /// Frames are not compiled here, but the driver may build its own programs on any thread of GL
    /// work.
    std::unique_ptr<GlThread> thread_;
};

/// A texture of the OpenGL thread handed to a transfer thread whose context shares nothing with
/// it: level 0 of the texture as an EGL image, and a fence after the OpenGL thread's work so far.
/// Made on the OpenGL thread; used on the transfer thread; destroyed on either.
class HandedTexture {
public:
    /// Throws when the texture cannot be handed over.
    explicit HandedTexture(const Texture& texture);
    ~HandedTexture();
    HandedTexture(const HandedTexture&) = delete;
    HandedTexture& operator=(const HandedTexture&) = delete;

    /// Waits until the OpenGL thread's work before the hand-over is done, then runs `use` with a
    /// texture of the calling context on the same storage, and deletes that texture.
    void Use(const std::function<void(GLuint texture)>& use) const;

private:
    void* display_;
    void* image_ = nullptr;
    void* fence_ = nullptr;
};

}  // namespace Kelpin::Ogl
