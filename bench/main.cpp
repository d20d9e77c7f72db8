// kelpin-bench: how long each registration takes for a frame (1920x1080 unless told), in milliseconds
// and in bare texture copies timed alternately with it, so that the ratio holds on a busy machine;
// and, with --checks, the costs that are not time.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include <fmt/format.h>
#include <glog/logging.h>
#include <CLI/CLI.hpp>

#include "Checks.h"
#include "CopyPass.h"
#include "EffectInstance.h"
#include "Inputs.h"
#include "Module.h"
#include "Timeline.h"
#include "Timing.h"
#include "foundation/Exception.h"
#include "ogl/OglManager.h"

namespace Kelpin::Bench {
namespace {

// Turns a command line into either a table of frame times or a run of the checks, and into an exit
// code. Run parses and validates all options before any logging or timing work starts, and answers
// bad arguments with 2. RunTable then sets up the module, the chosen ids, the inputs and the
// texture copy in turn, and times each id inside WithCopy's callback, since the copy exists only
// during that call. A registration that throws gets one line on stderr while the others still run,
// and the exit code becomes 1.
void RequireContext() {
    if (const std::string error = Ogl::OglManager::GetInstance().ContextError(); !error.empty()) {
        throw std::runtime_error(error);
    }
}

int RunTable(const std::vector<std::string>& ids, int rounds, int width, int height,
             const std::optional<std::string>& settings) {
    try {
        // Comes before the module and the inputs, so that a missing context is told once, rather
        // than once for each registration.
        RequireContext();
        Host::Module module(Host::Module::DefaultPath());
        const std::vector<std::string> chosen = ChooseRegistrations(module.GetRegistry(), ids);
        const Inputs inputs(width, height);
        int failures = 0;
        WithCopy(inputs, [&](const CopyPass& copy) {
            for (const auto& id : chosen) {
                // Caught inside the callback: an exception that left it would end WithCopy and
                // with it the rest of the table.
                try {
                    const Timing timing = TimeRegistration(module, id, inputs, copy, rounds, settings);
                    // Flushed, so that a long run shows each line as soon as it is timed.
                    std::cout << fmt::format("{}\t{:.3f}\t{:.2f}\n", id, timing.effectMs, timing.copies) << std::flush;
                } catch (const std::exception& failure) {
                    const std::string message = DescribeException(failure);
                    // Without a newline, find gives npos and substr keeps the whole message.
                    // Failures go to stderr, so stdout holds only table lines.
                    std::cerr << id << ": " << message.substr(0, message.find('\n')) << '\n';
                    ++failures;
                }
            }
        });
        return failures > 0 ? 1 : 0;
    } catch (const std::exception& error) {
        const std::string message = DescribeException(error);
        std::cerr << "kelpin-bench: " << message.substr(0, message.find('\n')) << '\n';
        return 1;
    }
}

int Run(int argc, char** argv) {
    CLI::App app{
        "Times effects through the loaded module, with their example settings or those given. Prints id, milliseconds "
        "a frame and "
        "that time in copies: one copy is a bare, linearly filtered full-frame RGBA8 texture copy of the same size, "
        "timed alternately with the effect; the figures are medians of the rounds. With --checks it checks instead "
        "what costs more than time, a line for each: met or MISSED, what, the figures."};
    std::vector<std::string> ids;
    constexpr int kDefaultRounds = 10;
    int rounds = kDefaultRounds;
    std::string size = "1920x1080";
    bool checks = false;
    std::optional<std::string> settings;
    app.add_option("ID", ids, "Effects to time or check; all when none is given");
    app.add_option("-s,--settings", settings,
                   "Settings to time the one effect given with, as JSON text or the path of a JSON file, in place of "
                   "its example");
    app.add_option("--rounds", rounds, "Rounds of [effect frame, copy]")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    app.add_option("--size", size, "Frame size WxH")->capture_default_str();
    app.add_flag("--checks", checks, "Run the checks rather than the table");
    int width = 0;
    int height = 0;
    try {
        app.parse(argc, argv);
        char separator = 0;
        std::istringstream text(size);
        // For "1920x1080" the reads give 1920, 'x' and 1080, and reading the last number runs into
        // the end of the text. "1920x1080p" stops at the p, so eof is not set and the size is
        // refused.
        if (!(text >> width >> separator >> height) || separator != 'x' || !text.eof() || width < 1 || height < 1) {
            throw CLI::ValidationError("--size", "takes WxH, such as 1920x1080, not \"" + size + "\"");
        }
        if (settings && (ids.size() != 1 || checks)) {
            throw CLI::ValidationError("--settings", "applies to one effect: name exactly one ID, without --checks");
        }
    } catch (const CLI::ParseError& error) {
        // CLI11 reports --help as a ParseError too, with code 0, which stays 0. Its other codes
        // all become 2, apart from the 1 of a failed run.
        const int code = app.exit(error);
        return code == 0 ? 0 : 2;
    }
    // Both flags are set before glog starts. Only fatal messages are logged, which keeps stderr
    // for the failure lines.
    FLAGS_logtostderr = true;
    FLAGS_minloglevel = google::GLOG_FATAL;
    google::InitGoogleLogging(argv[0]);
    if (checks) {
        // Resolves the link to the running binary, so kelpin-host is looked for beside it whatever
        // the working directory.
        const auto host = std::filesystem::canonical("/proc/self/exe").parent_path() / "kelpin-host";
        return RunChecks(ids, host.string());
    }
    return RunTable(ids, rounds, width, height, settings);
}

}  // namespace
}  // namespace Kelpin::Bench

int main(int argc, char** argv) {
    // What the commands do not catch themselves, such as a failure to set up the command line.
    try {
        return Kelpin::Bench::Run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "kelpin-bench: " << error.what() << '\n';
        return 1;
    }
}
