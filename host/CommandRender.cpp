// render: one frame or a clip of one effect, from PNG files or raw frames to either.
#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "Commands.h"
#include "Rendering.h"
#include "proc/ImageHandler.h"

namespace Kelpin::Host {

int RunRender(Module& module, const RenderOptions& options) {
    EffectInstance effect(module.Factory(), module.GetRegistry(), options.id);
    try {
        effect.CheckInputCount(options.inputs.size());
    } catch (const std::invalid_argument& error) {
        throw UsageError(error.what());
    }
    if (options.settings) {
        const Proc::ImageFolderScope pictures(SettingsFolder(*options.settings));
        effect.Effect().SetSettings(ParseSettingsArgument(*options.settings));
    }
    const Conf::ColorSpace colorSpace = ParseColorSpace(options.colorSpace);
    const std::optional<FrameSize> size =
        options.size ? std::optional<FrameSize>(ParseSize(*options.size)) : std::nullopt;
    if (std::count(options.inputs.begin(), options.inputs.end(), "-") > 1) {
        throw UsageError("Only one input can be the standard input");
    }
    for (const auto& input : options.inputs) {
        IsRaw(input);
    }
    if (IsRaw(options.output) && options.output == "-" && StandardOutputIsTerminal()) {
        throw UsageError(
            "The standard output is a terminal, which raw frames would flood: redirect it to a file or a pipe, or "
            "give -o a file name");
    }

    RequireGl();
    if (size) {
        CheckFrameSize(size->width, size->height, "--size");
    }
    std::vector<std::unique_ptr<InputSource>> inputs;
    inputs.reserve(options.inputs.size());
    for (const auto& path : options.inputs) {
        inputs.push_back(OpenInput(path, size, colorSpace));
    }
    CheckSameSize(inputs, size);

    const bool rawInput = std::any_of(options.inputs.begin(), options.inputs.end(), IsRaw);
    if (options.fpsGiven && !options.frames && !rawInput) {
        throw UsageError("--fps needs --frames, or a raw input");
    }
    // Without --frames a raw input is rendered to its end, as a filter in a pipe would; a picture
    // gives one frame.
    const bool stream = !options.frames && rawInput;
    const Timeline timeline = options.frames ? Timeline::Clip(*options.frames, options.fps, effect.Kind())
                              : stream       ? Timeline::Stream(options.progress, options.duration, options.fps)
                                             : Timeline::SingleFrame(options.progress, options.duration);
    if (timeline.frames != 1) {
        // What a clip or a stream has finished is worth keeping when it is interrupted.
        KeepFinishedFrames();
    }
    // A PNG output of a stream is numbered as a clip is; its length is unknown.
    const auto sink = OpenOutput(options.output, stream ? std::optional<int>(0) : options.frames);
    std::optional<ProgressLine> progress;
    if (timeline.frames != 1) {
        progress.emplace(timeline.frames, "frames");
    }
    const int written = RenderFrames(effect, inputs, timeline, *sink, progress ? &*progress : nullptr);
    sink->Commit();
    if (progress) {
        progress->Summary(written);
    }
    return 0;
}

}  // namespace Kelpin::Host
