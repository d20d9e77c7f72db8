// The effect framework: deferred tasks behind the wrappers, how their failures travel, caches and
// the thread they die on, the module's exceptions, what the wrappers report, and the random helpers.
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include <glog/logging.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/exception/get_error_info.hpp>

#include "GlTestSupport.h"
#include "ISF/ISFEffects.h"
#include "Registry.h"
#include "TestHost.h"
#include "effects/color/SimpleColorEffects.h"
#include "effects/compositing/EffectColorBlender.h"
#include "framework/EffectWrapper.h"
#include "framework/Errors.h"
#include "framework/OglCache.h"
#include "framework/Random.h"
#include "transitions/mixing/MixingTransitions.h"

namespace Kelpin::Test {
namespace {

using ::testing::StartsWith;
using namespace std::chrono_literals;

// Width and height differ on purpose: swapping them gives 3x5 against 5x3, another size with the
// same number of pixels, so a check that compared areas alone would be caught.
constexpr int kWidth = 5;
constexpr int kHeight = 3;

// The recording algorithms below share these settings. Tests that never call SetSettings compare
// their output with Grey(0.5F), so a new default for `level` has to be matched there.
struct SettingsTestLevel : Proc::SettingsOf<SettingsTestLevel> {
    static inline const std::string CLASS_ID = "TestLevel";

    float level = 0.5F;

    static auto Fields() { return std::tuple{Proc::Field{"level", &SettingsTestLevel::level, {0, 1}, "grey level"}}; }
};

/// What the test algorithms and caches saw, written on the OpenGL thread and read by the test.
struct Journal {
    // A `cache` of 0 means the task ran without one. Real serials start at 1, because MakeCache
    // increments the counter before using it.
    struct Frame {
        double progress;
        int cache;
    };
    struct Death {
        int cache;
        bool onOpenGLThread;
    };

    // Guards the three members below. Tests read through Frames() and Deaths(), since a task may
    // still be appending on the OpenGL thread.
    std::mutex mutex;
    std::vector<Frame> frames;
    std::vector<Death> deaths;
    int cachesMade = 0;

    // The returned copy is made before the guard is released, so the caller can walk it without
    // the lock. It is a snapshot: entries added later do not show up in it.
    std::vector<Frame> Frames() {
        const std::lock_guard lock(mutex);
        return frames;
    }
    std::vector<Death> Deaths() {
        const std::lock_guard lock(mutex);
        return deaths;
    }
};

// Writes its own death into the journal. It shares ownership of the journal, so the destructor can
// still write there even if the test has let go of its own pointer.
class JournalCache final : public Ogl::OglCache {
public:
    JournalCache(std::shared_ptr<Journal> journal, int serial, bool leaveGlError = false)
        : journal_(std::move(journal)), serial_(serial), leaveGlError_(leaveGlError) {}
    JournalCache(const JournalCache&) = delete;
    JournalCache& operator=(const JournalCache&) = delete;
    ~JournalCache() override {
        // An unknown capability makes glEnable set GL_INVALID_ENUM (0x500) and change nothing
        // else. The error is deliberately left unread, for whoever checks the GL state after the
        // deletion. It needs a current context, so such a cache has to die on the OpenGL thread.
        if (leaveGlError_) {
            constexpr GLenum kNoSuchCapability = 0xFFFF;
            glEnable(kNoSuchCapability);
        }
        const std::lock_guard lock(journal_->mutex);
        // The thread is asked for here, inside the destructor, so the entry tells where the
        // deletion ran and not where the last reference was dropped.
        journal_->deaths.push_back({serial_, Ogl::IsOpenGLThread()});
    }
    int Serial() const { return serial_; }

private:
    std::shared_ptr<Journal> journal_;
    int serial_;
    bool leaveGlError_;
};

// Has no behaviour of its own; it is simply a cache of a class other than JournalCache, for the
// cast check in GetCache.
class OtherCache final : public Ogl::OglCache {};

/// What the recording algorithms share: the journal, an optional gate to hold the task at, an
/// optional hook run inside the task, and a cache of their own when asked for one.
struct RecorderOptions {
    // Not owned. The gate has to outlive each task that may still pass through it; null means the
    // task does not stop.
    Gate* gate = nullptr;
    bool makeCaches = false;
    std::function<void()> hook;
};

class Recorder {
public:
    Recorder(std::shared_ptr<Journal> journal, RecorderOptions options)
        : journal_(std::move(journal)), options_(std::move(options)) {}

protected:
    // The new cache starts without references, so the caller has to put it in an intrusive_ptr.
    // Holding the lock during construction is fine because the JournalCache constructor does not
    // take it; the destructor does, so no cache may be destroyed while this lock is held.
    Ogl::OglCache* MakeCache() {
        if (!options_.makeCaches) {
            return nullptr;
        }
        const std::lock_guard lock(journal_->mutex);
        return new JournalCache(journal_, ++journal_->cachesMade);
    }

