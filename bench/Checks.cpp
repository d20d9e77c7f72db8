#include "Checks.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Inputs.h"
#include "Memory.h"
#include "Module.h"
#include "Timeline.h"
#include "Timing.h"
#include "foundation/Exception.h"
#include "ogl/OglManager.h"
#include "ogl/ShaderStorage.h"

namespace Kelpin::Bench {
namespace {

using namespace std::chrono_literals;

// Small frames where the size does not matter to what is checked, so that every registration runs.
constexpr int kSmallWidth = 320;
constexpr int kSmallHeight = 180;
constexpr int kFullWidth = 1920;
constexpr int kFullHeight = 1080;
constexpr double kFps = 25;

constexpr double kProcessLimitMicroseconds = 50;
constexpr int kProcessCalls = 25;
// Longer than any Process may take; a Process still running then is waiting for the GL thread.
constexpr auto kBlockLimit = 10s;

constexpr int kSteadyFrames = 6;
// The film strip keeps up to 19 frames before the current one.
constexpr int kFilmStripFrames = 24;
constexpr int kFilmStripSteadyFrom = 20;

constexpr double kUhdLimit = 4.5;
constexpr int kUhdRounds = 7;
// The one-pass effects whose cost must follow the pixels.
const std::vector<std::string> kOnePassEffects{"EffectInvert",         "EffectOpacity",      "EffectMirror",
                                               "EffectVignetteFilter", "EffectChannelMixer", "TransitionCrossfade",
                                               "TransitionCircle",     "TransitionWipe",     "EffectColorBlender",
                                               "EffectChromakey",      "EffectPosterize",    "EffectColorFilter"};

const std::vector<std::string> kChain{"EffectInvert", "EffectChannelMixer", "EffectVignetteFilter", "EffectMirror",
                                      "EffectOpacity"};
constexpr int kChainFrames = 10000;
constexpr int kChainWidth = 480;
constexpr int kChainHeight = 270;
constexpr int kSizeChanges = 500;
constexpr std::size_t kFramesInFlight = 3;
// What the resident size may still move once the pool is full: the allocator's slack.
constexpr double kFlatSlackMiB = 16;

constexpr double kRenderLimit = 1.5;
// Clips of these lengths: their difference is long enough that the start and the end of a run,
// which vary by tens of milliseconds, weigh little in a frame's time.
constexpr int kShortClipFrames = 40;
constexpr int kLongClipFrames = 160;
// Rounds of a pair of host runs and the bench's own figure, taken by turns so that the machine's
// drift over the check moves both alike.
constexpr int kRenderRounds = 5;
constexpr int kBenchRounds = 15;

// Flushed, so that each line shows as soon as it is measured when the output goes to a pipe.
void Report(bool met, const std::string& name, const std::string& figures, int& misses) {
    std::cout << (met ? "met" : "MISSED") << '\t' << name << '\t' << figures << '\n' << std::flush;
    misses += met ? 0 : 1;
}

std::size_t ProgramCount() {
    std::size_t count = 0;
    Ogl::OglManager::GetInstance().Invoke([&](const Ogl::ShaderStorage& storage) { count = storage.ProgramCount(); });
    return count;
}

/// The textures in use and pooled, once every frame waited for has let go of its own. A texture
/// taken from the pool moves from one to the other; one that is made adds to the textures in use
/// without taking from the pool, or adds to the pool when it is let go (as long as the pool keeps
/// all it is given).
struct TextureHoldings {
    std::size_t live = 0;
    std::size_t pooledBytes = 0;

