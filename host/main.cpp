// kelpin-host: runs the effects module the way the application does, so that its effects can be
// listed, rendered and looked at.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <glog/logging.h>
#include <CLI/CLI.hpp>
#include <boost/exception/get_error_info.hpp>

#include "Commands.h"
#include "Memory.h"
#include "PendingFile.h"
#include "Registry.h"
#include "Rendering.h"
#include "Terminal.h"
#include "foundation/Exception.h"

namespace {

using namespace Kelpin::Host;  // NOLINT(google-build-using-namespace): the program's own commands

// Status for work that was tried and failed: a module that does not load, or a command that throws
// anything but a usage error or a closed output.
constexpr int kFailure = 1;
// Used both for a command line that CLI11 rejects and for a UsageError that a command throws once
// it runs, so a script sees the same status either way.
constexpr int kWrongUsage = 2;

constexpr const char* kRenderDetails = R"(
IN and OUT are PNG files (*.png) or raw frames: 8-bit RGBA, rows top first, frames one after
another (*.rgba, or - for the standard input and output). Raw frames need --size. A PNG without
alpha gives the effect an RGB frame, one with alpha an RGBA frame; 16-bit PNGs are read as 8-bit.

Without --frames: one frame of zero length at --progress of a clip of --duration seconds, or,
from a raw input, every frame it holds, at --fps, each at that progress, until it ends.
With --frames N: a clip of N frames at --fps, progress 0 in the first frame and 1 in the last.
A PNG input then repeats in every frame, a raw input gives one frame per frame, and the clip
ends early where a raw input does. The PNG output of a clip or of a raw input becomes numbered
files beside OUT: out.png gives out-0000.png, out-0001.png and so on; a raw output holds the
frames one after another. When the effect changes the frame size, a raw output's size is said on stderr.
Ctrl-C, or any other signal that ends the host, stops the render at once, with status 128 plus the
signal's number (130 for Ctrl-C). A clip or a stream then keeps the frames finished so far, each
whole: complete numbered PNGs, or a raw file that ends at a frame boundary; stderr says how many.
A single frame writes nothing. A closed output pipe ends the render quietly. An OUT that is a FIFO
or a device is written directly; raw frames are not written to a terminal.

-s takes JSON text such as '{"intensity": 0.5}' or the path of a JSON file of at most 16 MiB.
PNG inputs, settings files and the pictures that settings name are read only from regular files,
so that a FIFO or a device in their place is refused; raw frames come from pipes and FIFOs too.
A render that fails writes nothing, and an existing OUT stays as it was until a render succeeds.)";

/// A number option's check: a finite number within its range, or a message saying what it takes
/// in numbers a person reads.
CLI::Validator Number(double min, double max, bool aboveMin, const std::string& range) {
    // The lambda copies the limits and the range text, since the option keeps the validator long
    // after this function has returned. The range is passed a second time as the validator's
    // description.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            char* end = nullptr;
            // strtod reads as far as it can and leaves `end` there, so only an end at the end of
            // the text counts: "0.5x" stops at the x and is refused. Empty text needs its own
            // test, as its start is also its end.
            const double value = std::strtod(text.c_str(), &end);
            const bool read = !text.empty() && end == text.c_str() + text.size();
            // strtod also reads "inf" and "nan", which isfinite turns away. `aboveMin` opens the
            // lower bound only: --duration refuses 0 but takes 1000000000, while --progress takes
            // both 0 and 1.
            if (read && std::isfinite(value) && (aboveMin ? value > min : value >= min) && value <= max) {
                // An empty string tells CLI11 that the value passed; other text becomes the error
                // message.
                return {};
            }
            return text + " is not a number " + range;
        },
        range);
}

