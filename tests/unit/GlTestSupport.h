#pragma once
// Helpers for the toolkit and framework tests: GL work run as the task of a frame (so that it goes
// through the same completion and clean-up as an effect's task), and a gate that holds the OpenGL
// thread inside a task until the test lets it go.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

#include "ogl/DataVideoOGL.h"
#include "ogl/OglManager.h"
#include "ogl/ShaderStorage.h"

namespace Kelpin::Test {

/// A task that runs a function with the frame it fills.
class FunctionTask final : public Ogl::IOglTask {
public:
    using Body = std::function<void(Ogl::Frame& target, const Ogl::ShaderStorage& storage)>;

    explicit FunctionTask(Body body, std::string name = "FunctionTask")
        : IOglTask(std::move(name)), body_(std::move(body)) {}

    void Run(Ogl::OglManager& /*manager*/, const Ogl::ShaderStorage& storage) override { body_(*Target(), storage); }

private:
    Body body_;
};

/// A frame of that size whose picture `body` makes, after the frames it depends on.
inline Ogl::DataVideoPtr MakeFrameByTask(int width, int height, PixFmt format, FunctionTask::Body body,
                                         const std::vector<Ogl::DataVideoPtr>& dependencies = {},
                                         const Conf::ColorSpace& colorSpace = Conf::ColorSpace::BT709) {
    Ogl::DataVideoPtr frame = Ogl::DataVideoOGL::Create(colorSpace, format, {width, height, 1, 1});
    for (const auto& dependency : dependencies) {
        frame->AddDependency(dependency);
    }
    frame->AttachTask(new FunctionTask(std::move(body)));
    return frame;
}

/// Runs `body` as a task on the OpenGL thread and waits for it; its exception is rethrown here.
inline void RunAsTask(const std::function<void(const Ogl::ShaderStorage&)>& body) {
    constexpr int kSide = 1;
    MakeFrameByTask(kSide, kSide, PixFmt::RGBA, [&](Ogl::Frame&, const Ogl::ShaderStorage& storage) {
        body(storage);
    })->Wait();
}

/// Holds whoever calls Pass() until Open(). The destructor opens it, so that a failed expectation
/// never leaves the OpenGL thread blocked.
class Gate {
public:
    Gate() = default;
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    ~Gate() { Open(); }

    void Pass() {
        std::unique_lock lock(mutex_);
        ++arrivals_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }

    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

    /// Waits until `count` callers have reached the gate; false after `timeout`.
    bool WaitForArrivals(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return arrivals_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int arrivals_ = 0;
};

}  // namespace Kelpin::Test
