/*
 * Moves frames from the inputs through an effect to the output, and reads the sizes, color codes
 * and paths that say how. RenderFrames takes one uploaded frame from each source per step, has the
 * effect draw, and passes the result to one worker that encodes it and then to another that stores
 * it. Raw sources read and upload a few frames ahead; pixel buffers of raw frames go round through
 * pools. Files are written as pending ones and get their final names in the sink's Commit, which
 * RenderFrames leaves to its caller.
 */
#include "Rendering.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <deque>
#include <exception>
#include <filesystem>
#include <iostream>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "BufferPool.h"
#include "PngCodec.h"
#include "RawFrames.h"
#include "Worker.h"
#include "ogl/OglManager.h"

namespace Kelpin::Host {
namespace {

constexpr std::size_t kRawChannels = 4;

/// Reads a whole unsigned number from all of `text`.
std::optional<uint32_t> ParseNumber(std::string_view text) {
    uint32_t value = 0;
    // std::from_chars takes no leading space or plus sign and reports a value beyond 32 bits as an
    // error. It stops at the first other character, so "12a" is caught by comparing `end`. Leading
    // zeros pass: "0007" gives 7, which the check of numbered files relies on.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// Lowers only the letters of `path`, so `suffix` must be given in lower case: "OUT.PNG" ends with
// ".png". The length check keeps the backward comparison from running past the start of `path`.
bool EndsWith(const std::string& path, std::string_view suffix) {
    if (path.size() < suffix.size()) {
        return false;
    }
    return std::equal(suffix.rbegin(), suffix.rend(), path.rbegin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

/// The codes that H.273 defines, as ranges: the others are reserved.
struct CodeRange {
    uint32_t first;
    // Inclusive, so {22, 22} is the single code 22.
    uint32_t last;
};
constexpr CodeRange kH273Primaries[] = {{1, 2}, {4, 12}, {22, 22}};
constexpr CodeRange kH273Transfers[] = {{1, 2}, {4, 18}};
constexpr CodeRange kH273Matrices[] = {{0, 2}, {4, 14}};

// Returns at the first range that holds the code. The list is built on the way and used only when
// none does: for primaries code 3 it reads "1 to 2, 4 to 12 or 22".
template <std::size_t N>
void CheckH273Code(const char* what, uint32_t code, const CodeRange (&defined)[N]) {
    std::string list;
    for (std::size_t i = 0; i < N; ++i) {
        const auto [first, last] = defined[i];
        if (code >= first && code <= last) {
            return;
        }
        list += i == 0 ? "" : i + 1 == N ? " or " : ", ";
        list += first == last ? std::to_string(first) : fmt::format("{} to {}", first, last);
    }
    throw UsageError(fmt::format("--color-space: {} is no {} code of H.273, which has {}", code, what, list));
}

// Uploads at the first Next rather than on construction, then lets the pixels go; width and height
// stay, as Size still needs them. Each Next returns the same frame object, so a new time replaces
// the one before.
class PictureSource final : public InputSource {
public:
    PictureSource(std::string name, Picture picture, const Conf::ColorSpace& colorSpace)
        : InputSource(std::move(name)), picture_(std::move(picture)), colorSpace_(colorSpace) {}

    FrameSize Size() const override { return {picture_.width, picture_.height}; }

    Ogl::DataVideoPtr Next(int64_t timeStamp, int64_t duration) override {
        if (!frame_) {
            frame_ = Ogl::DataVideoOGL::Upload(colorSpace_, picture_.Format(), {picture_.width, picture_.height, 1, 1},
                                               picture_.pixels);
            picture_.pixels = {};
        }
        // The effect reads the time when it is handed the frame, so one frame serves them all.
        frame_->SetTimeStamp(timeStamp);
        frame_->SetDuration(duration);
        return frame_;
    }

private:
    Picture picture_;
    Conf::ColorSpace colorSpace_;
    Ogl::DataVideoPtr frame_;
};

class RawSource final : public InputSource {
public:
    // The width is widened before multiplying, as the product can exceed an int: 40000x60000 is
    // 2.4 billion pixels. A 1920x1080 frame takes 8,294,400 bytes.
    RawSource(const std::string& path, FrameSize size, const Conf::ColorSpace& colorSpace)
        : InputSource(path == "-" ? kStandardInputName : path),
          size_(size),
          colorSpace_(colorSpace),
          reader_(path, static_cast<std::size_t>(size.width) * size.height * kRawChannels) {}

    FrameSize Size() const override { return size_; }

    void LimitFrames(int frames) override { unread_ = frames; }

    // Hands out the oldest queued frame after topping up the queue. The input's end and a failed
    // read are queued like frames, so the good frames before them come out first: a failure in
    // reading the third frame is thrown by the third call.
    Ogl::DataVideoPtr Next(int64_t timeStamp, int64_t duration) override {
        // The frames after this one are read and their uploads queued now, so that an upload
        // never waits for the drawing just before it.
        while (ahead_.size() <= kUploadsAhead && unread_ > 0) {
            --unread_;
            ahead_.push_back(ReadAndUpload());
        }
        if (ahead_.empty()) {
            return nullptr;
        }
        Ahead next = std::move(ahead_.front());
        ahead_.pop_front();
        if (next.failure) {
            // Later calls then find nothing queued and nothing to read, and return null rather
            // than throw again.
            unread_ = 0;
            ahead_.clear();
            std::rethrow_exception(next.failure);
        }
        if (next.frame) {
            next.frame->SetTimeStamp(timeStamp);
            next.frame->SetDuration(duration);
        }
        return next.frame;
    }

private:
    /// A frame read and queued for upload; null at the input's end, or the reading's failure.
    struct Ahead {
        Ogl::DataVideoPtr frame;
        std::exception_ptr failure;
    };

    // Next fills the queue while it holds this many or fewer, so the first call reads up to five
    // frames, one to return and four to wait. Later calls read one each, until the limit or the
    // end.
    static constexpr std::size_t kUploadsAhead = 4;

    // Sets unread_ to 0 at the end or on a failure, which makes that entry the last in the queue
    // and keeps the reader from being called again.
    Ahead ReadAndUpload() {
        try {
            std::vector<uint8_t> pixels = buffers_->Take();
            if (!reader_.Read(pixels)) {
                unread_ = 0;
                return {};
            }
            return {Ogl::DataVideoOGL::Upload(
                        colorSpace_, PixFmt::RGBA, {size_.width, size_.height, 1, 1}, std::move(pixels),
                        [buffers = buffers_](std::vector<uint8_t> uploaded) { buffers->Give(std::move(uploaded)); }),
                    nullptr};
        } catch (...) {
            unread_ = 0;
            return {nullptr, std::current_exception()};
        }
    }

    FrameSize size_;
    Conf::ColorSpace colorSpace_;
    RawReader reader_;
    /// Shared with the uploads, which give their buffers back after the sources may be gone.
    std::shared_ptr<BufferPool> buffers_ = std::make_shared<BufferPool>();
    // Without a call to LimitFrames, reading goes on until the input ends.
    int unread_ = std::numeric_limits<int>::max();
    std::deque<Ahead> ahead_;
};

/// Refuses, before the first frame, a folder in the place of a numbered file of the clip: the
/// renaming at the end would stop at it with part of the clip written. `frames` is 0 for a
/// stream, whose length is unknown.
void CheckNumberedTargets(const std::string& path, int frames) {
    const std::filesystem::path original(path);
    // A bare file name has an empty parent, which cannot be listed, so "." stands in for the
    // listing. The checks below keep the empty parent, to spell paths as NumberedPath does.
    const std::filesystem::path folder = original.has_parent_path() ? original.parent_path() : ".";
    const std::string prefix = original.stem().string() + "-";
    const std::string extension = original.extension().string();
    std::error_code error;
    // A folder that cannot be listed ends the loop without an error here; PngSink's Commit checks
    // each target again before renaming.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // The name must be longer than prefix and extension together. That leaves at least one
        // character for the number and keeps the length passed to substr from wrapping below zero.
        if (name.size() <= prefix.size() + extension.size() || !name.starts_with(prefix) ||
            !name.ends_with(extension)) {
            continue;
        }
        const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
        const auto index = ParseNumber(number);
        // For out.png and 120 frames, "out-0007.png" is checked. "out-7.png" is passed over
        // because frame 7 is spelled otherwise, and "out-0120.png" because the last index is 119.
        // The range test comes first, so the cast to int cannot overflow.
        if (!index || (frames > 0 && (*index >= static_cast<uint32_t>(frames) ||
                                      NumberedPath(path, static_cast<int>(*index), frames) !=
                                          (original.parent_path() / name).string()))) {
            continue;
        }
        CheckTarget(original.parent_path() / name);
    }
}

class PngSink final : public OutputSink {
public:
    // `clipFrames` has three cases: absent for a single picture at `path` itself, 0 for a clip of
    // unknown length, and otherwise the number of frames.
    PngSink(std::string path, std::optional<int> clipFrames) : path_(std::move(path)), clipFrames_(clipFrames) {
        if (clipFrames_) {
            CheckNumberedTargets(path_, *clipFrames_);
        } else {
            CheckTarget(path_);
        }
    }

    ~PngSink() override {
        // Removed together, so that an interruption keeps all of a failed clip or none of it.
        const auto whole = HoldPendingFiles();
        // Cleared by hand while `whole` is alive: left to the member's own destruction, the files
        // would go only after `whole` had been released.
        files_.clear();
    }

    std::vector<uint8_t> Encode(const Ogl::DataVideoPtr& frame) override { return EncodePng(Download(frame)); }

    // The number of files kept so far is the frame's index, so frames must be stored in order,
    // starting from 0. Without a clip each call would use the same path, so one frame is expected.
    void Store(std::vector<uint8_t> bytes) override {
        const std::string path =
            clipFrames_ ? NumberedPath(path_, static_cast<int>(files_.size()), *clipFrames_) : path_;
        auto file = std::make_unique<PendingFile>(path);
        file->Write(bytes);
        // A long clip would run out of descriptors if each file stayed open until the end.
        file->Close();
        file->Hold(1);
        files_.push_back(std::move(file));
    }

    void Commit() override {
        const auto whole = HoldPendingFiles();
        // What may have come in the way during the render stops the clip before any of it is
        // renamed.
        for (const auto& file : files_) {
            CheckTarget(file->Destination());
        }
        for (const auto& file : files_) {
            file->Commit();
        }
        MarkOutputComplete();
    }

private:
    std::string path_;
    std::optional<int> clipFrames_;
    std::vector<std::unique_ptr<PendingFile>> files_;
};

class RawSink final : public OutputSink {
public:
    // A null file_ stands for the standard output from here on.
    explicit RawSink(const std::string& path) {
        if (path != "-") {
            file_ = std::make_unique<PendingFile>(path);
        } else {
            WidenPipe(STDOUT_FILENO);
        }
    }

    // Takes a buffer that Store gives back once its bytes are written. With the two on different
    // threads, buffers_ is used from both.
    std::vector<uint8_t> Encode(const Ogl::DataVideoPtr& frame) override {
        std::vector<uint8_t> pixels = buffers_.Take();
        frame->DownloadRGBA8(pixels);
        return pixels;
    }

    bool CarriesSize() const override { return false; }

    void Store(std::vector<uint8_t> pixels) override {
        if (file_) {
            file_->Write(pixels);
            // Passes the running total, this frame included. Frames to the standard output are
            // instead counted one by one, as each has already left when WriteAll returns.
            file_->Hold(++frames_);
        } else {
            WriteAll(STDOUT_FILENO, pixels, "the standard output");
            CountFramesOut(1);
        }
        buffers_.Give(std::move(pixels));
    }

    // For the standard output there is nothing to rename, since Store has already written the
    // frames; only the completion is marked.
    void Commit() override {
        const auto whole = HoldPendingFiles();
        if (file_) {
            file_->Commit();
        }
        MarkOutputComplete();
    }

private:
    std::unique_ptr<PendingFile> file_;
    int frames_ = 0;
    BufferPool buffers_;
};

/// Raw frames do not carry their size, and whatever reads them needs it when an effect changes it.
void TellOutputSize(const Conf::FrameInfo& input, const Conf::FrameInfo& output) {
    if (input.width != output.width || input.height != output.height) {
        // Goes to the standard error because the standard output may be carrying the frames
        // themselves.
        std::cerr << fmt::format("kelpin-host: The output frames are {}x{} (the input's are {}x{})\n", output.width,
                                 output.height, input.width, input.height);
    }
}

}  // namespace

FrameSize ParseSize(const std::string& text) {
    const auto cross = text.find('x');
    if (cross != std::string::npos) {
        const auto width = ParseNumber(std::string_view(text).substr(0, cross));
        const auto height = ParseNumber(std::string_view(text).substr(cross + 1));
        // FrameSize holds ints, hence the upper bound. A second "x" fails earlier: "1920x1080x2"
        // leaves "1080x2", which is not a whole number.
        if (width && height && *width > 0 && *height > 0 && *width <= INT32_MAX && *height <= INT32_MAX) {
            return {static_cast<int>(*width), static_cast<int>(*height)};
        }
    }
    throw UsageError(fmt::format("--size takes WIDTHxHEIGHT, such as 1920x1080, not \"{}\"", text));
}

Conf::ColorSpace ParseColorSpace(const std::string& text) {
    const auto first = text.find(',');
    // Searching on from npos + 1 would wrap to 0 and start over, so a missing first comma is
    // passed on as a missing second one.
    const auto second = first == std::string::npos ? first : text.find(',', first + 1);
    if (second != std::string::npos) {
        const std::string_view view(text);
        const auto primaries = ParseNumber(view.substr(0, first));
        // In "1,13,1" the commas are at 1 and 4, so the length is 4 - 1 - 1 = 2 and the field
        // "13". A fourth field would end up in the matrix text and fail to parse there.
        const auto transfer = ParseNumber(view.substr(first + 1, second - first - 1));
        const auto matrix = ParseNumber(view.substr(second + 1));
        if (primaries && transfer && matrix) {
            CheckH273Code("primaries", *primaries, kH273Primaries);
            CheckH273Code("transfer", *transfer, kH273Transfers);
            CheckH273Code("matrix", *matrix, kH273Matrices);
            return {*primaries, *transfer, *matrix};
        }
    }
    throw UsageError(fmt::format(
        "--color-space takes three H.273 codes PRIMARIES,TRANSFER,MATRIX, such as 1,1,1, not \"{}\"", text));
}

bool IsRaw(const std::string& path) {
    if (path == "-" || EndsWith(path, ".rgba")) {
        return true;
    }
    if (EndsWith(path, ".png")) {
        return false;
    }
    throw UsageError(fmt::format("\"{}\" is neither a PNG file (.png) nor raw RGBA frames (.rgba or -)", path));
}

void RequireGl() {
    if (const std::string error = Ogl::OglManager::GetInstance().ContextError(); !error.empty()) {
        throw std::runtime_error(error);
    }
}

void CheckFrameSize(int width, int height, const std::string& what) {
    const int limit = Ogl::OglManager::GetInstance().MaxTextureSize();
    if (width > limit || height > limit) {
        throw std::invalid_argument(
            fmt::format("{} is {}x{} pixels, beyond the GL limit of {} a side", what, width, height, limit));
    }
}

std::unique_ptr<InputSource> MakePictureSource(std::string name, Picture picture, const Conf::ColorSpace& colorSpace) {
    return std::make_unique<PictureSource>(std::move(name), std::move(picture), colorSpace);
}

std::unique_ptr<InputSource> MakeRawSource(const std::string& path, FrameSize size,
                                           const Conf::ColorSpace& colorSpace) {
    return std::make_unique<RawSource>(path, size, colorSpace);
}

std::unique_ptr<InputSource> OpenInput(const std::string& path, const std::optional<FrameSize>& size,
                                       const Conf::ColorSpace& colorSpace) {
    if (IsRaw(path)) {
        if (!size) {
            throw UsageError(fmt::format("Raw input {} needs --size WIDTHxHEIGHT", path));
        }
        // On POSIX systems a folder can be opened for reading and fails only at the first read, so
        // it is refused here. A path that does not exist gives false and is left to RawReader to
        // report.
        if (std::error_code error; std::filesystem::is_directory(path, error)) {
            throw std::runtime_error(fmt::format("{} is a folder, not a file of raw frames", path));
        }
        return MakeRawSource(path, *size, colorSpace);
    }
    // The reader refuses a picture beyond the GL limit from its header.
    Picture picture = ReadPng(path, Ogl::OglManager::GetInstance().MaxTextureSize());
    return MakePictureSource(path, std::move(picture), colorSpace);
}

void CheckSameSize(const std::vector<std::unique_ptr<InputSource>>& inputs, const std::optional<FrameSize>& size) {
    // Without `size` the first input sets the measure, so `inputs` must not be empty then.
    const FrameSize expected = size ? *size : inputs.front()->Size();
    const std::string expectedName = size ? "--size" : inputs.front()->Name();
    for (const auto& input : inputs) {
        const FrameSize actual = input->Size();
        if (actual.width != expected.width || actual.height != expected.height) {
            throw std::invalid_argument(fmt::format("The inputs differ in size: {} is {}x{}, {} is {}x{}", expectedName,
                                                    expected.width, expected.height, input->Name(), actual.width,
                                                    actual.height));
        }
    }
}

std::unique_ptr<OutputSink> MakePngSink(const std::string& path, std::optional<int> clipFrames) {
    return std::make_unique<PngSink>(path, clipFrames);
}

std::unique_ptr<OutputSink> MakeRawSink(const std::string& path) {
    return std::make_unique<RawSink>(path);
}

std::unique_ptr<OutputSink> OpenOutput(const std::string& path, std::optional<int> clipFrames) {
    // Raw frames all go into one stream, so the clip's length matters only to the PNG sink.
    return IsRaw(path) ? MakeRawSink(path) : MakePngSink(path, clipFrames);
}

std::string NumberedPath(const std::string& path, int index, int frames) {
    const std::filesystem::path original(path);
    constexpr int kMinDigits = 4;
    // The width comes from the last index, not the count: 10000 frames end at 9999 and keep four
    // digits, while 10001 need five. For a stream, `frames` is 0 and the width is four; an index
    // above 9999 simply takes more digits.
    const int digits = std::max(kMinDigits, static_cast<int>(std::to_string(std::max(frames - 1, 0)).size()));
    const std::string name =
        fmt::format("{}-{:0{}}{}", original.stem().string(), index, digits, original.extension().string());
    return (original.parent_path() / name).string();
}

Picture Download(const Ogl::DataVideoPtr& frame) {
    const Conf::FrameInfo info = frame->GetFrameInfo();
    // The download has four channels whatever the frame's format, so the picture starts out with
    // alpha, and the channel is dropped afterwards when the format has none.
    Picture picture{info.width, info.height, true, frame->DownloadRGBA8()};
    return HasAlpha(frame->GetPixelFormat()) ? picture : WithoutAlpha(picture);
}

int RenderFrames(EffectInstance& effect, const std::vector<std::unique_ptr<InputSource>>& inputs,
                 const Timeline& timeline, OutputSink& sink, ProgressLine* progress) {
    effect.Effect().SetProgress(timeline.mapping);
    // Raised on the storing thread and read on this one for the progress line, hence atomic.
    std::atomic<int> written = 0;
    Worker<std::vector<uint8_t>> storing(1, [&](std::vector<uint8_t>& bytes) {
        sink.Store(std::move(bytes));
        ++written;
    });
    // Declared after `storing` because its job pushes into it: locals are destroyed in reverse
    // order, so `storing` outlives this worker when an exception leaves the function.
    Worker<Ogl::DataVideoPtr> readingBack(kFramesInFlight,
                                          [&](Ogl::DataVideoPtr& frame) { storing.Push(sink.Encode(frame)); });
    auto showProgress = [&] {
        if (progress != nullptr) {
            progress->Show(written);
        }
    };
    // Without a frame count the loop runs until an input ends.
    const int frameCount = timeline.frames.value_or(std::numeric_limits<int>::max());
    for (const auto& input : inputs) {
        // Keeps a raw source's reading ahead within the clip: for 10 frames it never starts on an
        // eleventh, which a pipe might be slow to deliver.
        input->LimitFrames(frameCount);
    }
    for (int index = 0; index < frameCount; ++index) {
        std::vector<Ogl::DataVideoPtr> frames;
        for (const auto& input : inputs) {
            auto frame = input->Next(timeline.TimeStamp(index), timeline.duration);
            if (!frame) {
                break;
            }
            frames.push_back(std::move(frame));
        }
        // The inner loop stops at the first input that has ended, so frames.size() is that input's
        // index. Frames already taken from the inputs before it are dropped, and the shortest
        // input sets the length.
        if (frames.size() < inputs.size()) {
            if (index == 0) {
                throw std::runtime_error(fmt::format("{} holds no frame", OpeningName(inputs[frames.size()]->Name())));
            }
            break;
        }
        // Replaces the mapping set before the loop with this frame's own, and must come before
        // Process draws the frame.
        if (timeline.progressHeld) {
            effect.Effect().SetProgress(timeline.MappingAt(index));
        }
        Ogl::DataVideoPtr output = effect.Process(frames);
        // Comes before the push below, which moves `output` away. Only the first frame is
        // compared, so the message appears at most once.
        if (index == 0 && !sink.CarriesSize()) {
            TellOutputSize(frames.front()->GetFrameInfo(), output->GetFrameInfo());
        }
        readingBack.Push(std::move(output));
        showProgress();
    }
    // Finished in the order of the flow: the first worker can still push into the second, so
    // `storing` may be closed only after it. The count is read after both.
    readingBack.Finish();
    storing.Finish();
    showProgress();
    return written;
}

}  // namespace Kelpin::Host