    bool MadeSince(const TextureHoldings& before) const {
        return pooledBytes > before.pooledBytes || (live > before.live && pooledBytes == before.pooledBytes);
    }
};

TextureHoldings Holdings() {
    TextureHoldings holdings;
    Ogl::OglManager::GetInstance().Invoke([&](const Ogl::ShaderStorage&) {
        const auto& pool = Ogl::OglManager::GetInstance().Pool();
        holdings = {pool.LiveCount(), pool.PooledBytes()};
    });
    return holdings;
}

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0;
    std::size_t resident = 0;
    statm >> total >> resident;
    constexpr double kMiB = 1024.0 * 1024.0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / kMiB;
}

void Stamp(const std::vector<Ogl::DataVideoPtr>& frames, const Host::Timeline& timeline, int index) {
    for (const auto& frame : frames) {
        frame->SetTimeStamp(timeline.TimeStamp(index));
        frame->SetDuration(timeline.duration);
    }
}

/// Holds the OpenGL thread from the moment it reaches the job until Release, or the limit.
class GlBlock {
public:
    GlBlock() {
        Ogl::OglManager::GetInstance().Post([this](const Ogl::ShaderStorage&) {
            std::unique_lock lock(mutex_);
            timedOut_ = !signal_.wait_for(lock, kBlockLimit, [this] { return released_; });
            finished_ = true;
            signal_.notify_all();
        });
    }
    ~GlBlock() { Release(); }
    GlBlock(const GlBlock&) = delete;
    GlBlock& operator=(const GlBlock&) = delete;

