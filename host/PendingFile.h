#pragma once
// An output file that appears whole or not at all. Each is used from one thread; the list of
// those pending is shared, so that an interruption on another thread can remove them.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>

namespace Kelpin::Host {

/// Written under a hidden temporary name in the destination's folder and renamed over the
/// destination by Commit; destroyed without Commit, it removes the temporary file, so that a
/// failure leaves no partial output and an existing file untouched.
class PendingFile {
public:
    /// Creates the temporary file; throws std::runtime_error naming the destination when it cannot.
    explicit PendingFile(std::filesystem::path destination);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::filesystem::path& Destination() const { return destination_; }

    void Write(std::span<const uint8_t> bytes);
    /// Ends the writing and lets go of the descriptor; the file waits for Commit.
    void Close();
    /// Closes the file when still open, and renames it over the destination.
    void Commit();

private:
    std::filesystem::path destination_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    bool committed_ = false;
};

/// Removes the temporary file of every PendingFile not yet committed, and keeps any from being
/// made or committed afterwards; for a program about to end without unwinding. Any thread.
void RemovePendingFiles();

/// While held, RemovePendingFiles waits, so that files committed together appear all or none.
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