    /// Records the frame and fills it with a grey of `level`.
    void Render(Ogl::Frame& dst, float level, double progress, const Ogl::ShaderStorage& storage,
                Ogl::OglCache* cache) {
        // The wait comes before the journal is locked. A task parked here with the mutex held
        // would block a test that calls Frames() or Deaths() before it opens the gate.
        if (options_.gate != nullptr) {
            options_.gate->Pass();
        }
        // Runs before the frame is recorded, so a hook that throws leaves no journal entry and
        // nothing is drawn.
        if (options_.hook) {
            options_.hook();
        }
        {
            // The inner block ends the lock before the GL calls. A cache of another class makes
            // GetCache throw std::bad_cast, and the guard then releases the mutex on the way out.
            const std::lock_guard lock(journal_->mutex);
            journal_->frames.push_back({progress, cache != nullptr ? Ogl::GetCache<JournalCache>(cache).Serial() : 0});
        }
        // Attaching the target texture to the task's framebuffer makes the clear below write into
        // `dst`; no shader or geometry is needed for a flat grey. Alpha is set to 1, as in Grey().
        storage.FBO().Attach(dst.GetFirstTexture());
        glClearColor(level, level, level, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

private:
    std::shared_ptr<Journal> journal_;
    RecorderOptions options_;
};

// The constructor comes from Recorder, so the settings base is default-initialised and `level`
// starts at 0.5. Of the three recording algorithms this is the one that overrides CreateCache, so
// `makeCaches` has an effect here alone.
class RecordingEffect final : public Ogl::EffectAlgorithmWithSettings<Ogl::OneInputEffectAlgorithm, SettingsTestLevel>,
                              Recorder {
public:
    using Recorder::Recorder;
    KELPIN_ALGORITHM_NAME("RecordingEffect")
    Ogl::OglCache* CreateCache() override { return MakeCache(); }
    void Processing(Ogl::FramePtr& dst, Ogl::DataVideoPtr& /*src*/, double /*time*/, double progress,
                    const Ogl::ShaderStorage& storage, Ogl::OglCache* cache) override {
        Render(*dst, CopySettings().level, progress, storage, cache);
    }
};

// Does not call MakeCache, so `makeCaches` is ignored. The two inputs are not looked at either:
// the tests use this class to see the progress it is handed.
class RecordingTransition final : public Ogl::EffectAlgorithmWithSettings<Ogl::TransitionAlgorithm, SettingsTestLevel>,
                                  Recorder {
public:
    using Recorder::Recorder;
    KELPIN_ALGORITHM_NAME("RecordingTransition")
    void Processing(Ogl::FramePtr& dst, Ogl::DataVideoPtr& /*first*/, Ogl::DataVideoPtr& /*second*/, double /*time*/,
                    double progress, const Ogl::ShaderStorage& storage, Ogl::OglCache* cache) override {
        Render(*dst, CopySettings().level, progress, storage, cache);
    }
};

class RecordingList final : public Ogl::EffectAlgorithmWithSettings<Ogl::VarInputEffectAlgorithm, SettingsTestLevel>,
                            Recorder {
public:
    using Recorder::Recorder;
    KELPIN_ALGORITHM_NAME("RecordingList")
    void Processing(Ogl::FramePtr& dst, std::vector<Ogl::DataVideoPtr>& /*inputs*/, double /*time*/, double progress,
                    const Ogl::ShaderStorage& storage, Ogl::OglCache* cache) override {
        Render(*dst, CopySettings().level, progress, storage, cache);
    }
};

/// The application's factory over a registry with nothing in it: it still makes the frame uploader.
const boost::intrusive_ptr<Proc::IEffectFactory>& HostFactory() {
    // Declared before the factory so that it is built first and, statics being destroyed in
    // reverse order, outlives the factory that was given it.
    static const Host::Registry registry;
    static const boost::intrusive_ptr<Proc::IEffectFactory> factory(new Host::EffectFactory(registry));
    return factory;
}

// The pattern supplies the size and layout; the mapping ignores the pixel it gets and returns the
// same opaque grey for each one.
Image Grey(float level, int width = kWidth, int height = kHeight) {
    return Pattern(width, height).Map([&](const std::array<double, 4>&) {
        return std::array<double, 4>{level, level, level, 1};
    });
}

using VideoPtr = boost::intrusive_ptr<Proc::IDataVideo>;

// `seed` selects the picture, so two frames of one test can be told apart by their pixels. The
// defaults place the frame at time 0 with a duration of 40000.
VideoPtr GpuFrame(int64_t timeStamp = 0, int64_t duration = 40000, int seed = 0) {
    Ogl::DataVideoPtr frame = Upload(Pattern(kWidth, kHeight, seed));
    frame->SetTimeStamp(timeStamp);
    frame->SetDuration(duration);
    return frame;
}

// Process hands back a frame before its task has run, so a failure in the task comes out when the
// frame is read. Reading is therefore what this function does to find it.
std::string FailureOf(const VideoPtr& frame) {
    try {
        Download(frame);
    } catch (const std::exception& error) {
        return DescribeException(error);
    }
    return "no failure";
}

TEST(DeferredWork, ProcessReturnsBeforeTheTaskRunsAndTheTaskThenRenders) {
    auto journal = std::make_shared<Journal>();
    Gate gate;
    auto algorithm = std::make_shared<RecordingEffect>(journal, RecorderOptions{&gate});
    const auto effect =
        Proc::MakeOneInputWrapper(HostFactory(), std::shared_ptr<Ogl::IOneInputEffectAlgorithm>(algorithm));
    VideoPtr data = GpuFrame();
    // A second reference to the original frame. Process replaces `data` with its output, and the
    // test later needs the input both to compare with and to count its references.
    const VideoPtr input = data;
    // Process runs on a thread of its own so that a version which waited for its task would show
    // up as a timeout. Called directly, it would hang, as the gate opens further down.
    auto processing = std::async(std::launch::async, [&] { effect->Process(data); });
    if (processing.wait_for(10s) != std::future_status::ready) {
        // The gate has to open before the test leaves: the destructor of a future from std::async
        // waits for its thread, which would otherwise still be stuck behind the gate.
        gate.Open();
        FAIL() << "Process waited for its task";
    }
    // Once the task has arrived at the gate it is known to be running but held before its journal
    // entry, which makes the empty journal below a firm result and not a matter of timing.
    ASSERT_TRUE(gate.WaitForArrivals(1)) << "the task never started";
    EXPECT_NE(data, input);
    EXPECT_TRUE(journal->Frames().empty());
    gate.Open();
    EXPECT_TRUE(PixelsNear(Download(data), Grey(0.5F)));
    EXPECT_EQ(journal->Frames().size(), 1U);
    // The finished frame let go of its input and its task, and the task of the algorithm.
    EXPECT_EQ(input->GetRefCount(), 1U);
    // The two owners left are this test's pointer and the wrapper. A third would mean that the
    // finished task still holds the algorithm.
    EXPECT_EQ(algorithm.use_count(), 2);
}

// A named function gives throw_function a fixed name to compare with; thrown directly in the
// lambda, the exception would record the lambda's call operator. Being [[noreturn]], it also lets
// `case 1` below do without a break.
[[noreturn]] void ThrowFromTheTask() {
    THROW_EFFECT_EXCEPTION("this frame is broken");
}

TEST(DeferredWork, FailuresStayWithTheirFramesAndTheirDependents) {
    auto journal = std::make_shared<Journal>();
    std::atomic<int> frameNumber = 0;
    // Counts tasks as they run, and so relies on them running in the order of the Process calls:
    // the first throws, the second leaves a GL error, the third is untouched.
    auto hook = [&] {
        constexpr GLenum kNoSuchCapability = 0xFFFF;
        switch (++frameNumber) {
            case 1:
                ThrowFromTheTask();
            case 2:
                glEnable(kNoSuchCapability);
                break;
            default:
                break;
        }
    };
    const auto effect = Proc::MakeOneInputWrapper(
        HostFactory(), std::make_shared<RecordingEffect>(journal, RecorderOptions{nullptr, false, hook}));
    VideoPtr thrown = GpuFrame();
    VideoPtr glError = GpuFrame();
    VideoPtr fine = GpuFrame();
    // All three are submitted before any is read. That the third still renders shows that neither
    // failure stops the tasks queued behind it.
    effect->Process(thrown);
    effect->Process(glError);
    effect->Process(fine);

    try {
        Download(thrown);
        ADD_FAILURE() << "the frame whose task threw was read";
    } catch (const Proc::EffectException& error) {
        const auto* description = boost::get_error_info<TagDescription>(error);
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(*description, "this frame is broken");
        const auto* function = boost::get_error_info<boost::throw_function>(error);
        ASSERT_NE(function, nullptr);
        EXPECT_STREQ(*function, "ThrowFromTheTask");
    }
    // This task did not throw; the error it left behind is found after it and charged to its
    // frame, under the algorithm's name with `_Task` added. The next frame starts with a clear GL
    // state.
    EXPECT_EQ(FailureOf(glError), "RecordingEffect_Task left GL error 0x500");
    EXPECT_TRUE(PixelsNear(Download(fine), Grey(0.5F)));

    // A frame made from a failed one fails with the same exception.
    const auto invert = Proc::MakeOneInputWrapper(HostFactory(), std::make_shared<Ogl::EffectInvert>());
    // Process itself accepts the failed frame and replaces `thrown` with its output. The stored
    // exception surfaces when that output is read, although it was already raised once by the
    // Download above.
    invert->Process(thrown);
    EXPECT_EQ(FailureOf(thrown), "this frame is broken");
}

/// Collects what the GL thread logs.
class LogCollector final : public google::LogSink {
public:
    // glog keeps the raw pointer until RemoveLogSink, hence the paired calls here and in the
    // destructor and the deleted copies. Lines logged outside this object's lifetime are not
    // collected.
    LogCollector() { google::AddLogSink(this); }
    ~LogCollector() override { google::RemoveLogSink(this); }
    LogCollector(const LogCollector&) = delete;
    LogCollector& operator=(const LogCollector&) = delete;

    // Called on whichever thread logs, so the list is locked. The text is built from pointer and
    // length, without relying on a terminating zero.
    void send(google::LogSeverity /*severity*/, const char* /*full_filename*/, const char* /*base_filename*/,
              int /*line*/, const google::LogMessageTime& /*time*/, const char* message, size_t message_len) override {
        const std::lock_guard lock(mutex_);
        lines_.emplace_back(message, message_len);
    }

    std::vector<std::string> Lines() {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST(OglCache, CountsItsReferences) {
    auto journal = std::make_shared<Journal>();
    RunAsTask([&](const Ogl::ShaderStorage&) {
        const boost::intrusive_ptr<Ogl::OglCache> cache(new JournalCache(journal, 1));
        // Taking the raw pointer brings the count from 0 to 1. The AddRef and Release below cancel
        // out, which leaves this pointer to delete the cache at the end of the task.
        EXPECT_EQ(cache->GetRefCount(), 1U);
        EXPECT_EQ(cache->AddRef(), 2U);
        EXPECT_EQ(cache->Release(), 1U);
        EXPECT_TRUE(journal->Deaths().empty());
    });
}

TEST(OglCache, LastReleaseOnTheOpenGLThreadDeletesItAtOnce) {
    auto journal = std::make_shared<Journal>();
    RunAsTask([&](const Ogl::ShaderStorage&) {
        boost::intrusive_ptr<Ogl::OglCache> cache(new JournalCache(journal, 1));
        cache.reset();
        // Checked inside the same task, straight after the reset: a deletion that was merely
        // queued would not have happened yet.
        ASSERT_EQ(journal->Deaths().size(), 1U);
        EXPECT_TRUE(journal->Deaths().front().onOpenGLThread);
    });
}

TEST(OglCache, LastReleaseOnAHostThreadQueuesOneDestroyerOnTheOpenGLThread) {
    auto journal = std::make_shared<Journal>();
    auto& manager = Ogl::OglManager::GetInstance();
    LogCollector log;
    {
        Gate gate;
        // Parks the OpenGL thread. Without this it could run the destroyers before the test has
        // looked, and the check for no deaths would depend on timing.
        manager.Post([&](const Ogl::ShaderStorage&) { gate.Pass(); });
        ASSERT_TRUE(gate.WaitForArrivals(1));
        boost::intrusive_ptr<Ogl::OglCache> cache(new JournalCache(journal, 1));
        // The second one leaves a GL error, so that its destroyer's clean-up reports its own name.
        boost::intrusive_ptr<Ogl::OglCache> noisy(new JournalCache(journal, 2, true));
        cache.reset();
        noisy.reset();
        EXPECT_TRUE(journal->Deaths().empty()) << "deleted before the OpenGL thread got to it";
        gate.Open();
        // Waits for the queued destroyers. It must stay inside this block, because the posted task
        // refers to `gate`, which is gone at the closing brace.
        manager.Finish();
    }
    const auto deaths = journal->Deaths();
    ASSERT_EQ(deaths.size(), 2U);
    for (const auto& death : deaths) {
        EXPECT_TRUE(death.onOpenGLThread) << "cache " << death.cache;
    }
    const auto lines = log.Lines();
    // Exactly one line is expected for two destroyers: the first cache leaves no error, and the
    // second must be reported once, under the destroyer's own name.
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& line) { return line == "CacheDestroyer: CacheDestroyer left GL error 0x500"; }),
              1)
        << ::testing::PrintToString(lines);
}

TEST(OglCache, GetCacheRefusesNullAndAnotherClass) {
    try {
        // The message is matched by its beginning because more text follows it after a line break.
        Ogl::GetCache<JournalCache>(nullptr);
        ADD_FAILURE() << "a null cache was accepted";
    } catch (const std::logic_error& error) {
        EXPECT_THAT(error.what(), StartsWith("Wrong effect cache\n"));
    }
    const boost::intrusive_ptr<Ogl::OglCache> other(new OtherCache);
    // The pointer is valid but of the wrong class, which is a different failure from null:
    // std::bad_cast and not std::logic_error. The right class gives back the very same object.
    EXPECT_THROW(Ogl::GetCache<JournalCache>(other.get()), std::bad_cast);
    EXPECT_EQ(&Ogl::GetCache<OtherCache>(other.get()), other.get());
}

TEST(OglCache, ReleaseResourcesMakesANewCacheWhileEarlierTasksKeepTheOldOne) {
    auto journal = std::make_shared<Journal>();
    Gate gate;
    const auto effect = Proc::MakeOneInputWrapper(
        HostFactory(), std::make_shared<RecordingEffect>(journal, RecorderOptions{&gate, true}));
    VideoPtr early = GpuFrame();
    // The task, held at the gate, has its own reference to cache 1. ReleaseResources therefore
    // drops just the wrapper's, and the next Process has to make cache 2.
    effect->Process(early);
    effect->ReleaseResources();
    VideoPtr late = GpuFrame();
    effect->Process(late);
    EXPECT_TRUE(journal->Deaths().empty()) << "the first cache died while its task waited";
    gate.Open();
    Download(early);
    Download(late);
    const auto frames = journal->Frames();
    ASSERT_EQ(frames.size(), 2U);
    EXPECT_EQ(frames[0].cache, 1);
    EXPECT_EQ(frames[1].cache, 2);

    // The wrapper holds the second cache until it lets go of it, on this thread.
    effect->ReleaseResources();
    // The release above happened on a host thread, so the deletion of cache 2 is queued. Finish
    // lets it run before the deaths are counted.
    Ogl::OglManager::GetInstance().Finish();
    const auto deaths = journal->Deaths();
    ASSERT_EQ(deaths.size(), 2U);
    for (const auto& death : deaths) {
        EXPECT_TRUE(death.onOpenGLThread) << "cache " << death.cache;
    }
}

/// Exposes the input check of two-input algorithms.
struct InputCheck : Ogl::TwoInputEffectAlgorithm {
    using TwoInputEffectAlgorithm::CheckInputFrames;
};

// Makes a frame from its description, with no picture uploaded; the input check under test
// compares descriptions and needs no pixels.
Ogl::DataVideoPtr Described(const Conf::FrameInfo& info, const Conf::ColorSpace& space = Conf::ColorSpace::BT709) {
    return Ogl::DataVideoOGL::Create(space, PixFmt::RGBA, info);
}

TEST(Errors, CheckInputFramesThrowsAnEffectExceptionWithItsInfos) {
    const auto first = Described({kWidth, kHeight, 1, 1});
    const auto second = Described({kHeight, kWidth, 1, 1});
    // The same call is checked against three types: callers may catch the module's own exception
    // or std::exception, and the boost::exception base is what get_error_info reads the attached
    // values from.
    EXPECT_THROW(InputCheck::CheckInputFrames(first, second), Proc::EffectException);
    EXPECT_THROW(InputCheck::CheckInputFrames(first, second), std::exception);
    EXPECT_THROW(InputCheck::CheckInputFrames(first, second), boost::exception);
    try {
        InputCheck::CheckInputFrames(first, second);
    } catch (const Proc::EffectException& error) {
        const auto* description = boost::get_error_info<TagDescription>(error);
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(*description, "Both frames must have the same size to operate");
        const auto* stack = boost::get_error_info<TagCallStack>(error);
        ASSERT_NE(stack, nullptr);
        EXPECT_FALSE(stack->empty());
        const auto* function = boost::get_error_info<boost::throw_function>(error);
        ASSERT_NE(function, nullptr);
        EXPECT_STREQ(*function, "CheckInputFrames");
        const auto* file = boost::get_error_info<boost::throw_file>(error);
        ASSERT_NE(file, nullptr);
        // The recorded path depends on where the build runs, so its end is compared. The line
        // number moves with edits, so its presence is enough.
        EXPECT_THAT(*file, ::testing::EndsWith("EffectAlgorithm.cpp"));
        EXPECT_NE(boost::get_error_info<boost::throw_line>(error), nullptr);
    }
}

TEST(Errors, CheckInputFramesComparesSizeFirstThenColourSpaceButNotPixelAspect) {
    struct Case {
        Conf::FrameInfo second;
        Conf::ColorSpace secondSpace;
        const char* failure = nullptr;
    };
    constexpr Conf::FrameInfo kSame{kWidth, kHeight, 1, 1};
    // The second case differs in both height and colour space and expects the size message, which
    // fixes the order of the checks. The next three each alter one component and leave the others
    // at 1, so a comparison that skipped a component would fail. The last changes the pixel aspect
    // to 4:3 and must pass.
    const std::array cases{
        Case{{kWidth + 1, kHeight, 1, 1}, Conf::ColorSpace::BT709, "Both frames must have the same size to operate"},
        Case{{kWidth, kHeight + 1, 1, 1}, Conf::ColorSpace::BT2020, "Both frames must have the same size to operate"},
        Case{kSame, Conf::ColorSpace::BT2020, "Both frames must have the same color space to operate"},
        Case{kSame, {9, 1, 1}, "Both frames must have the same color space to operate"},
        Case{kSame, {1, 8, 1}, "Both frames must have the same color space to operate"},
        Case{kSame, {1, 1, 5}, "Both frames must have the same color space to operate"},
        Case{{kWidth, kHeight, 4, 3}, Conf::ColorSpace::BT709, nullptr},
    };
    for (const auto& item : cases) {
        // Stays empty when nothing is thrown, which is what a null `failure` in the table is
        // turned into for the comparison.
        std::string failure;
        try {
            InputCheck::CheckInputFrames(Described(kSame), Described(item.second, item.secondSpace));
        } catch (const Proc::EffectException& error) {
            failure = DescribeException(error);
        }
        EXPECT_EQ(failure, item.failure == nullptr ? "" : item.failure)
            << item.second.width << "x" << item.second.height << " " << item.secondSpace.ToString();
    }
}

/// The message and the function that the throw recorded, of what `call` throws.
std::pair<std::string, std::string> Thrown(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& error) {
        // A cast across to a sibling base: it works when the thrown object derives from both
        // classes and gives null otherwise, which ends up as "no function".
        const auto* boostError = dynamic_cast<const boost::exception*>(&error);
        const char* const* function =
            boostError == nullptr ? nullptr : boost::get_error_info<boost::throw_function>(*boostError);
        std::string message = DescribeException(error);
        // Keeps the first line, so "Wrong effect cache\n..." compares equal to "Wrong effect
        // cache". Without a line break, find returns npos and the whole message stays.
        message = message.substr(0, message.find('\n'));
        return {message, function == nullptr ? "no function" : *function};
    }
    return {"nothing thrown", ""};
}

TEST(Errors, ThrowsRecordTheFunctionThatThrew) {
    const auto crossfade = Proc::MakeTwoInputWrapper(HostFactory(), std::make_shared<Ogl::TransitionCrossfade>());
    const auto blender = Ogl::MakeColorBlender(HostFactory(), {});
    using Thrown_ = std::pair<std::string, std::string>;
    EXPECT_EQ(Thrown([&] {
                  VideoPtr first = GpuFrame();
                  crossfade->Process(first, nullptr);
              }),
              (Thrown_{"Both frames data must be present or absent", "Process"}));
    EXPECT_EQ(Thrown([&] { crossfade->ProcessData({GpuFrame()}); }), (Thrown_{"invalid data count", "ProcessData"}));
    // The recorded function is the helper that detects the null, not GetCache itself.
    EXPECT_EQ(Thrown([] { Ogl::GetCache<JournalCache>(nullptr); }), (Thrown_{"Wrong effect cache", "throwOnNullptr"}));
    EXPECT_EQ(Thrown([&] {
                  VideoPtr first;
                  blender->Process(first, GpuFrame());
              }),
              (Thrown_{"Both frames data must be present or absent", "Process"}));
    EXPECT_EQ(Thrown([&] {
                  VideoPtr first = GpuFrame();
                  blender->Process(first, Upload(Pattern(kWidth, kHeight), false, Conf::ColorSpace::BT2020));
              }),
              (Thrown_{"Both frames must have the same color space to operate", "Process"}));
    // Only a caller of the algorithm itself meets an effect that was never given a shader: the
    // wrapper passes such frames through.
    Ogl::EffectISF unconfigured;
    EXPECT_EQ(Thrown([&] {
                  RunAsTask([&](const Ogl::ShaderStorage& storage) {
                      Ogl::FramePtr dst = Ogl::Frame::Create();
                      // The new pointer takes its reference before the temporary from GpuFrame()
                      // gives up its own at the end of the statement, so the frame stays alive.
                      Ogl::DataVideoPtr src(dynamic_cast<Ogl::DataVideoOGL*>(GpuFrame().get()));
                      // Owns whatever CreateCache returned, so it is released even though
                      // Processing throws; that happens inside the task, on the OpenGL thread.
                      const boost::intrusive_ptr<Ogl::OglCache> cache{unconfigured.CreateCache()};
                      unconfigured.Processing(dst, src, 0, 0, storage, cache.get());
                  });
              }),
              (Thrown_{"Shader is not set", "Processing"}));
}

TEST(Wrappers, ListInputsNeedAllFramesInOneColourSpaceAndAnyAlphaKeepsAlpha) {
    const auto list = Proc::MakeVarInputWrapper(
        HostFactory(), std::make_shared<RecordingList>(std::make_shared<Journal>(), RecorderOptions{}));
    const auto frame = [](bool alpha, const Conf::ColorSpace& space = Conf::ColorSpace::BT709) -> VideoPtr {
        // The second argument of Upload is the opposite of `alpha`, hence the negation.
        return Upload(Pattern(kWidth, kHeight), !alpha, space);
    };
    struct FormatCase {
        std::array<bool, 3> alpha;
        PixFmt format;
    };
    // The alpha frame stands last in one case and first in another, so looking at a single input
    // would not be enough. With none at all the output is RGB.
    for (const auto& item :
         {FormatCase{{false, false, true}, PixFmt::RGBA}, FormatCase{{true, false, false}, PixFmt::RGBA},
          FormatCase{{false, false, false}, PixFmt::RGB}}) {
        const VideoPtr output = list->Process({frame(item.alpha[0]), frame(item.alpha[1]), frame(item.alpha[2])});
        EXPECT_EQ(output->GetPixelFormat(), item.format) << item.alpha[0] << item.alpha[1] << item.alpha[2];
        Download(output);
    }

    struct FailureCase {
        std::vector<VideoPtr> inputs;
        const char* message;
        const char* function;
    };
    constexpr const char* kSpaces = "All frames must have the same color space to operate";
    // Missing frames are reported by Process, before the target is made; colour spaces are
    // compared in CreateDst. The odd frame stands last, second of two, or in the middle with a
    // matching one after it, so comparing just the first pair would miss a case.
    const std::array cases{
        FailureCase{{}, "All frames data must be present", "Process"},
        FailureCase{{frame(true), nullptr, frame(true)}, "All frames data must be present", "Process"},
        FailureCase{{frame(false), frame(true), frame(true, {9, 1, 1})}, kSpaces, "CreateDst"},
        FailureCase{{frame(false), frame(true, {1, 8, 1})}, kSpaces, "CreateDst"},
        FailureCase{{frame(false), frame(true, {1, 1, 5}), frame(true)}, kSpaces, "CreateDst"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(Thrown([&] { list->Process(cases[i].inputs); }),
                  (std::pair<std::string, std::string>{cases[i].message, cases[i].function}))
            << "case " << i;
    }
    // Three format cases succeeded and five calls failed: failed calls do not count.
    EXPECT_EQ(list->GetStatistic().GetChild("frameCount").Get<uint64_t>(), 3U);
}

[[noreturn]] void ThrowOnTheOpenGLThread() {
    THROW_EFFECT_EXCEPTION("made on the OpenGL thread");
}

TEST(Errors, ExceptionCapturedOnTheOpenGLThreadKeepsItsInfosOnAHostThread) {
    // Keeps the exception object alive after the catch block and the task that made it have ended.
    std::exception_ptr captured;
    RunAsTask([&](const Ogl::ShaderStorage&) {
        try {
            ThrowOnTheOpenGLThread();
        } catch (...) {
            captured = std::current_exception();
        }
    });
    ASSERT_TRUE(captured);
    std::string description;
    std::string function;
    bool hasStack = false;
    std::thread host([&] {
        try {
            std::rethrow_exception(captured);
        } catch (const Proc::EffectException& error) {
            // The values are copied into locals of the test, and compared after the join, when the
            // other thread can no longer write them.
            description = *boost::get_error_info<TagDescription>(error);
            function = *boost::get_error_info<boost::throw_function>(error);
            hasStack = boost::get_error_info<TagCallStack>(error) != nullptr;
        }
    });
    host.join();
    EXPECT_EQ(description, "made on the OpenGL thread");
    EXPECT_EQ(function, "ThrowOnTheOpenGLThread");
    EXPECT_TRUE(hasStack);
}

TEST(Wrappers, RefineProgressSoThatAClipRunsFromExactlyZeroToExactlyOne) {
    constexpr int kFrames = 7;
    constexpr int64_t kDuration = 40000;
    constexpr int64_t kStart = 1000000;
    // Seven frames of 40000 span 280000, from 1000000 to 1280000.
    const Proc::TimeToProgress mapping{kStart, kFrames * kDuration};
    auto oneJournal = std::make_shared<Journal>();
    auto twoJournal = std::make_shared<Journal>();
    auto listJournal = std::make_shared<Journal>();
    const auto one =
        Proc::MakeOneInputWrapper(HostFactory(), std::make_shared<RecordingEffect>(oneJournal, RecorderOptions{}));
    const auto two =
        Proc::MakeTwoInputWrapper(HostFactory(), std::make_shared<RecordingTransition>(twoJournal, RecorderOptions{}));
    const auto list =
        Proc::MakeVarInputWrapper(HostFactory(), std::make_shared<RecordingList>(listJournal, RecorderOptions{}));
    one->SetProgress(mapping);
    two->SetProgress(mapping);
    list->SetProgress(mapping);
    std::vector<VideoPtr> outputs;
    for (int k = 0; k < kFrames; ++k) {
        const int64_t timeStamp = kStart + k * kDuration;
        VideoPtr a = GpuFrame(timeStamp, kDuration);
        one->Process(a);
        outputs.push_back(a);
        VideoPtr b = GpuFrame(timeStamp, kDuration);
        two->Process(b, GpuFrame(timeStamp, kDuration, 1));
        outputs.push_back(b);
        outputs.push_back(list->Process({GpuFrame(timeStamp, kDuration), GpuFrame(timeStamp, kDuration, 1)}));
    }
    // Reading each output waits for its task, so the journals are complete before they are
    // examined.
    for (const auto& output : outputs) {
        Download(output);
    }
    // One-input and list wrappers must hit 0 and 1 exactly, hence EXPECT_EQ on doubles. Between
    // them the test asks just for a steady rise, so a repeated or backward step fails.
    for (const auto& journal : {oneJournal, listJournal}) {
        const auto frames = journal->Frames();
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames));
        EXPECT_EQ(frames.front().progress, 0.0);
        EXPECT_EQ(frames.back().progress, 1.0);
        for (int k = 1; k < kFrames; ++k) {
            EXPECT_GT(frames[k].progress, frames[k - 1].progress) << "frame " << k;
        }
    }
    const auto frames = twoJournal->Frames();
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames));
    for (int k = 0; k < kFrames; ++k) {
        // The two-input wrapper measures at the end of each frame: frame 0 gives 40000 / 280000 =
        // 1/7 and frame 6 gives 7/7. A transition thus never shows progress 0 within its own span.
        EXPECT_DOUBLE_EQ(frames[k].progress, static_cast<double>(k + 1) / kFrames) << "frame " << k;
    }
}

