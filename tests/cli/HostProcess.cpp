/*
 * Spawns the host program with its standard streams redirected to pipes, files or a
 * pseudo-terminal, and provides the scratch folders, PNG images and plain files that tests use
 * around such a run. RunHost sets up the descriptors, spawns the child, feeds and drains its pipes
 * on threads, waits for it and then gathers the results. Standard error, and standard output when
 * neither a pipe nor a terminal is asked for, pass through hidden files in the working folder,
 * which are read with ReadFile and removed before returning. Failures to set up or start throw
 * std::runtime_error, while the child's own failure is reported in the exit code.
 */
#include "HostProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <png.h>

extern char** environ;

namespace Kelpin::Test {
namespace {

// Reads errno for the message, so the tested call must be the last thing that could have set it.
void Check(bool ok, const std::string& what) {
    if (!ok) {
        throw std::runtime_error(what + ": " + std::strerror(errno));
    }
}

}  // namespace

HostResult RunHost(const HostRun& run, const std::filesystem::path& folder) {
    const std::string program = KELPIN_HOST_PROGRAM;
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), run.args.begin(), run.args.end());
    // The pointers refer into argStrings, which must be complete by now: growing it later could
    // move the strings and leave them dangling. The closing null marks the end of the list for
    // posix_spawn.
    std::vector<char*> argv;
    argv.reserve(argStrings.size() + 1);
    for (auto& arg : argStrings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        envStrings.emplace_back(*entry);
    }
    envStrings.insert(envStrings.end(), run.environment.begin(), run.environment.end());
    std::vector<char*> envp;
    envp.reserve(envStrings.size() + 1);
    for (auto& entry : envStrings) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    // The outputs go to files, so that a large output cannot block the child while the input is
    // still being written.
    const auto outPath = folder / ".host-stdout";
    const auto errPath = folder / ".host-stderr";
    int inputPipe[2];
    // Close-on-exec keeps the child from inheriting the writing end; holding it open itself, the
    // child would never see the end of its input.
    Check(pipe2(inputPipe, O_CLOEXEC) == 0, "pipe");
    int outputPipe[2] = {-1, -1};
    if (run.outputWanted) {
        Check(pipe2(outputPipe, O_CLOEXEC) == 0, "pipe");
    }
    // A child that stops reading its input must not end the test with SIGPIPE; the child itself
    // starts with the signal as a program normally does.
    std::signal(SIGPIPE, SIG_IGN);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made on the standard descriptor does not carry the close-on-exec flag, so it
    // survives into the program while the original end closes.
    posix_spawn_file_actions_adddup2(&actions, inputPipe[0], STDIN_FILENO);
    if (run.outputWanted) {
        posix_spawn_file_actions_adddup2(&actions, outputPipe[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    int terminal = -1;
    if (run.terminalOutput) {
        terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        Check(terminal >= 0 && grantpt(terminal) == 0 && unlockpt(terminal) == 0, "posix_openpt");
        // File actions run in the order they were added, so this replaces the standard output set
        // up above.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, ptsname(terminal), O_WRONLY | O_NOCTTY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Comes after the opens, so that a relative `folder` is still resolved from the parent's
    // directory for the output files.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<std::pair<int, void (*)(int)>> dispositions;
    // Ignored signals stay ignored across exec, so the child inherits them from the parent, which
    // takes back its own dispositions right after the spawn.
    for (const int signal : run.ignoredSignals) {
        dispositions.emplace_back(signal, std::signal(signal, SIG_IGN));
    }
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    for (const auto& [signal, disposition] : dispositions) {
        std::signal(signal, disposition);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // With the parent's copy gone, a write fails once the child stops reading, instead of blocking
    // on a full pipe. Likewise the output pipe ends only when no writing end is left open.
    close(inputPipe[0]);
    if (run.outputWanted) {
        close(outputPipe[1]);
    }
    // posix_spawn returns the error number rather than setting errno, so Check does not fit here.
    if (spawned != 0) {
        close(inputPipe[1]);
        if (run.outputWanted) {
            close(outputPipe[0]);
        }
        throw std::runtime_error("Cannot start " + program + ": " + std::strerror(spawned));
    }

    // Runs beside the reader and whileRunning, since a write blocks while the pipe is full.
    std::thread feeder([&] {
        std::size_t offset = 0;
        while (offset < run.input.size()) {
            const ssize_t written = write(inputPipe[1], run.input.data() + offset, run.input.size() - offset);
            if (written <= 0) {
                break;  // the child stopped reading, which some cases expect
            }
            offset += static_cast<std::size_t>(written);
        }
        close(inputPipe[1]);
    });
    std::string piped;
    std::thread reader;
    if (run.outputWanted) {
        reader = std::thread([&] {
            std::vector<char> buffer(*run.outputWanted);
            // Asks only for what is still missing: with 10 bytes wanted and 6 received, the next
            // read takes at most 4. With 0 wanted, the pipe is closed without reading.
            while (piped.size() < *run.outputWanted) {
                const ssize_t got = read(outputPipe[0], buffer.data(), *run.outputWanted - piped.size());
                if (got <= 0) {
                    break;
                }
                piped.append(buffer.data(), static_cast<std::size_t>(got));
            }
            close(outputPipe[0]);
        });
    }
    // The child has not been waited for yet, so its id cannot have been reused, even if it has
    // already exited.
    if (run.whileRunning) {
        run.whileRunning(pid);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    feeder.join();
    if (reader.joinable()) {
        reader.join();
    }

    HostResult result;
    // A child killed by a signal gets the shell's convention: SIGKILL, number 9, gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.peakKilobytes = usage.ru_maxrss;
    result.out = run.outputWanted ? piped : ReadFile(outPath);
    if (terminal >= 0) {
        result.out.clear();
        // Without this, a read from the drained terminal could wait for more output instead of
        // ending the loop.
        fcntl(terminal, F_SETFL, O_NONBLOCK);
        char buffer[4096];
        for (ssize_t got = 0; (got = read(terminal, buffer, sizeof buffer)) > 0;) {
            result.out.append(buffer, static_cast<std::size_t>(got));
        }
        close(terminal);
    }
    result.err = ReadFile(errPath);
    // Removed so that they don't show up in NamesIn. With piped output the first file was never
    // created, which remove accepts.
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelpin-cli-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real name afterwards.
    Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code error;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path_, error);
}

std::vector<std::string> ScratchFolder::Names() const {
    return NamesIn(path_);
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

void WritePng(const std::filesystem::path& path, const Image& image, bool alpha) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels;
    // Expects four bytes per pixel. Without alpha, two pixels in 8 bytes give bytes 0 to 2 and 4
    // to 6, 6 in all.
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        pixels.insert(pixels.end(), image.rgba.begin() + static_cast<std::ptrdiff_t>(i),
                      image.rgba.begin() + static_cast<std::ptrdiff_t>(i + (alpha ? 4 : 3)));
    }
    if (png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr) == 0) {
        throw std::runtime_error("Cannot write " + path.string() + ": " + png.message);
    }
}

Image ReadPng(const std::filesystem::path& path, bool* alpha) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        throw std::runtime_error("Cannot read " + path.string() + ": " + png.message);
    }
    // Must be read before the format is overwritten below, while it still describes the file.
    if (alpha != nullptr) {
        *alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    }
    // Set before sizing the buffer, because PNG_IMAGE_SIZE depends on it: a 16 by 9 image needs
    // 576 bytes.
    png.format = PNG_FORMAT_RGBA;
    Image image{static_cast<int>(png.width), static_cast<int>(png.height), std::vector<uint8_t>(PNG_IMAGE_SIZE(png))};
    if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0) {
        throw std::runtime_error("Cannot read " + path.string() + ": " + png.message);
    }
    return image;
}

// A file that cannot be opened gives an empty string, not an exception.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Replaces existing contents; a failed open also leaves the stream in error and so throws below.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    if (!file) {
        throw std::runtime_error("Cannot write " + path.string());
    }
}

}  // namespace Kelpin::Test
