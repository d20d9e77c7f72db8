// Raw frames, read with POSIX calls so that a pipe's short reads and signals are handled.
#include "RawFrames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

namespace Kelpin::Host {

void WidenPipe(int fd) {
    // The most an unprivileged process may ask for by default.
    constexpr int kPipeBytes = 1 << 20;
    struct stat status {};
    // Other kinds of descriptor are left alone. The result of the request is ignored: when it is
    // refused, the pipe keeps its size and reading still works, in smaller pieces.
    if (fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) {
        fcntl(fd, F_SETPIPE_SZ, kPipeBytes);
    }
}

RawReader::RawReader(const std::string& source, std::size_t frameBytes)
    : name_(source == "-" ? kStandardInputName : source),
      frameBytes_(frameBytes),
      fd_(source == "-" ? STDIN_FILENO : open(source.c_str(), O_RDONLY | O_CLOEXEC)),
      owned_(source != "-") {
    if (fd_ < 0) {
        throw std::runtime_error(fmt::format("Cannot read {}: {}", name_, std::strerror(errno)));
    }
    WidenPipe(fd_);
}

RawReader::~RawReader() {
    // Standard input is only borrowed, so it stays open for the rest of the program.
    if (owned_) {
        close(fd_);
    }
}

// Fills one frame from as many reads as it takes: with 12-byte frames, reads of 5 and 7 bytes make
// one. Returns false when the input ends between frames and throws when it ends inside one; in
// both cases `frame` has its full size but no valid picture.
bool RawReader::Read(std::vector<uint8_t>& frame) {
    frame.resize(frameBytes_);
    std::size_t filled = 0;
    while (filled < frameBytes_) {
        const ssize_t got = read(fd_, frame.data() + filled, frameBytes_ - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(fmt::format("Cannot read {}: {}", name_, std::strerror(errno)));
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    if (filled == 0) {
        return false;
    }
    if (filled < frameBytes_) {
        // Counted from one, so the frame after two whole ones is reported as frame 3.
        throw std::runtime_error(fmt::format("{} ends inside frame {}: {} of its {} bytes came", OpeningName(name_),
                                             framesRead_ + 1, filled, frameBytes_));
    }
    ++framesRead_;
    return true;
}

}  // namespace Kelpin::Host