TEST(Wrappers, StatisticsNameTheAlgorithmAndCountFrames) {
    const auto invert = Proc::MakeOneInputWrapper(HostFactory(), std::make_shared<Ogl::EffectInvert>());
    for (int i = 0; i < 3; ++i) {
        // The output is dropped unread in each round, so the count of 3 below stands for calls to
        // Process, not for frames that were read.
        VideoPtr data = GpuFrame();
        invert->Process(data);
    }
    const Core::Property statistics = invert->GetStatistic();
    EXPECT_EQ(statistics.GetChild("name").Get<std::string>(), "OpenGLEffectWrapper::EffectInvert");
    EXPECT_EQ(statistics.GetChild("frameCount").Get<uint64_t>(), 3U);
    EXPECT_EQ(statistics.GetChild("effectKind").Get<uint32_t>(), 7U);
    EXPECT_EQ(statistics.GetChild("version").Get<uint32_t>(), 1U);
    EXPECT_EQ(statistics.GetChild("implName").Get<std::string>(), "OGL");
    EXPECT_GT(statistics.GetChild("processingTimeNs").Get<uint64_t>(), 0U);

    const auto crossfade = Proc::MakeTwoInputWrapper(HostFactory(), std::make_shared<Ogl::TransitionCrossfade>());
    const Core::Property transition = crossfade->GetStatistic();
    EXPECT_EQ(transition.GetChild("name").Get<std::string>(), "OpenGLEffectWrapper::TransitionCrossfade");
    EXPECT_EQ(transition.GetChild("effectKind").Get<uint32_t>(), 8U);
    EXPECT_EQ(transition.GetChild("frameCount").Get<uint64_t>(), 0U);

    // The casts pin the numeric values themselves, so renumbering the enumerators fails here even
    // if all names still match.
    EXPECT_EQ(static_cast<int>(invert->GetFrameAllocType()), 2);
    EXPECT_EQ(static_cast<int>(crossfade->GetFrameAllocType()), 7);
}

