// Temporary files and their renaming, with POSIX calls.
#include "PendingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

namespace Kelpin::Host {
namespace {

std::atomic<unsigned> temporaryCounter{0};

struct PendingList {
    std::recursive_mutex mutex;
    std::set<std::string> temporaries;
    bool removed = false;
};

PendingList& Pending() {
    // Never destroyed: an interruption may come while the program's statics are going.
    static auto* list = new PendingList;
    return *list;
}

std::string Reason() {
    return std::strerror(errno);
}

}  // namespace

PendingFile::PendingFile(std::filesystem::path destination) : destination_(std::move(destination)) {
    const auto folder = destination_.has_parent_path() ? destination_.parent_path() : std::filesystem::path(".");
    // Held from the making of the file to its listing, so that an interruption between them
    // cannot leave it behind.
    const auto lock = HoldPendingFiles();
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary_ = folder / fmt::format(".{}.{}-{}.part", destination_.filename().string(), getpid(),
                                          temporaryCounter.fetch_add(1));
        // Mode 0666 lets the umask decide, as for any new file.
        constexpr mode_t kMode = 0666;
        fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kMode);
        if (fd_ >= 0 || errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) {
        throw std::runtime_error(fmt::format("Cannot write {}: {}", destination_.string(), Reason()));
    }
    Pending().temporaries.insert(temporary_.string());
}

PendingFile::~PendingFile() {
    if (fd_ >= 0) {
        close(fd_);
    }
    if (!committed_) {
        const auto lock = HoldPendingFiles();
        unlink(temporary_.c_str());
        Pending().temporaries.erase(temporary_.string());
    }
}

void PendingFile::Write(std::span<const uint8_t> bytes) {
    WriteAll(fd_, bytes, destination_.string());
}

void PendingFile::Close() {
    if (fd_ < 0) {
        return;
    }
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) {
        throw std::runtime_error(fmt::format("Cannot write {}: {}", destination_.string(), Reason()));
    }
}

void PendingFile::Commit() {
    Close();
    const auto lock = HoldPendingFiles();
    if (Pending().removed) {
        throw std::runtime_error(fmt::format("Cannot write {}: the program is ending", destination_.string()));
    }
    if (rename(temporary_.c_str(), destination_.c_str()) != 0) {
        throw std::runtime_error(fmt::format("Cannot write {}: {}", destination_.string(), Reason()));
    }
    Pending().temporaries.erase(temporary_.string());
    committed_ = true;
}

void RemovePendingFiles() {
    auto& pending = Pending();
    auto lock = HoldPendingFiles();
    for (const auto& temporary : pending.temporaries) {
        unlink(temporary.c_str());
    }
    pending.temporaries.clear();
    pending.removed = true;
    // Kept locked, so that no other thread makes or commits a file before the program ends.
    static_cast<void>(lock.release());
}

std::unique_lock<std::recursive_mutex> HoldPendingFiles() {
    return std::unique_lock(Pending().mutex);
}

void WriteAll(int fd, std::span<const uint8_t> bytes, const std::string& what) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EPIPE) {
                throw OutputClosed(fmt::format("Cannot write {}: {}", what, Reason()));
            }
            throw std::runtime_error(fmt::format("Cannot write {}: {}", what, Reason()));
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

}  // namespace Kelpin::Host
