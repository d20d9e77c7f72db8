#pragma once
// What the host shows and hears at the terminal: a progress line on stderr, drawn only when
// stderr is a terminal, and the interrupting signals, which end the program at once wherever it
// is, leaving no temporary file behind. The main thread uses these.

#include <chrono>
#include <optional>
#include <string>

namespace Kelpin::Host {

/// Makes SIGINT, SIGTERM, SIGHUP and every other signal that would end the program (but the
/// faults and SIGKILL) end it within moments, even inside a long frame: the work in flight is
/// abandoned, the pending output files are ended (see EndPendingFiles), a line on stderr says what
/// was kept, and the exit status is 128 plus the signal's number (130 for SIGINT). A second signal
/// changes nothing; a signal ignored when the program starts stays ignored. Also makes a broken
/// pipe or a file beyond its size limit an error of the write rather than a signal.
void CatchSignals();

/// Whether the standard output is a terminal.
bool StandardOutputIsTerminal();

/// One line of progress, redrawn in place and cut to the terminal's width; gone when the object
/// is. With a known total it shows the frames a second and the time left; `Summary` leaves one
/// line of figures at the end.
class ProgressLine {
public:
    /// `total` is none for work whose length is known only when it ends; `unit` names what is
    /// counted, such as "frames".
    ProgressLine(std::optional<int> total, std::string unit);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    /// Shows that `done` of the total are finished, with a word on the current one.
    void Show(int done, const std::string& label = {});
    /// Removes the line, so that a message can take its place; the next Show draws it again.
    void Clear();
    /// Replaces the line by "N frames in S s, F frames a second", when stderr is a terminal.
    void Summary(int done);

private:
    double Seconds() const;

    std::optional<int> total_;
    std::string unit_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    bool shown_ = false;
    bool terminal_;
};

}  // namespace Kelpin::Host