/// A whole-number option's check, with a message in numbers a person reads.
CLI::Validator WholeNumber(int min, int max) {
    const std::string range = fmt::format("from {} to {}", min, max);
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            char* end = nullptr;
            // strtoll sets errno on overflow but does not clear it on success, so a value left
            // from an earlier call would make a good number look too large.
            errno = 0;
            // Read as long long and compared before any narrowing, so 5000000000 is seen as beyond
            // the maximum rather than wrapped into an int. Base 10 makes "010" ten, and "1.5"
            // fails because reading stops at the point.
            const long long value = std::strtoll(text.c_str(), &end, 10);
            const bool read = !text.empty() && end == text.c_str() + text.size() && errno == 0;
            if (read && value >= min && value <= max) {
                return {};
            }
            return text + " is not a whole number " + range;
        },
        range);
}

/// What was wrong with the command line, naming the nearest subcommand or option to one mistyped.
std::string UsageMessage(CLI::App& app, const CLI::ParseError& error, int argc, char** argv) {
    // Without a filter this returns the subcommands met on the command line; the filtered call
    // below returns all that are defined. An empty result means that no word matched one.
    const std::vector<CLI::App*> parsed = app.get_subcommands();
    if (parsed.empty()) {
        std::vector<std::string> names;
        for (const CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
            names.push_back(command->get_name());
        }
        // The first word that is no option names the subcommand.
        for (int i = 1; i < argc; ++i) {
            const std::string word = argv[i];
            if (word.starts_with("-")) {
                continue;
            }
            const auto nearest = NearestName(word, names);
            return fmt::format("There is no subcommand \"{}\"; {}", word,
                               nearest ? fmt::format("did you mean {}?", *nearest)
                                       : fmt::format("the subcommands are {}", fmt::join(names, ", ")));
        }
        // Reached when the command line holds nothing but options, or nothing at all, so there is
        // no word to compare and CLI11's own message serves.
        return error.what();
    }
    // An ExtrasError means arguments that no option or positional took, the case where a near name
    // helps. Other errors, such as a failed check or a missing option, keep the text they came
    // with.
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        CLI::App* command = parsed.front();
        std::vector<std::string> names;
        // The program's own options belong among the candidates too, because fallthrough lets
        // --verbose follow a subcommand.
        for (const CLI::App* owner : {static_cast<const CLI::App*>(command), static_cast<const CLI::App*>(&app)}) {
            for (const CLI::Option* option : owner->get_options()) {
                for (const auto& name : option->get_lnames()) {
                    // CLI11 stores names without dashes, while the mistyped word still has them;
                    // both must look alike for the comparison.
                    names.push_back("--" + name);
                }
                for (const auto& name : option->get_snames()) {
                    names.push_back("-" + name);
                }
            }
        }
        // `true` gathers the leftovers of the subcommands as well as those of the program itself.
        for (const std::string& extra : app.remaining(true)) {
            // A plain word is a stray argument rather than a mistyped option, and a lone "-"
            // stands for the standard streams.
            if (!extra.starts_with("-") || extra == "-") {
                continue;
            }
            // Cuts off an attached value, so "--fsp=30" is compared as "--fsp". Without an equals
            // sign find gives npos, and substr then keeps the whole word.
            const std::string flag = extra.substr(0, extra.find('='));
            const auto nearest = NearestName(flag, names);
            return fmt::format("{} has no option {}{}", command->get_name(), flag,
                               nearest ? fmt::format("; did you mean {}?", *nearest) : "");
        }
    }
    return error.what();
}

// Text without a line break comes back whole, since npos as a length means everything up to the
// end.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Prints one line for any failure; with `verbose` it adds the remaining lines of what(), then the
// place of the throw and the call stack where the exception carries them.
void Report(const std::exception& error, bool verbose) {
    std::cerr << "kelpin-host: " << FirstLine(Kelpin::DescribeException(error)) << '\n';
    if (!verbose) {
        return;
    }
    const std::string what = error.what();
    if (const auto newline = what.find('\n'); newline != std::string::npos) {
        std::cerr << what.substr(newline + 1) << '\n';
    }
    // A cast sideways: std::exception and boost::exception are unrelated bases, so this finds the
    // second only in an object that has both, and gives null otherwise.
    if (const auto* boosted = dynamic_cast<const boost::exception*>(&error)) {
        // get_error_info returns a pointer to the stored value, or null when none was attached.
        // The stored value is itself a `const char*`, hence the two levels.
        if (const char* const* file = boost::get_error_info<boost::throw_file>(*boosted)) {
            const int* line = boost::get_error_info<boost::throw_line>(*boosted);
            // The source file by its name alone: where the program was built means nothing here.
            std::cerr << "thrown at " << std::filesystem::path(*file).filename().string() << ':'
                      << (line != nullptr ? *line : 0) << '\n';
        }
        if (const std::string* stack = boost::get_error_info<Kelpin::TagCallStack>(*boosted)) {
            std::cerr << *stack;
        }
    }
}

