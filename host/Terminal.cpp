// Signals and the terminal, with POSIX calls.
#include "Terminal.h"

#include <semaphore.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "PendingFile.h"

namespace Kelpin::Host {
namespace {

volatile std::sig_atomic_t caught = 0;
sem_t wake;

void WriteError(const char* text) {
    // Unbuffered and safe from any thread, whatever the streams are doing.
    const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    static_cast<void>(ignored);
}

/// Ends the program for the signal that came: the frame in flight may take minutes, and nothing
/// it would still give is wanted, so the pending files are ended and the process exits without
/// waiting. The message comes last, so that it says what was left.
[[noreturn]] void EndForSignal() {
    const EndedOutput ended = EndPendingFiles();
    std::string message = "kelpin-host: Interrupted";
    if (ended.complete) {
        message += " after the output was written";
    } else if (ended.frames == 1) {
        message += "; kept the finished frame";
    } else if (ended.frames > 1) {
        message += fmt::format("; kept the {} finished frames", ended.frames);
    }
    WriteError(((isatty(STDERR_FILENO) == 1 ? "\r\x1b[K" : "") + message + "\n").c_str());
    _exit(128 + caught);
}

void OnSignal(int signal) {
    // A second signal changes nothing: the end is under way and takes moments, and ending at
    // once would leave the temporary files behind.
    if (caught == 0) {
        caught = signal;
        sem_post(&wake);
    }
}

void WatchForSignals() {
    while (sem_wait(&wake) != 0 && errno == EINTR) {
    }
    EndForSignal();
}

std::string Duration(double seconds) {
    const auto whole = static_cast<long long>(seconds + 0.5);
    constexpr long long kMinute = 60;
    constexpr long long kHour = 3600;
    if (whole < kMinute) {
        return fmt::format("{} s", whole);
    }
    if (whole < kHour) {
        return fmt::format("{}:{:02}", whole / kMinute, whole % kMinute);
    }
    return fmt::format("{}:{:02}:{:02}", whole / kHour, whole % kHour / kMinute, whole % kMinute);
}

/// The terminal's width in columns, or 0 where it does not say.
std::size_t TerminalColumns() {
    winsize size{};
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

}  // namespace

void CatchSignals() {
    sem_init(&wake, 0, 0);
    // The watcher ends the program on its own thread, since a signal may come while the main
    // thread waits for the OpenGL thread, which cannot be stopped inside a draw.
    std::thread(WatchForSignals).detach();
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Every signal whose default would end the program, but the faults, which leave nothing to
    // run safely.
    // A signal ignored from the start stays ignored, as nohup and a shell's background jobs want.
    auto catchUnlessIgnored = [&](int signal) {
        struct sigaction previous = {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            sigaction(signal, &action, nullptr);
        }
    };
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                             SIGPOLL, SIGPWR, SIGSTKFLT}) {
        catchUnlessIgnored(signal);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        catchUnlessIgnored(signal);
    }
    std::signal(SIGPIPE, SIG_IGN);
    // A file beyond the size limit then fails its write, with a message, rather than end the program.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool StandardOutputIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

ProgressLine::ProgressLine(std::optional<int> total, std::string unit)
    : total_(total), unit_(std::move(unit)), terminal_(isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() {
    Clear();
}

double ProgressLine::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void ProgressLine::Clear() {
    if (shown_) {
        // Back to the start of the line and clear it.
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        shown_ = false;
    }
}

void ProgressLine::Show(int done, const std::string& label) {
    if (!terminal_) {
        return;
    }
    std::string line = total_ ? fmt::format("{}/{} {}", done, *total_, unit_) : fmt::format("{} {}", done, unit_);
    const double seconds = Seconds();
    if (done > 0 && seconds > 0) {
        const double rate = done / seconds;
        line += fmt::format(", {:.1f} a second", rate);
        if (total_ && *total_ > done) {
            line += fmt::format(", {} left", Duration((*total_ - done) / rate));
        }
    }
    if (!label.empty()) {
        line += "  " + label;
    }
    // Short of the last column, which would wrap the line in some terminals and leave a trail of
    // lines behind in place of one redrawn; asked each time, since the window may change.
    if (const std::size_t columns = TerminalColumns(); columns > 1 && line.size() >= columns) {
        line.resize(columns - 1);
    }
    std::fputs(("\r\x1b[K" + line).c_str(), stderr);
    std::fflush(stderr);
    shown_ = true;
}

void ProgressLine::Summary(int done) {
    Clear();
    if (!terminal_) {
        return;
    }
    const double seconds = Seconds();
    std::fputs(fmt::format("{} {} in {:.1f} s, {:.1f} {} a second\n", done, unit_, seconds,
                           seconds > 0 ? done / seconds : 0.0, unit_)
                   .c_str(),
               stderr);
    std::fflush(stderr);
}

}  // namespace Kelpin::Host
