#pragma once
// TransferThread: a thread with a GL context of its own that shares the OpenGL thread's textures and
// fences, on which frames are uploaded and read back while the OpenGL thread renders. Its jobs run
// in the order posted; any thread may post. Made and destroyed on the OpenGL thread.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "ogl/Gl.h"
#include "ogl/JobQueue.h"

namespace Kelpin::Ogl {

class EglContext;
class Texture;

class TransferThread {
public:
    /// Starts the thread with a context sharing `share`; throws when it cannot have one.
    explicit TransferThread(const EglContext& share);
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
    /// through the calling transfer thread's own framebuffer. Read as a texture instead, a frame
    /// held up the OpenGL thread's drawing for much of its copy. On a transfer thread only; GL
    /// errors are the caller's to check.
    static void ReadRGBA8(const Texture& texture, uint8_t* pixels);

private:
    void Loop(const EglContext& share);

    JobQueue<std::function<void()>> jobs_;
    /// The start: whether the thread has its context, and why not.
    std::mutex startMutex_;
    std::condition_variable started_;
    bool hasStarted_ = false;
    std::string error_;
    std::thread thread_;
};

}  // namespace Kelpin::Ogl