TEST(Wrappers, TwoInputProcessWantsBothFramesOrNeither) {
    const auto crossfade = Proc::MakeTwoInputWrapper(HostFactory(), std::make_shared<Ogl::TransitionCrossfade>());
    VideoPtr none;
    // With both frames absent the call does nothing: no exception, and `none` stays null.
    EXPECT_NO_THROW(crossfade->Process(none, nullptr));
    EXPECT_EQ(none, nullptr);

    for (const bool firstMissing : {true, false}) {
        VideoPtr first = firstMissing ? nullptr : GpuFrame();
        const VideoPtr second = firstMissing ? GpuFrame() : nullptr;
        try {
            crossfade->Process(first, second);
            ADD_FAILURE() << "one frame was accepted";
        } catch (const Proc::EffectException& error) {
            EXPECT_EQ(DescribeException(error), "Both frames data must be present or absent");
        }
    }
    // One below and one above the two inputs that are needed. The vector repeats a single frame,
    // as the count is refused before the contents matter.
    for (const std::size_t count : {std::size_t{1}, std::size_t{3}}) {
        const std::vector<boost::intrusive_ptr<Proc::IData>> inputs(count, GpuFrame());
        try {
            crossfade->ProcessData(inputs);
            ADD_FAILURE() << count << " inputs were accepted";
        } catch (const std::logic_error& error) {
            EXPECT_THAT(error.what(), StartsWith("invalid data count\n"));
        }
    }
    // Neither the refused calls nor the one without frames is counted.
    EXPECT_EQ(crossfade->GetStatistic().GetChild("frameCount").Get<uint64_t>(), 0U);
}