    /// Lets the thread go and waits until it has; true when it had to let go by itself.
    bool Release() {
        std::unique_lock lock(mutex_);
        released_ = true;
        signal_.notify_all();
        signal_.wait(lock, [this] { return finished_; });
        return timedOut_;
    }

private:
    std::mutex mutex_;
    std::condition_variable signal_;
    bool released_ = false;
    bool finished_ = false;
    bool timedOut_ = false;
};

struct ProcessCost {
    double medianMicroseconds;
    bool waited;
};

/// The calling thread's time in Process while the GL thread is held, so that no frame renders.
ProcessCost MeasureProcess(Host::Module& module, const std::string& classId, const Inputs& inputs) {
    Host::EffectInstance effect(module.Factory(), module.GetRegistry(), classId);
    Host::ApplyExampleSettings(effect);
    const Host::Timeline timeline = Host::Timeline::Clip(kProcessCalls + 1, kFps, effect.Kind());
    effect.Effect().SetProgress(timeline.mapping);
    const std::vector<Ogl::DataVideoPtr> frameInputs = inputs.For(effect.Kind());
    Stamp(frameInputs, timeline, 0);
    effect.Process(frameInputs)->Wait();

    std::vector<Ogl::DataVideoPtr> outputs;
    std::vector<double> times;
    bool waited = false;
    {
        GlBlock block;
        for (int index = 1; index <= kProcessCalls; ++index) {
            Stamp(frameInputs, timeline, index);
            const auto start = Clock::now();
            outputs.push_back(effect.Process(frameInputs));
            times.push_back(Milliseconds(Clock::now() - start) * 1000);
        }
        waited = block.Release();
    }
    for (const auto& output : outputs) {
        output->Wait();
    }
    return {Median(times), waited};
}

void CheckProcess(Host::Module& module, const std::vector<std::string>& ids, int& misses) {
    const Inputs inputs(kSmallWidth, kSmallHeight);
    double worst = 0;
    std::string worstId;
    std::vector<std::string> over;
    std::vector<std::string> waiting;
    std::vector<double> medians;
    for (const auto& id : ids) {
        const ProcessCost cost = MeasureProcess(module, id, inputs);
        medians.push_back(cost.medianMicroseconds);
        if (cost.medianMicroseconds > worst) {
            worst = cost.medianMicroseconds;
            worstId = id;
        }
        if (cost.medianMicroseconds >= kProcessLimitMicroseconds) {
            over.push_back(fmt::format("{} {:.1f}", id, cost.medianMicroseconds));
        }
        if (cost.waited) {
            waiting.push_back(id);
        }
    }
    Report(over.empty(), "Process under 50 us on the calling thread",
           fmt::format("median of medians {:.1f} us, worst {} {:.1f} us{}", Median(medians), worstId, worst,
                       over.empty() ? "" : fmt::format("; over: {}", fmt::join(over, ", "))),
           misses);
    Report(waiting.empty(), "Process never waits for the GPU",
           waiting.empty() ? fmt::format("{} registrations returned while the GL thread was held", ids.size())
                           : fmt::format("waited: {}", fmt::join(waiting, ", ")),
           misses);
}

void CheckSteady(Host::Module& module, const std::vector<std::string>& ids, int& misses) {
    const Inputs inputs(kSmallWidth, kSmallHeight);
    std::vector<std::string> allocating;
    std::vector<std::string> compiling;
    for (const auto& id : ids) {
        Host::EffectInstance effect(module.Factory(), module.GetRegistry(), id);
        Host::ApplyExampleSettings(effect);
        const bool filmStrip = id == "EffectFilmStrip";
        const int frames = filmStrip ? kFilmStripFrames : kSteadyFrames;
        const int steadyFrom = filmStrip ? kFilmStripSteadyFrom : 2;
        const Host::Timeline timeline = Host::Timeline::Clip(frames, kFps, effect.Kind());
        effect.Effect().SetProgress(timeline.mapping);
        const std::vector<Ogl::DataVideoPtr> frameInputs = inputs.For(effect.Kind());
        TextureHoldings textures;
        std::size_t programs = 0;
        for (int index = 0; index < frames; ++index) {
            if (index == steadyFrom) {
                textures = Holdings();
                programs = ProgramCount();
            }
            Stamp(frameInputs, timeline, index);
            effect.Process(frameInputs)->Wait();
        }
        if (const TextureHoldings after = Holdings(); after.MadeSince(textures)) {
            allocating.push_back(fmt::format("{} ({} to {} textures in use, {} to {} bytes pooled)", id, textures.live,
                                             after.live, textures.pooledBytes, after.pooledBytes));
        }
        if (const std::size_t more = ProgramCount() - programs; more > 0) {
            compiling.push_back(fmt::format("{} +{}", id, more));
        }
    }
    Report(allocating.empty(), "no frame texture allocated after the second frame",
           allocating.empty() ? fmt::format("{} registrations", ids.size())
                              : fmt::format("allocated: {}", fmt::join(allocating, ", ")),
           misses);
    Report(compiling.empty(), "no program compiled after the second frame",
           compiling.empty() ? fmt::format("{} registrations", ids.size())
                             : fmt::format("compiled: {}", fmt::join(compiling, ", ")),
           misses);
}

double FrameMilliseconds(Host::EffectInstance& effect, const std::vector<Ogl::DataVideoPtr>& frameInputs) {
    const auto start = Clock::now();
    AwaitRendered(effect.Process(frameInputs));
    return Milliseconds(Clock::now() - start);
}

void CheckUhd(Host::Module& module, const std::vector<std::string>& ids, int& misses) {
    const Inputs full(kFullWidth, kFullHeight);
    const Inputs uhd(2 * kFullWidth, 2 * kFullHeight);
    std::vector<std::string> figures;
    bool met = true;
    for (const auto& id : kOnePassEffects) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
            continue;
        }
        Host::EffectInstance effect(module.Factory(), module.GetRegistry(), id);
        Host::ApplyExampleSettings(effect);
        const Host::Timeline timeline = Host::Timeline::SingleFrame(0.5, 2);
        effect.Effect().SetProgress(timeline.mapping);
        const auto fullInputs = full.For(effect.Kind());
        const auto uhdInputs = uhd.For(effect.Kind());
        Stamp(fullInputs, timeline, 0);
        Stamp(uhdInputs, timeline, 0);
        std::vector<double> ratios;
        for (int round = -1; round < kUhdRounds; ++round) {
            const double fullMs = FrameMilliseconds(effect, fullInputs);
            const double uhdMs = FrameMilliseconds(effect, uhdInputs);
            if (round >= 0) {
                ratios.push_back(uhdMs / fullMs);
            }
        }
        const double ratio = Median(ratios);
        met = met && ratio <= kUhdLimit;
        figures.push_back(fmt::format("{} {:.2f}", id, ratio));
    }
    Report(met, "3840x2160 at most 4.5 times 1920x1080", fmt::format("{}", fmt::join(figures, ", ")), misses);
}

