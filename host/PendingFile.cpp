// Temporary files and their renaming, with POSIX calls.
#include "PendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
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

std::string Reason() {
    return std::strerror(errno);
}

/// The hidden temporary name for `destination` in `folder`, within the folder's limit on the
/// length of a name: a long destination name gives up its end.
std::string TemporaryName(const std::filesystem::path& folder, const std::string& destination) {
    const std::string suffix = fmt::format(".{}-{}.part", getpid(), temporaryCounter.fetch_add(1));
    constexpr long kUsualLimit = 255;
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t room = static_cast<std::size_t>(limit > 0 ? limit : kUsualLimit) - 1 - suffix.size();
    std::size_t length = std::min(destination.size(), room);
    // Not within a character of several bytes.
    constexpr unsigned char kContinuationMask = 0xC0;
    constexpr unsigned char kContinuation = 0x80;
    while (length > 0 && length < destination.size() &&
           (static_cast<unsigned char>(destination[length]) & kContinuationMask) == kContinuation) {
        --length;
    }
    return "." + destination.substr(0, length) + suffix;
}

}  // namespace

struct PendingFiles {
    std::recursive_mutex mutex;
    std::set<PendingFile*> files;
    bool ended = false;
    bool keepFinished = false;
    int framesOut = 0;
    bool complete = false;

    static PendingFiles& Get() {
        // Never destroyed: an interruption may come while the program's statics are going.
        static auto* list = new PendingFiles;
        return *list;
    }

    /// Under the lock: see EndPendingFiles.
    EndedOutput End();

    /// Cuts the file to its finished frames and commits it; false when it holds none, or the
    /// committing fails.
    static bool Keep(PendingFile& file) {
        if (file.frames_ == 0) {
            return false;
        }
        const int cut = file.fd_ >= 0 ? ftruncate(file.fd_, static_cast<off_t>(file.frameBytes_))
                                      : truncate(file.temporary_.c_str(), static_cast<off_t>(file.frameBytes_));
        return cut == 0 && rename(file.temporary_.c_str(), file.destination_.c_str()) == 0;
    }
};

EndedOutput PendingFiles::End() {
    EndedOutput left{framesOut, complete};
    for (PendingFile* file : files) {
        if (keepFinished && Keep(*file)) {
            left.frames += file->frames_;
        } else {
            unlink(file->temporary_.c_str());
        }
    }
    files.clear();
    ended = true;
    return left;
}

void CheckTarget(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) {
        throw std::runtime_error(fmt::format("Cannot write {}: it is a folder", path.string()));
    }
}

PendingFile::PendingFile(std::filesystem::path destination) : destination_(std::move(destination)) {
    CheckTarget(destination_);
    struct stat status {};
    if (stat(destination_.c_str(), &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode))) {
        direct_ = true;
        fd_ = open(destination_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) {
            throw std::runtime_error(fmt::format("Cannot write {}: {}", destination_.string(), Reason()));
        }
        return;
    }
    const auto folder = destination_.has_parent_path() ? destination_.parent_path() : std::filesystem::path(".");
    // Held from the making of the file to its listing, so that an interruption between them
    // cannot leave it behind.
    const auto lock = HoldPendingFiles();
    if (PendingFiles::Get().ended) {
        throw std::runtime_error(fmt::format("Cannot write {}: the program is ending", destination_.string()));
    }
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary_ = folder / TemporaryName(folder, destination_.filename().string());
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
    PendingFiles::Get().files.insert(this);
}

PendingFile::~PendingFile() {
    if (direct_) {
        if (fd_ >= 0) {
            close(fd_);
        }
        return;
    }
    const auto lock = HoldPendingFiles();
    if (fd_ >= 0) {
        close(fd_);
    }
    if (!committed_) {
        unlink(temporary_.c_str());
        PendingFiles::Get().files.erase(this);
    }
}

void PendingFile::Write(std::span<const uint8_t> bytes) {
    if (direct_) {
        // Not held: a FIFO may take its time, and nothing of it is removed on an interruption.
        WriteAll(fd_, bytes, destination_.string());
    } else {
        // Held, so that an interruption finds no frame half written.
        const auto lock = HoldPendingFiles();
        WriteAll(fd_, bytes, destination_.string());
    }
    written_ += bytes.size();
}

void PendingFile::Hold(int frames) {
    const auto lock = HoldPendingFiles();
    if (direct_) {
        PendingFiles::Get().framesOut += frames - frames_;
    }
    frames_ = frames;
    frameBytes_ = written_;
}

void PendingFile::Close() {
    if (fd_ < 0) {
        return;
    }
    const auto lock = HoldPendingFiles();
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) {
        throw std::runtime_error(fmt::format("Cannot write {}: {}", destination_.string(), Reason()));
    }
}

void PendingFile::Commit() {
    Close();
    if (direct_) {
        committed_ = true;
        return;
    }
    const auto lock = HoldPendingFiles();
    auto& pending = PendingFiles::Get();
    if (pending.ended) {
        throw std::runtime_error(fmt::format("Cannot write {}: the program is ending", destination_.string()));
    }
    if (rename(temporary_.c_str(), destination_.c_str()) != 0) {
        throw std::runtime_error(fmt::format("Cannot write {}: {}", destination_.string(), Reason()));
    }
    pending.files.erase(this);
    pending.framesOut += frames_;
    committed_ = true;
}

void KeepFinishedFrames() {
    const auto lock = HoldPendingFiles();
    PendingFiles::Get().keepFinished = true;
}

void CountFramesOut(int frames) {
    const auto lock = HoldPendingFiles();
    PendingFiles::Get().framesOut += frames;
}

void MarkOutputComplete() {
    const auto lock = HoldPendingFiles();
    PendingFiles::Get().complete = true;
}

EndedOutput EndPendingFiles() {
    auto lock = HoldPendingFiles();
    const EndedOutput ended = PendingFiles::Get().End();
    // Kept locked, so that no other thread makes or commits a file before the program ends.
    static_cast<void>(lock.release());
    return ended;
}

std::unique_lock<std::recursive_mutex> HoldPendingFiles() {
    return std::unique_lock(PendingFiles::Get().mutex);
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
