// Several application threads driving effects of every registration at once while the OpenGL
// thread renders: settings changing between frames, frames in flight when an effect is released,
// and nothing left behind on the GPU afterwards.
#include <atomic>
#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "../unit/GlTestSupport.h"
#include "PictureReference.h"
#include "RegistrySweep.h"

namespace Kelpin::Test {
namespace {

constexpr int kShards = 6;
constexpr int kThreads = 3;

class HostThreads : public ::testing::TestWithParam<int> {};

/// One thread's share of a shard: each effect made, reset, fed frames, reconfigured and released
/// with frames still in flight.
void Drive(const std::vector<std::string>& ids, std::atomic<int>& unexpected, std::string& firstUnexpected) {
    const FrameShape shape{10, 6};
    const auto note = [&](const std::string& id, const std::string& text) {
        if (!IsSoundRefusal(id, text) && ++unexpected == 1) {
            firstUnexpected = id + ": " + text;
        }
    };
    for (const auto& id : ids) {
        const auto example = ExampleSettings(id);
        std::vector<Ogl::DataVideoPtr> inFlight;
        try {
            Subject subject(id);
            for (int frame = 0; frame < 4; ++frame) {
                if (example && frame % 2 == 1) {
                    subject.Set(*example);
                } else if (frame == 2) {
                    subject.Set(*Proc::MakeSettings(id));
                }
                if (frame == 3) {
                    subject.Effect().ReleaseResources();
                }
                inFlight.push_back(subject.Submit(subject.Inputs(shape, 0.25 * frame)));
            }
            // The effect goes while its last frames may still wait for the OpenGL thread.
        } catch (const std::exception& error) {
            note(id, DescribeException(error));
        }
        for (auto& output : inFlight) {
            try {
                output->Wait();
            } catch (const std::exception& error) {
                note(id, DescribeException(error));
            }
        }
    }
}

TEST_P(HostThreads, SetProcessAndReleaseWhileTheGlThreadRendersAndLeaveNothingBehind) {
    const auto ids = RegisteredIds();
    std::vector<std::vector<std::string>> shares(kThreads);
    for (auto i = static_cast<std::size_t>(GetParam()); i < ids.size(); i += kShards) {
        shares[(i / kShards) % kThreads].push_back(ids[i]);
    }
    // Objects made once for the whole run, such as loaded pictures, exist after a first pass.
    for (const auto& share : shares) {
        std::atomic<int> unexpected{0};
        std::string first;
        Drive(share, unexpected, first);
    }
    const LiveObjects before = CountLiveObjects();

    std::atomic<int> unexpected{0};
    std::vector<std::string> firsts(kThreads);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] { Drive(shares[static_cast<std::size_t>(t)], unexpected, firsts[t]); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(unexpected.load(), 0) << fmt::format("{}", fmt::join(firsts, "; "));
    EXPECT_EQ(CountLiveObjects(), before);
}

INSTANTIATE_TEST_SUITE_P(Shards, HostThreads, ::testing::Range(0, kShards));

TEST(HostThreadsEmptySettings, FramesGivenBeforeTheSettingsEmptiedPassTheirPictureThroughWhenTheyRender) {
    const std::vector<std::pair<std::string, std::string>> kEmpty{
        {"EffectColorCurves", R"({"curves": {}})"},
        {"EffectISF", R"({"config": "", "pixelShader": ""})"},
        {"EffectMultiInputISF", R"({"config": "", "pixelShader": ""})"},
        {"TransitionISF", R"({"config": "", "pixelShader": ""})"},
        {"EffectTemplateQon", R"({"shader": ""})"},
        {"TransitionTemplateQon", R"({"shader": ""})"}};
    const FrameShape shape{640, 360};
    const Image first = Pattern(shape.width, shape.height, 0);
    for (const auto& [id, empty] : kEmpty) {
        SCOPED_TRACE(id);
        Subject subject(id);
        subject.ApplyExample();
        ASSERT_FALSE(subject.Effect().GetSettings().IsEmpty());
        // With the OpenGL thread held, every frame renders after the settings have changed.
        Gate gate;
        const auto held =
            MakeFrameByTask(1, 1, PixFmt::RGBA, [&](Ogl::Frame&, const Ogl::ShaderStorage&) { gate.Pass(); });
        ASSERT_TRUE(gate.WaitForArrivals(1));
        std::vector<Ogl::DataVideoPtr> outputs;
        for (int frame = 0; frame < 30; ++frame) {
            outputs.push_back(subject.Submit(subject.Inputs(shape, frame / 30.0)));
        }
        subject.Set(empty);
        gate.Open();
        int failed = 0;
        for (const auto& output : outputs) {
            try {
                EXPECT_TRUE(PixelsNear(Download(output), first, 0));
            } catch (const std::exception& error) {
                if (++failed == 1) {
                    ADD_FAILURE() << DescribeException(error);
                }
            }
        }
        EXPECT_EQ(failed, 0);
    }
}

TEST(HostThreadsSlowShader, ProcessReturnsAtOnceWhileTheOpenGLThreadBuildsTheShader) {
    // A local array this long takes the software renderer seconds to compile; the comment keeps
    // the driver from finding the program in its cache of earlier runs.
    constexpr int kValues = 1500;
    const std::string fragment = fmt::format(R"(
void main() {{
    float values[{0}];
    for (int i = 0; i < {0}; ++i) {{
        values[i] = float(i);
    }}
    gl_FragColor = vec4(values[int(gl_FragCoord.x)] / {0}.0);
}}
// {1}
)",
                                             kValues, std::chrono::steady_clock::now().time_since_epoch().count());
    Subject subject("EffectISF");
    subject.Set(nlohmann::json{
        {"config", R"({"INPUTS": [{"NAME": "inputImage", "TYPE": "image"}]})"},
        {"pixelShader",
         fragment}}.dump());
    const FrameShape shape{8, 4};
    const auto building = subject.Submit(subject.Inputs(shape, 0));
    // Time for the OpenGL thread to take the first frame and start on its program.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    const auto next = subject.Submit(subject.Inputs(shape, 0.5));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::milliseconds(500))
        << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";
    building->Wait();
    next->Wait();
}

}  // namespace
}  // namespace Kelpin::Test
