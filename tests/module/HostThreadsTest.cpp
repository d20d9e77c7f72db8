// Several application threads driving effects of every registration at once while the OpenGL
// thread renders: settings changing between frames, frames in flight when an effect is released,
// and nothing left behind on the GPU afterwards.
#include <atomic>
#include <thread>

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

}  // namespace
}  // namespace Kelpin::Test