TEST(Wrappers, TwoInputWrapperWithoutAFactoryTakesFramesAlreadyOnTheGpu) {
    const auto crossfade = Proc::MakeTwoInputWrapper(nullptr, std::make_shared<Ogl::TransitionCrossfade>());
    // A frame ending before the mapping starts is at progress 0: the first picture itself.
    crossfade->SetProgress({1000000, 1000000});
    // The frame ends at 0, a full 1000000 before the mapping starts, so the raw value would be -1
    // and is clamped to 0. The two seeds differ, and the tolerance of 0 below demands the first
    // picture unchanged.
    VideoPtr first = GpuFrame(0, 0, 1);
    crossfade->Process(first, GpuFrame(0, 0, 2));
    EXPECT_TRUE(PixelsNear(Download(first), Pattern(kWidth, kHeight, 1), 0));
}

TEST(Wrappers, EmptySettingsPassTheInputThroughUncounted) {
    const auto invert = Proc::MakeOneInputWrapper(HostFactory(), std::make_shared<Ogl::EffectInvert>());
    Proc::SettingsEffectInvert settings;
    // With an intensity of 0 the settings count as empty, and the wrapper skips the algorithm
    // altogether.
    settings.intensity = 0;
    invert->SetSettings(settings);
    const VideoPtr input = GpuFrame();
    VideoPtr data = input;
    invert->Process(data);
    // Compares pointers: the caller gets the same frame back, not a copy with equal pixels.
    EXPECT_EQ(data, input);
    EXPECT_EQ(invert->GetStatistic().GetChild("frameCount").Get<uint64_t>(), 0U);
}