/// The platform logs through glog; its messages show only with --verbose, so that a failure
/// prints one line.
void SetUpLogging(const char* program, bool verbose) {
    // The flags are set before glog starts, so they already hold for its first message. Without
    // `verbose` only fatal messages pass the level.
    FLAGS_logtostderr = true;
    FLAGS_minloglevel = verbose ? google::GLOG_INFO : google::GLOG_FATAL;
    google::InitGoogleLogging(program);
}

// Parses first, so that help and usage errors return before any set-up; then prepares the process,
// loads the module and runs the one chosen command. CLI11 writes into the local variables through
// references, so they must outlive the parse.
int Run(int argc, char** argv) {
    CLI::App app{
        "Runs the Kelpin effects module as its application would: lists, describes and renders its "
        "effects, and draws a gallery of them all."};
    app.require_subcommand(1);
    // Lets an option that a subcommand does not know go up to the program. Subcommands take this
    // setting over when they are added, so it has to come before them.
    app.fallthrough();
    app.set_version_flag("--version", std::string("kelpin-host ") + KELPIN_VERSION);
    bool verbose = false;
    app.add_flag("--verbose", verbose, "On failure also print where it happened, and show the log");

    auto* list = app.add_subcommand("list",
                                    "One line per registration: id, tab (effects or transitions), kind "
                                    "(one-input, two-input or var-input)");

    std::string describeId;
    bool json = false;
    auto* describe = app.add_subcommand(
        "describe", "What an effect does in a line, then its settings: name, type, default, range, help");
    describe->add_option("ID", describeId, "Effect id, as list shows it")->required();
    describe->add_flag(
        "--json", json,
        R"(As {"family": NAME, "summary": LINE, "fields": [{name, type, default, min, max, values, numbers, accepts, example, help}]})");

    RenderOptions render;
    auto* renderCommand = app.add_subcommand("render", "Renders one frame or a clip of one effect");
    renderCommand->footer(kRenderDetails);
    renderCommand->add_option("ID", render.id, "Effect id, as list shows it")->required();
    renderCommand->add_option("-i,--input", render.inputs, "Input: A, then B for two-input effects")->required();
    renderCommand->add_option("-o,--output", render.output, "Output file, or - for raw frames to stdout")->required();
    renderCommand->add_option("-s,--settings", render.settings, "Settings: JSON text or a JSON file");
    renderCommand
        ->add_option("--color-space", render.colorSpace, "H.273 codes of the inputs: primaries,transfer,matrix")
        ->capture_default_str();
    // capture_default_str puts the value the field holds at this moment into the help text, so the
    // defaults of `render` must be in place by now.
    auto* progress =
        renderCommand->add_option("--progress", render.progress, "Where the frame lies in its clip, 0 to 1")
            ->check(Number(0, 1, false, "from 0 to 1"))
            ->capture_default_str();
    // Time stamps are whole microseconds in 64 bits; a billion seconds leaves them room.
    auto* duration = renderCommand->add_option("--duration", render.duration, "Length of that clip in seconds")
                         ->check(Number(0, 1e9, true, "above 0, up to 1000000000"))
                         ->capture_default_str();
    // The limit is 16777216 frames. At the lowest rate, 0.001 a second, Timeline::Clip makes each
    // step 1000000000 microseconds, so the longest clip spans about 1.7e16, well within 64 bits.
    auto* frames = renderCommand->add_option("--frames", render.frames, "Render a clip of this many frames")
                       ->check(WholeNumber(1, 1 << 24));
    // At the upper limit a frame lasts exactly one microsecond, the unit of the time stamps; much
    // higher rates would round to a step of zero.
    auto* fps = renderCommand
                    ->add_option("--fps", render.fps, "Frames a second of the clip, or of a raw input without --frames")
                    ->check(Number(0.001, 1e6, false, "from 0.001 to 1000000"))
                    ->capture_default_str();
    renderCommand->add_option("--size", render.size, "WIDTHxHEIGHT of raw frames");
    // A clip runs through the whole progress and gets its length from the frame count and rate, so
    // a fixed place or length would contradict it. Only options actually given conflict; their
    // defaults do not.
    frames->excludes(progress)->excludes(duration);

    std::string galleryFolder;
    std::vector<std::string> galleryInputs;
    auto* gallery = app.add_subcommand("gallery", "Renders every registration into DIR, with an index.html");
    gallery->footer(
        "\nTransitions are shown at 25, 50 and 75 %. Without -i the project's own pictures are drawn at 640x360;\n"
        "either way DIR keeps the inputs as input-a.png, input-b.png and mask.png, with A's sides made\n"
        "transparent (pillarbox.png) and A panning (pan.rgba) for the effects that show nothing on a still,\n"
        "opaque picture. Effects take their settings from examples/<id>.json where there is one. The page\n"
        "groups the registrations by family, gives each its line, and under each picture the render command,\n"
        "run in DIR, that makes it. An effect that fails is listed with its message, and the exit code is then 1.");
    gallery->add_option("DIR", galleryFolder, "Folder for the pictures; made when missing")->required();
    gallery->add_option("-i,--input", galleryInputs, "PNG inputs A and B in place of the drawn ones");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 ends the parse by throwing for help and version requests too, with an exit code of
        // 0; exit() prints the text asked for.
        if (error.get_exit_code() == 0) {
            // --help and --version.
            return app.exit(error);
        }
        std::cerr << "kelpin-host: " << UsageMessage(app, error, argc, argv)
                  << "\nRun with --help for more information.\n";
        return kWrongUsage;
    }
    // The rate has a default, so its value cannot tell whether the user chose it; the option's
    // count can.
    render.fpsGiven = fps->count() > 0;

    // A subcommand converts to true once it was parsed. Only the two commands that render take
    // this step.
    if (*renderCommand || *gallery) {
        Kelpin::Host::StartWithHugePages(argv);
    }
    SetUpLogging(argv[0], verbose);
    Kelpin::Host::KeepFrameBuffers();
    // Comes before the module is loaded, so a signal during loading already ends the program
    // through the watcher thread.
    CatchSignals();
    try {
        Kelpin::Host::Module module(Kelpin::Host::Module::DefaultPath());
        // Failures are reported while the module is loaded: their objects may come from it.
        try {
            if (*list) {
                return RunList(module);
            }
            if (*describe) {
                return RunDescribe(module, describeId, json);
            }
            if (*renderCommand) {
                return RunRender(module, render);
            }
            // Exactly one subcommand is required, so with the other three ruled out this must be
            // gallery.
            return RunGallery(module, galleryFolder, galleryInputs);
        } catch (const UsageError& error) {
            // Handlers are tried in order, so the specific ones must stay ahead of the one for
            // std::exception. This message is printed without details even with --verbose.
            std::cerr << "kelpin-host: " << error.what() << '\n';
            return kWrongUsage;
        } catch (const OutputClosed&) {
            // The reader of the output pipe has all it wanted, as with any filter.
            return 0;
        } catch (const std::exception& error) {
            Report(error, verbose);
            return kFailure;
        }
    } catch (const std::exception& error) {
        // Takes a failure to load the module, which happens before the inner try is entered.
        Report(error, verbose);
        return kFailure;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // What the commands do not catch themselves, such as a failure to set up the command line.
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        // The verbose flag lives inside Run and is gone by now, so only the one line is printed.
        Report(error, false);
        return kFailure;
    }
}
