// Signals and the terminal, with POSIX calls.
#include "Terminal.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>

#include <fmt/format.h>

namespace Kelpin::Host {
namespace {

volatile std::sig_atomic_t interrupted = 0;

void OnSignal(int /*signal*/) {
    interrupted = 1;
}

}  // namespace

void CatchSignals() {
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read or write returns, so that the work stops soon.
    action.sa_flags = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

bool Interrupted() {
    return interrupted != 0;
}

void InterruptThread(std::thread& thread) {
    pthread_kill(thread.native_handle(), SIGINT);
}

void ThrowIfInterrupted() {
    if (Interrupted()) {
        throw std::runtime_error("Interrupted");
    }
}

ProgressLine::ProgressLine(int total) : total_(total), terminal_(isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() {
    Clear();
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
    std::fputs(fmt::format("\r\x1b[K{}/{} {}", done, total_, label).c_str(), stderr);
    std::fflush(stderr);
    shown_ = true;
}

}  // namespace Kelpin::Host
