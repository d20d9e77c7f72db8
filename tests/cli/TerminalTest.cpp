// kelpin-host at a terminal: a child process whose standard streams are a pseudo-terminal of a
// given width.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "HostProcess.h"

namespace Kelpin::Test {
namespace {

/// Runs kelpin-host in `folder` at a terminal `columns` wide and gives all that it wrote there.
std::string RunAtTerminal(const std::vector<std::string>& args, const std::filesystem::path& folder,
                          unsigned short columns) {
    std::vector<std::string> words{KELPIN_HOST_PROGRAM};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const std::string directory = folder.string();
    winsize size{};
    size.ws_col = columns;
    size.ws_row = 24;
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child == 0) {
        if (chdir(directory.c_str()) == 0) {
            execv(argv[0], argv.data());
        }
        _exit(127);
    }
    EXPECT_GT(child, 0);
    std::string written;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(terminal, buffer, sizeof buffer);
        if (count > 0) {
            written.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            // The child has gone and closed its side.
            break;
        }
    }
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << written;
    return written;
}

TEST(HostAtATerminal, TheProgressLineFitsANarrowTerminal) {
    const ScratchFolder folder;
    WritePng(folder / "in.png", Opaque(Pattern(16, 9)), true);
    constexpr unsigned short kColumns = 24;
    const std::string written = RunAtTerminal(
        {"render", "EffectInvert", "-i", "in.png", "--frames", "600", "-o", "out.rgba"}, folder.Path(), kColumns);
    // Each drawing of the line starts at the line's start and is drawn over by the next; lines
    // that stay end in a new line.
    int drawn = 0;
    std::size_t start = 0;
    for (std::size_t end = written.find('\r'); end != std::string::npos; end = written.find('\r', start)) {
        std::string line = written.substr(start, end - start);
        start = end + 1;
        if (line.starts_with('\n')) {
            line.erase(0, 1);
        }
        if (line.starts_with("\x1b[K")) {
            line.erase(0, 3);
        }
        if (line.empty() || written.compare(end, 2, "\r\n") == 0) {
            continue;
        }
        ++drawn;
        ASSERT_LT(line.size(), kColumns) << line;
    }
    EXPECT_GT(drawn, 0) << written;
}

}  // namespace
}  // namespace Kelpin::Test
