#pragma once
// GlThread: a thread for GL work, on a stack deep enough for the driver's shader compiler. The
// software renderer's compiler recurses once for every term of an expression, about 430 bytes a
// term: a 100,000-byte text of one-letter terms (x+x+...) needs 21 MiB, well beyond the usual
// 8 MiB, and constructs nested any deeper are refused by its parser with a message. The stack
// takes address space; only the pages a compile reaches take memory.

#include <cstddef>
#include <functional>

#include <pthread.h>

namespace Kelpin::Ogl {

class GlThread {
public:
    static constexpr std::size_t kStackBytes = std::size_t{128} << 20;

    /// Starts `body` on the new thread; throws when the system refuses the thread.
    explicit GlThread(std::function<void()> body);
    /// Joins the thread if Join has not.
    ~GlThread();
    GlThread(const GlThread&) = delete;
    GlThread& operator=(const GlThread&) = delete;

    /// Waits until the body has returned.
    void Join();

private:
    static void* Run(void* self);

    std::function<void()> body_;
    pthread_t thread_{};
    bool joinable_ = false;
};

}  // namespace Kelpin::Ogl
