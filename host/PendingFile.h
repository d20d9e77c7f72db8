#pragma once
// An output file that appears whole or not at all. Used from one thread.

#include <cstdint>
#include <filesystem>
#include <span>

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

/// Writes all of `bytes` to a descriptor, resuming after signals; throws std::runtime_error
/// naming `what` when the writing fails.
void WriteAll(int fd, std::span<const uint8_t> bytes, const std::string& what);

}  // namespace Kelpin::Host