/// Five effects one after the other, as an application chains them.
class Chain {
public:
    explicit Chain(Host::Module& module) {
        for (const auto& id : kChain) {
            effects_.push_back(std::make_unique<Host::EffectInstance>(module.Factory(), module.GetRegistry(), id));
            Host::ApplyExampleSettings(*effects_.back());
        }
    }
    Ogl::DataVideoPtr Process(Ogl::DataVideoPtr frame) {
        for (auto& effect : effects_) {
            frame = effect->Process({frame});
        }
        return frame;
    }

private:
    std::vector<std::unique_ptr<Host::EffectInstance>> effects_;
};

void CheckMemory(Host::Module& module, int& misses) {
    {
        Chain chain(module);
        const Inputs inputs(kChainWidth, kChainHeight);
        const Ogl::DataVideoPtr input = inputs.For(Host::InputKind::OneInput).front();
        std::deque<Ogl::DataVideoPtr> inFlight;
        std::vector<double> resident;
        constexpr int kSampleEvery = 1000;
        for (int index = 0; index < kChainFrames; ++index) {
            input->SetTimeStamp(static_cast<int64_t>(index) * 40000);
            input->SetDuration(40000);
            inFlight.push_back(chain.Process(input));
            if (inFlight.size() > kFramesInFlight) {
                inFlight.front()->Wait();
                inFlight.pop_front();
            }
            if ((index + 1) % kSampleEvery == 0) {
                resident.push_back(ResidentMiB());
            }
        }
        for (const auto& frame : inFlight) {
            frame->Wait();
        }
        // The first thousand frames fill the pool and the driver's caches.
        const double growth = resident.back() - resident.front();
        Report(growth <= kFlatSlackMiB, "resident size flat over 10,000 frames through five effects",
               fmt::format("{:.0f} MiB after 1,000 frames, {:.0f} MiB after 10,000", resident.front(), resident.back()),
               misses);
    }
    {
        Chain chain(module);
        std::vector<double> resident;
        constexpr int kSampleEvery = 50;
        for (int change = 0; change < kSizeChanges; ++change) {
            // Sizes of up to 1920x1080, none twice: far more than the pool may keep.
            const int width = 1280 + 2 * (change % 321);
            const int height = 720 + (change * 7) % 361;
            std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, static_cast<uint8_t>(change));
            auto input =
                Ogl::DataVideoOGL::Upload(Conf::ColorSpace::BT709, PixFmt::RGBA, {width, height, 1, 1}, pixels);
            input->SetTimeStamp(static_cast<int64_t>(change) * 40000);
            input->SetDuration(40000);
            chain.Process(input)->Wait();
            if ((change + 1) % kSampleEvery == 0) {
                resident.push_back(ResidentMiB());
            }
        }
        // Half-way the pool has long been full; from there the size must hold.
        const double middle = resident[resident.size() / 2 - 1];
        const double growth = resident.back() - middle;
        Report(growth <= kFlatSlackMiB, "resident size flat over 500 changes of frame size",
               fmt::format("{:.0f} MiB after 50 sizes, {:.0f} MiB after 250, {:.0f} MiB after 500", resident.front(),
                           middle, resident.back()),
               misses);
    }
}

