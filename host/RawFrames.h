#pragma once
// Raw frames: 8-bit RGBA pictures of a size given apart, one after another with nothing between,
// row 0 of each at the top. Used from one thread.

#include <cstdint>
#include <string>
#include <vector>

namespace Kelpin::Host {

/// Reads whole frames from a file or, for "-", the standard input.
class RawReader {
public:
    /// Opens the source; throws std::runtime_error naming it when it cannot.
    RawReader(const std::string& source, std::size_t frameBytes);
    ~RawReader();
    RawReader(const RawReader&) = delete;
    RawReader& operator=(const RawReader&) = delete;

    /// The next frame, or false when the source ends where a frame would begin. A source that
    /// ends inside a frame throws std::runtime_error.
    bool Read(std::vector<uint8_t>& frame);

private:
    std::string name_;
    std::size_t frameBytes_;
    int fd_;
    bool owned_;
    int framesRead_ = 0;
};

/// Widens the buffer of `fd` when it is a pipe, so that a frame passes in a few large steps rather
/// than in hundreds of 64 KiB ones, each a switch between the processes at its ends. A pipe that
/// keeps its size is no fault.
void WidenPipe(int fd);

/// The standard input's display name in messages.
inline constexpr const char* kStandardInputName = "the standard input";

/// An input's display name where it opens a sentence.
inline std::string OpeningName(const std::string& name) {
    return name == kStandardInputName ? "The standard input" : name;
}

}  // namespace Kelpin::Host