TEST(Random, DrawsStayInTheirRangesAndCoverThem) {
    constexpr int kDraws = 20000;
    constexpr double kNearEnd = 0.01;
    // Each extreme starts at the opposite end of its range, so the first draw can already replace
    // it.
    double lowestUnit = 1;
    double highestUnit = 0;
    int64_t lowestInt = Ogl::kRandomMax;
    int64_t highestInt = 0;
    std::set<bool> bools;
    for (int i = 0; i < kDraws; ++i) {
        const double unit = Ogl::RandomUnit();
        // ASSERT, not EXPECT: a draw out of range ends the test at once instead of repeating the
        // failure up to 20000 times.
        ASSERT_GE(unit, 0.0);
        ASSERT_LE(unit, 1.0);
        lowestUnit = std::min(lowestUnit, unit);
        highestUnit = std::max(highestUnit, unit);
        const int64_t whole = Ogl::RandomInt();
        ASSERT_GE(whole, 0);
        ASSERT_LE(whole, 32767);
        lowestInt = std::min(lowestInt, whole);
        highestInt = std::max(highestInt, whole);
        bools.insert(Ogl::RandomBool());
    }
    // With even draws, the chance that none of 20000 lands in the lowest hundredth is 0.99^20000,
    // far below 1e-80, so this does not fail by bad luck.
    EXPECT_LT(lowestUnit, kNearEnd);
    EXPECT_GT(highestUnit, 1 - kNearEnd);
    // The bound is 327.67, so some draw must be 327 or less; on the other side it is 32439.33, so
    // some draw must reach 32440.
    EXPECT_LT(lowestInt, 32767 * kNearEnd);
    EXPECT_GT(highestInt, 32767 * (1 - kNearEnd));
    EXPECT_EQ(bools.size(), 2U);
}

}  // namespace
}  // namespace Kelpin::Test
