/*
 * Times an effect's frame against a plain copy of the same size, one straight after the other in
 * each round. TimeRegistration sets the effect up and returns medians; WithCopy supplies the
 * CopyPass it needs and confines its creation and destruction to the OpenGL thread.
 */
#include "Timing.h"

#include <memory>
#include <vector>

#include "EffectInstance.h"
#include "Timeline.h"
#include "ogl/OglManager.h"
#include "proc/ImageHandler.h"

namespace Kelpin::Bench {
namespace {

constexpr double kProgress = 0.5;
constexpr double kClipSeconds = 2;

}  // namespace

Timing TimeRegistration(Host::Module& module, const std::string& classId, const Inputs& inputs, const CopyPass& copy,
                        int rounds, const std::optional<std::string>& settings) {
    Host::EffectInstance effect(module.Factory(), module.GetRegistry(), classId);
    if (settings) {
        const Proc::ImageFolderScope pictures(Host::SettingsFolder(*settings));
        effect.Effect().SetSettings(Host::ParseSettingsArgument(*settings));
    } else {
        Host::ApplyExampleSettings(effect);
    }
    const Host::Timeline timeline = Host::Timeline::SingleFrame(kProgress, kClipSeconds);
    effect.Effect().SetProgress(timeline.mapping);
    const std::vector<Ogl::DataVideoPtr> frameInputs = inputs.For(effect.Kind());
    for (const auto& input : frameInputs) {
        input->SetTimeStamp(timeline.TimeStamp(0));
        input->SetDuration(timeline.duration);
    }

    auto& manager = Ogl::OglManager::GetInstance();
    std::vector<double> effectTimes;
    std::vector<double> ratios;
    // Round -1 runs but is not recorded, so first-use costs stay out of the figures: five rounds
    // render six frames and keep five.
    for (int round = -1; round < rounds; ++round) {
        const auto effectStart = Clock::now();
        AwaitRendered(effect.Process(frameInputs));
        // One reading ends the effect's time and starts the copy's, leaving no gap between them.
        const auto copyStart = Clock::now();
        manager.Invoke([&](const Ogl::ShaderStorage&) { copy.DrawAndFinish(); });
        const auto copyEnd = Clock::now();
        if (round >= 0) {
            const double effectMs = Milliseconds(copyStart - effectStart);
            effectTimes.push_back(effectMs);
            // Divided within the round, so a slowdown that hits both halves largely cancels out.
            // The median of these ratios need not equal the ratio of the medians.
            ratios.push_back(effectMs / Milliseconds(copyEnd - copyStart));
        }
    }
    return {Median(effectTimes), Median(ratios)};
}

void WithCopy(const Inputs& inputs, const std::function<void(const CopyPass&)>& use) {
    auto& manager = Ogl::OglManager::GetInstance();
    std::unique_ptr<CopyPass> copy;
    manager.Invoke([&](const Ogl::ShaderStorage&) {
        copy = std::make_unique<CopyPass>(inputs.Width(), inputs.Height(), inputs.FirstPixels());
    });
    try {
        use(*copy);
    } catch (...) {
        // The CopyPass destructor calls GL, so it must run on the OpenGL thread even when `use`
        // throws. Letting the unique_ptr unwind here would run it on the calling thread.
        manager.Invoke([&](const Ogl::ShaderStorage&) { copy.reset(); });
        throw;
    }
    manager.Invoke([&](const Ogl::ShaderStorage&) { copy.reset(); });
}

}  // namespace Kelpin::Bench
