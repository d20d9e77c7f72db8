#pragma once
// How the host feeds an effect and keeps what it makes: sources of input frames (a picture that
// repeats, or a stream of raw frames), sinks for the output (PNG files or raw frames), and the
// loop that keeps a few frames in flight between them. The main thread uses these.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EffectInstance.h"
#include "PendingFile.h"
#include "Picture.h"
#include "RawFrames.h"
#include "Terminal.h"
#include "Timeline.h"

namespace Kelpin::Host {

/// A failure of the command line rather than of the work: exits with 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Frames submitted ahead of the one being read back, so that the GPU and the I/O overlap.
inline constexpr std::size_t kFramesInFlight = 6;

struct FrameSize {
    int width = 0;
    int height = 0;
};

/// Reads "WxH"; throws UsageError.
FrameSize ParseSize(const std::string& text);
/// Reads "P,T,M"; throws UsageError.
Conf::ColorSpace ParseColorSpace(const std::string& text);
/// True for "-" and *.rgba, false for *.png; throws UsageError for anything else.
bool IsRaw(const std::string& path);

/// Throws std::runtime_error when the OpenGL thread has no context.
void RequireGl();
/// Throws std::invalid_argument naming `what` when a frame of that size exceeds the GL's limit.
void CheckFrameSize(int width, int height, const std::string& what);

/// The frames of one input, one per output frame.
class InputSource {
public:
    virtual ~InputSource() = default;
    const std::string& Name() const { return name_; }
    virtual FrameSize Size() const = 0;
    /// The input's frame at that time, uploaded; null once the input has ended.
    virtual Ogl::DataVideoPtr Next(int64_t timeStamp, int64_t duration) = 0;
    /// No more than that many frames will be asked for, so none beyond them need be read.
    virtual void LimitFrames(int /*frames*/) {}

protected:
    explicit InputSource(std::string name) : name_(std::move(name)) {}

private:
    std::string name_;
};

/// A picture that is every frame of its input; uploaded once.
std::unique_ptr<InputSource> MakePictureSource(std::string name, Picture picture, const Conf::ColorSpace& colorSpace);
/// Raw frames of that size from a file or "-".
std::unique_ptr<InputSource> MakeRawSource(const std::string& path, FrameSize size, const Conf::ColorSpace& colorSpace);
/// A PNG file or raw frames, as the path says; raw frames need `size`.
std::unique_ptr<InputSource> OpenInput(const std::string& path, const std::optional<FrameSize>& size,
                                       const Conf::ColorSpace& colorSpace);

/// Throws std::invalid_argument unless every input (and `size`, when given) has one size.
void CheckSameSize(const std::vector<std::unique_ptr<InputSource>>& inputs, const std::optional<FrameSize>& size);

/// Where output frames go. Nothing appears at the destination before Commit. Encode may run on
/// one thread while Store runs on another.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    /// Waits for the frame and reads it back as the bytes to store; rethrows the frame's failure.
    /// Runs on one thread, Store on another.
    virtual std::vector<uint8_t> Encode(const Ogl::DataVideoPtr& frame) = 0;
    /// Keeps the bytes of the next frame. Throws OutputClosed once the reader of a pipe is gone.
    virtual void Store(std::vector<uint8_t> bytes) = 0;
    virtual void Commit() = 0;
    /// False for raw frames, whose size the reader must be told.
    virtual bool CarriesSize() const { return true; }
};

/// A PNG file; for a clip of `clipFrames`, numbered files beside it (see NumberedPath).
std::unique_ptr<OutputSink> MakePngSink(const std::string& path, std::optional<int> clipFrames = std::nullopt);
/// Raw RGBA frames into a file or, for "-", the standard output.
std::unique_ptr<OutputSink> MakeRawSink(const std::string& path);
std::unique_ptr<OutputSink> OpenOutput(const std::string& path, std::optional<int> clipFrames);

/// out.png for frame 7 of 120: out-0007.png. At least four digits, more when the clip needs them.
std::string NumberedPath(const std::string& path, int index, int frames);

/// The picture of a frame, waiting for it: RGB or RGBA as the frame's format has alpha.
Picture Download(const Ogl::DataVideoPtr& frame);

/// Feeds the timeline's frames from the inputs through the effect into the sink, keeping
/// kFramesInFlight frames submitted ahead of the one being read back. Reading back and storing
/// run on threads of their own, so that they overlap the rendering. Stops early when an input
/// ends; returns the number of frames written. Shows progress when `progress` is given. Says on
/// stderr when raw output frames differ in size from the input's.
int RenderFrames(EffectInstance& effect, const std::vector<std::unique_ptr<InputSource>>& inputs,
                 const Timeline& timeline, OutputSink& sink, ProgressLine* progress);

}  // namespace Kelpin::Host