/// Seconds that the host takes to render `frames` frames of the raw clip through the effect. The
/// frames go to the standard output and on to nothing, so that what is timed is the host's own
/// reading, rendering and writing, not the storage behind them.
double HostSeconds(const std::string& hostProgram, const std::filesystem::path& folder, int frames) {
    const std::string command =
        fmt::format(R"("{}" render EffectInvert -i "{}" --size {}x{} --frames {} -o - > /dev/null)", hostProgram,
                    (folder / "clip.rgba").string(), kFullWidth, kFullHeight, frames);
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("kelpin-host failed: " + command);
    }
    return Milliseconds(Clock::now() - start) / 1000;
}

void CheckHostRender(Host::Module& module, const std::string& hostProgram, int& misses) {
    const auto folder = std::filesystem::temp_directory_path() / fmt::format("kelpin-bench-{}", getpid());
    std::filesystem::create_directories(folder);
    try {
        const Inputs inputs(kFullWidth, kFullHeight);
        {
            std::ofstream clip(folder / "clip.rgba", std::ios::binary);
            for (int frame = 0; frame < kLongClipFrames; ++frame) {
                clip.write(reinterpret_cast<const char*>(inputs.FirstPixels().data()),
                           static_cast<std::streamsize>(inputs.FirstPixels().size()));
            }
        }
        // The difference of two clip lengths leaves out the start-up: loading, the context, the
        // first frame's programs. The bench's figure for the effect is timed as its table times it.
        std::vector<double> hostMs;
        std::vector<double> benchMs;
        std::vector<double> ratios;
        WithCopy(inputs, [&](const CopyPass& copy) {
            for (int round = 0; round < kRenderRounds; ++round) {
                const double shortRun = HostSeconds(hostProgram, folder, kShortClipFrames);
                const double longRun = HostSeconds(hostProgram, folder, kLongClipFrames);
                hostMs.push_back((longRun - shortRun) * 1000 / (kLongClipFrames - kShortClipFrames));
                benchMs.push_back(TimeRegistration(module, "EffectInvert", inputs, copy, kBenchRounds).effectMs);
                ratios.push_back(hostMs.back() / benchMs.back());
            }
        });
        const double ratio = Median(ratios);
        Report(ratio <= kRenderLimit, "kelpin-host render of a raw 1080p clip through EffectInvert",
               fmt::format(
                   "{:.2f} ms a frame against the bench's {:.2f} ms (medians): {:.2f} times, the median of {} rounds",
                   Median(hostMs), Median(benchMs), ratio, kRenderRounds),
               misses);
    } catch (...) {
        std::filesystem::remove_all(folder);
        throw;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

int RunChecks(const std::vector<std::string>& ids, const std::string& hostProgram) {
    // The default allocator keeps freed frame-sized blocks and splits them for frames of other
    // sizes, so that its heap grows with the variety of sizes however little is in use.
    Host::MapLargeBlocks();
    int misses = 0;
    try {
        auto& manager = Ogl::OglManager::GetInstance();
        if (const std::string error = manager.ContextError(); !error.empty()) {
            throw std::runtime_error(error);
        }
        const std::size_t programsBefore = ProgramCount();
        Host::Module module(Host::Module::DefaultPath());
        const std::size_t programsAfter = ProgramCount();
        Report(programsAfter == programsBefore, "loading the module and Registrator compile no shader",
               fmt::format("{} programs before, {} after", programsBefore, programsAfter), misses);

        // First of the rest, so that the bench's own frame is timed as in a run of the table: the
        // later checks leave the texture pool full of frames of other sizes.
        CheckHostRender(module, hostProgram, misses);
        const std::vector<std::string> chosen = ChooseRegistrations(module.GetRegistry(), ids);
        CheckProcess(module, chosen, misses);
        CheckSteady(module, chosen, misses);
        CheckUhd(module, chosen, misses);
        CheckMemory(module, misses);
    } catch (const std::exception& error) {
        const std::string message = DescribeException(error);
        std::cerr << "kelpin-bench: " << message.substr(0, message.find('\n')) << '\n';
        return 1;
    }
    return misses > 0 ? 1 : 0;
}

}  // namespace Kelpin::Bench
