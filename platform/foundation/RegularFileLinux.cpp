// Opening a file only when it is a regular one, with POSIX calls.
#include "foundation/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

namespace Kelpin {
namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "no regular file";
}

}  // namespace

RegularFile::RegularFile(const ioPath& path, std::string name, std::string_view wanted)
    : name_(std::move(name)), wanted_(wanted) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer; the check comes after the opening, so
    // that nothing can be put in the file's place between the two.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        throw std::runtime_error(fmt::format("Cannot read {}: {}", name_, std::strerror(errno)));
    }
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        const int error = errno;
        close(fd);
        throw std::runtime_error(fmt::format("Cannot read {}: {}", name_, std::strerror(error)));
    }
    if (!S_ISREG(status.st_mode)) {
        close(fd);
        throw std::runtime_error(fmt::format("{} is {}, not {}", name_, KindOf(status.st_mode), wanted_));
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size_ = static_cast<uint64_t>(status.st_size);
    stream_ = fdopen(fd, "rb");
    if (stream_ == nullptr) {
        close(fd);
        throw std::runtime_error(fmt::format("Cannot read {}: {}", name_, std::strerror(errno)));
    }
}

RegularFile::~RegularFile() {
    std::fclose(stream_);
}

std::string RegularFile::ReadAll(std::size_t maxBytes) {
    if (size_ > maxBytes) {
        throw std::runtime_error(
            fmt::format("{} holds {} bytes; {} may hold at most {}", name_, size_, wanted_, maxBytes));
    }
    std::string bytes(static_cast<std::size_t>(size_), '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), stream_));
    // A file that grows while it is read is read as far as its size said.
    if (std::ferror(stream_) != 0) {
        throw std::runtime_error(fmt::format("Cannot read {}", name_));
    }
    return bytes;
}

}  // namespace Kelpin
