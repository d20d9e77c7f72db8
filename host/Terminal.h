#pragma once
// What the host shows and hears at the terminal: a progress line on stderr, drawn only when
// stderr is a terminal, and the interrupting signals, turned into an orderly failure so that no
// temporary file stays behind. The main thread uses these; any thread may ask for the interruption.

#include <string>
#include <thread>

namespace Kelpin::Host {

/// Makes SIGINT, SIGTERM and SIGHUP set a flag instead of ending the program, and makes a broken
/// pipe an error of the write rather than a signal.
void CatchSignals();
/// Throws std::runtime_error once one of those signals came.
void ThrowIfInterrupted();
/// True once one of those signals came.
bool Interrupted();
/// Makes a blocking read or write on that thread return, as the signal did on the main thread.
void InterruptThread(std::thread& thread);

/// One line of progress, redrawn in place; gone when the object is.
class ProgressLine {
public:
    explicit ProgressLine(int total);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    /// Shows that `done` of the total are finished, with a word on the current one.
    void Show(int done, const std::string& label = {});
    /// Removes the line, so that a message can take its place; the next Show draws it again.
    void Clear();

private:
    int total_;
    bool shown_ = false;
    bool terminal_;
};

}  // namespace Kelpin::Host
