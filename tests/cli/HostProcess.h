#pragma once
// Runs build/bin/kelpin-host as a child process in a folder of its own, and reads and writes the
// PNG files it works on with libpng's own simple interface, apart from the host's codec.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TestHost.h"

namespace Kelpin::Test {

struct HostResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    /// The most memory the child held at once.
    long peakKilobytes = 0;
};

struct HostRun {
    std::vector<std::string> args;
    /// Fed to the standard input through a pipe, then closed.
    std::string input;
    /// Extra NAME=VALUE entries for the environment.
    std::vector<std::string> environment;
    /// Reads only this many bytes of the standard output, through a pipe, then closes it.
    std::optional<std::size_t> outputWanted;
    /// Signals the child starts with ignored, as under nohup.
    std::vector<int> ignoredSignals;
    /// The standard output is a terminal; what reaches it is read back.
    bool terminalOutput = false;
    /// Called with the child's id while it runs, before it is waited for.
    std::function<void(pid_t)> whileRunning;
};

/// Runs kelpin-host with `run` in `folder` and waits for it.
HostResult RunHost(const HostRun& run, const std::filesystem::path& folder);

/// A folder of its own under the system's temporary folder, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    /// The names of the files in it, sorted.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path path_;
};

/// The names of the files in a folder, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& folder);

void WritePng(const std::filesystem::path& path, const Image& image, bool alpha);
/// Reads a PNG as RGBA; `alpha` tells whether the file had an alpha channel.
Image ReadPng(const std::filesystem::path& path, bool* alpha = nullptr);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace Kelpin::Test
