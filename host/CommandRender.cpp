// render: one frame or a clip of one effect, from PNG files or raw frames to either.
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
    IsRaw(options.output);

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

    const Timeline timeline = options.frames ? Timeline::Clip(*options.frames, options.fps, effect.Kind())
                                             : Timeline::SingleFrame(options.progress, options.duration);
    const auto sink = OpenOutput(options.output, options.frames);
    std::optional<ProgressLine> progress;
    if (timeline.frames > 1) {
        progress.emplace(timeline.frames);
    }
    RenderFrames(effect, inputs, timeline, *sink, progress ? &*progress : nullptr);
    progress.reset();
    sink->Commit();
    return 0;
}

}  // namespace Kelpin::Host
