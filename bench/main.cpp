// kelpin-bench: how long each registration takes for a 1920x1080 frame, in milliseconds and in
// bare texture copies timed alternately with it, so that the ratio holds on a busy machine.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>

#include <fmt/format.h>
#include <glog/logging.h>
#include <CLI/CLI.hpp>

#include "CopyPass.h"
#include "EffectInstance.h"
#include "Module.h"
#include "Picture.h"
#include "Timeline.h"
#include "foundation/Exception.h"
#include "ogl/OglManager.h"

namespace Kelpin::Bench {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kProgress = 0.5;
constexpr double kClipSeconds = 2;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void FinishGl() {
    Ogl::OglManager::GetInstance().Invoke([](const Ogl::ShaderStorage&) { glFinish(); });
}

Ogl::DataVideoPtr UploadAndWait(const Host::Picture& picture) {
    auto frame = Ogl::DataVideoOGL::Upload(Conf::ColorSpace::BT709, picture.Format(),
                                           {picture.width, picture.height, 1, 1}, picture.pixels);
    frame->Wait();
    return frame;
}

struct Timing {
    double effectMs;
    double copyMs;
};

/// `rounds` of [one effect frame, one copy], after one of each to warm up; the medians.
Timing TimeRegistration(Host::Module& module, const std::string& classId, const std::vector<Ogl::DataVideoPtr>& inputs,
                        const CopyPass& copy, int rounds) {
    Host::EffectInstance effect(module.Factory(), module.GetRegistry(), classId);
    Host::ApplyExampleSettings(effect);
    const Host::Timeline timeline = Host::Timeline::SingleFrame(kProgress, kClipSeconds);
    effect.Effect().SetProgress(timeline.mapping);
    const std::vector<Ogl::DataVideoPtr> frameInputs(
        inputs.begin(), inputs.begin() + (effect.Kind() == Host::InputKind::OneInput ? 1 : 2));
    for (const auto& input : frameInputs) {
        input->SetTimeStamp(timeline.TimeStamp(0));
        input->SetDuration(timeline.duration);
    }

    auto& manager = Ogl::OglManager::GetInstance();
    std::vector<double> effectTimes;
    std::vector<double> copyTimes;
    for (int round = -1; round < rounds; ++round) {
        const auto effectStart = Clock::now();
        {
            const Ogl::DataVideoPtr output = effect.Process(frameInputs);
            output->Wait();
            FinishGl();
        }
        const auto copyStart = Clock::now();
        manager.Invoke([&](const Ogl::ShaderStorage&) { copy.DrawAndFinish(); });
        const auto copyEnd = Clock::now();
        if (round >= 0) {
            effectTimes.push_back(Milliseconds(copyStart - effectStart));
            copyTimes.push_back(Milliseconds(copyEnd - copyStart));
        }
    }
    return {Median(effectTimes), Median(copyTimes)};
}

int Run(const std::vector<std::string>& ids, int rounds) {
    Host::Module module(Host::Module::DefaultPath());
    try {
        auto& manager = Ogl::OglManager::GetInstance();
        if (const std::string error = manager.ContextError(); !error.empty()) {
            throw std::runtime_error(error);
        }
        std::vector<std::string> chosen = ids;
        if (chosen.empty()) {
            for (const auto& registration : module.GetRegistry().Registrations()) {
                chosen.push_back(registration.classId);
            }
        }
        for (const auto& id : chosen) {
            if (module.GetRegistry().Find(id) == nullptr) {
                throw std::invalid_argument(fmt::format("No effect \"{}\" is registered", id));
            }
        }

        const Host::Picture a = Host::WithAlpha(Host::DrawPictureA(kWidth, kHeight));
        const Host::Picture b = Host::WithAlpha(Host::DrawPictureB(kWidth, kHeight));
        const std::vector<Ogl::DataVideoPtr> inputs{UploadAndWait(a), UploadAndWait(b)};
        std::unique_ptr<CopyPass> copy;
        manager.Invoke(
            [&](const Ogl::ShaderStorage&) { copy = std::make_unique<CopyPass>(kWidth, kHeight, a.pixels); });

        int failures = 0;
        for (const auto& id : chosen) {
            try {
                const Timing timing = TimeRegistration(module, id, inputs, *copy, rounds);
                std::cout << fmt::format("{}\t{:.3f}\t{:.2f}", id, timing.effectMs, timing.effectMs / timing.copyMs)
                          << std::endl;
            } catch (const std::exception& failure) {
                const std::string message = DescribeException(failure);
                std::cerr << id << ": " << message.substr(0, message.find('\n')) << '\n';
                ++failures;
            }
        }
        manager.Invoke([&](const Ogl::ShaderStorage&) { copy.reset(); });
        return failures > 0 ? 1 : 0;
    } catch (const std::exception& error) {
        const std::string message = DescribeException(error);
        std::cerr << "kelpin-bench: " << message.substr(0, message.find('\n')) << '\n';
        return 1;
    }
}

}  // namespace
}  // namespace Kelpin::Bench

int main(int argc, char** argv) {
    CLI::App app{fmt::format(
        "Times effects at {}x{} through the loaded module, with their example settings. Prints id, milliseconds a "
        "frame and that time in copies: one copy is a bare, linearly filtered full-frame RGBA8 texture copy, timed "
        "alternately with the effect. Medians of the rounds.",
        Kelpin::Bench::kWidth, Kelpin::Bench::kHeight)};
    std::vector<std::string> ids;
    constexpr int kDefaultRounds = 10;
    int rounds = kDefaultRounds;
    app.add_option("ID", ids, "Effects to time; all when none is given");
    app.add_option("--rounds", rounds, "Rounds of [effect frame, copy]")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : 2;
    }
    FLAGS_logtostderr = true;
    FLAGS_minloglevel = google::GLOG_FATAL;
    google::InitGoogleLogging(argv[0]);
    return Kelpin::Bench::Run(ids, rounds);
}
