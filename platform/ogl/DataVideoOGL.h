#pragma once
// DataVideoOGL: a GPU video frame as the application sees it. Its picture is made by the task
// attached to it, which the GL manager runs after the tasks of the frames it depends on. A task
// that throws, or leaves a GL error, fails its frame and every frame that depends on it; reading
// such a frame rethrows the exception on the reader's thread. Any thread may use the object.

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "ogl/Frame.h"
#include "ogl/Task.h"
#include "proc/Data.h"

namespace Kelpin::Ogl {

class DataVideoOGL final : public RefCounted<Proc::DataVideoBase<Proc::IDataVideo>> {
public:
    /// A frame of that format whose picture a task will make.
    static boost::intrusive_ptr<DataVideoOGL> Create(const Conf::ColorSpace& colorSpace, PixFmt format,
                                                     const Conf::FrameInfo& info);
    /// Takes the pixels of an upload once they are on the GPU, so that their memory serves another
    /// frame. Called on the OpenGL thread or a transfer thread.
    using PixelsGiveBack = std::function<void(std::vector<uint8_t>)>;

    /// A frame holding these pixels (rows tightly packed, row 0 at the top), uploaded on the
    /// OpenGL thread. Formats 2, 26 (bytes) and 207 (half floats). Without `giveBack` the pixels
    /// are freed after the upload.
    static boost::intrusive_ptr<DataVideoOGL> Upload(const Conf::ColorSpace& colorSpace, PixFmt format,
                                                     const Conf::FrameInfo& info, std::vector<uint8_t> pixels,
                                                     PixelsGiveBack giveBack = {});

    ~DataVideoOGL() override;
    DataVideoOGL(const DataVideoOGL&) = delete;
    DataVideoOGL& operator=(const DataVideoOGL&) = delete;
    DataVideoOGL(DataVideoOGL&&) = delete;
    DataVideoOGL& operator=(DataVideoOGL&&) = delete;

    Conf::ColorSpace GetColorSpace() const override { return frame_->GetColorSpace(); }
    PixFmt GetPixelFormat() const override { return frame_->GetPixelFormat(); }
    Conf::FrameInfo GetFrameInfo() const override { return frame_->GetFrameInfo(); }

    /// This frame's task runs after `input` is complete; a failed input fails this frame.
    void AddDependency(const boost::intrusive_ptr<DataVideoOGL>& input);
    /// Makes `task` the one that fills this frame and queues it.
    void AttachTask(const OglTaskPtr& task);

    /// The frame. Its contents are complete once Wait() returned.
    const FramePtr& FrameData() const { return frame_; }

    /// Blocks until the picture is complete; rethrows the failure of its task.
    void Wait();
    /// The picture as 8-bit RGBA, or as float RGBA, row 0 first. Blocks; rethrows a failure.
    std::vector<uint8_t> DownloadRGBA8();
    std::vector<float> DownloadRGBAFloat();
    /// The picture as 8-bit RGBA into `pixels`, whose memory is kept when it has the frame's size.
    void DownloadRGBA8(std::vector<uint8_t>& pixels);

    /// Runs the task if it has not run. OpenGL thread.
    void Complete(const ShaderStorage& storage);

private:
    enum class State { Pending, Done, Failed };

    explicit DataVideoOGL(FramePtr frame) : frame_(std::move(frame)) {}

    /// Ends an upload on the transfer thread.
    void EndTransfer(const std::exception_ptr& failure);
    /// Waits until an upload on the transfer thread has ended.
    void AwaitTransfer();

    FramePtr frame_;
    std::mutex mutex_;
    std::condition_variable done_;
    State state_ = State::Pending;
    bool running_ = false;
    /// Uploading on the transfer thread.
    bool transferring_ = false;
    /// Signalled once the task's drawing is done, for a read-back on the transfer thread.
    GLsync drawn_ = nullptr;
    std::exception_ptr failure_;
    OglTaskPtr task_;
    std::vector<boost::intrusive_ptr<DataVideoOGL>> dependencies_;
};

using DataVideoPtr = boost::intrusive_ptr<DataVideoOGL>;

}  // namespace Kelpin::Ogl
