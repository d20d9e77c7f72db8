#pragma once
// An output file that appears whole or not at all. Each is used from one thread; the list of
// those pending is shared, so that an interruption on another thread can end them.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>

namespace Kelpin::Host {

/// Written under a hidden temporary name in the destination's folder and renamed over the
/// destination by Commit; destroyed without Commit, it removes the temporary file, so that a
/// failure leaves no partial output and an existing file untouched. A destination that is a FIFO
/// or a character device is written directly instead, since a file renamed over it would never
/// reach its reader.
class PendingFile {
public:
    /// Creates the temporary file, or opens a FIFO or device, which waits for its reader. Throws
    /// std::runtime_error naming the destination when it cannot, or when it is a folder.
    explicit PendingFile(std::filesystem::path destination);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::filesystem::path& Destination() const { return destination_; }

    void Write(std::span<const uint8_t> bytes);
    /// Records that the bytes written so far hold `frames` whole frames: an interrupted clip keeps
    /// them (see KeepFinishedFrames).
    void Hold(int frames);
    /// Ends the writing and lets go of the descriptor; the file waits for Commit.
    void Close();
    /// Closes the file when still open, and renames it over the destination.
    void Commit();

private:
    friend struct PendingFiles;

    std::filesystem::path destination_;
    std::filesystem::path temporary_;
    /// Written in place: a FIFO or a device.
    bool direct_ = false;
    int fd_ = -1;
    bool committed_ = false;
    uint64_t written_ = 0;
    int frames_ = 0;
    uint64_t frameBytes_ = 0;
};

/// Throws std::runtime_error when `path` is a folder, which no file can be renamed over.
void CheckTarget(const std::filesystem::path& path);

/// Makes an interruption keep the frames finished so far rather than remove them: the render is a
/// clip or a stream, whose finished part is worth having.
void KeepFinishedFrames();
/// Counts frames that reached an output written in place, such as the standard output.
void CountFramesOut(int frames);
/// Records, while the files are held, that the whole output is where it belongs.
void MarkOutputComplete();

/// What an interruption left.
struct EndedOutput {
    /// Frames at their destination: committed, kept or sent.
    int frames = 0;
    /// The output had been written whole before the interruption.
    bool complete = false;
};

/// Ends every PendingFile not yet committed, and keeps any from being made or committed
/// afterwards; for a program about to end without unwinding. Under KeepFinishedFrames, files
/// holding finished frames are cut to them and committed; the rest are removed. Any thread.
EndedOutput EndPendingFiles();

/// While held, EndPendingFiles waits, so that files committed together appear all or none.
std::unique_lock<std::recursive_mutex> HoldPendingFiles();

/// The reader at the other end of a pipe went away: as for a filter, what was written is all
/// that was wanted.
struct OutputClosed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Writes all of `bytes` to a descriptor, resuming after signals; throws OutputClosed for a pipe
/// whose reader is gone, std::runtime_error naming `what` when the writing fails otherwise.
void WriteAll(int fd, std::span<const uint8_t> bytes, const std::string& what);

}  // namespace Kelpin::Host
