/*
 * Turns an effect algorithm into the object the application calls, and splits the work on a frame
 * in two. Process checks the inputs, has the algorithm create the destination, copies the timing
 * over and attaches a task; the task's Run later fixes the settings for that frame and either
 * calls Processing or passes the first input through. Wrapper and tasks share one algorithm
 * object, so settings assigned after Process still reach a frame that is not drawn yet. The cache
 * is shared the same way, by reference count. The output needs its time stamp before its task is
 * constructed, because the task reads its time from there.
 */
#include "framework/EffectWrapper.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "framework/Errors.h"
#include "framework/ModuleObject.h"
#include "settings/framework/FrameworkSettings.h"

namespace Kelpin::Proc {
namespace {

using Ogl::DataVideoOGL;
using Ogl::DataVideoPtr;

/// Holds an algorithm's settings fixed for the frame being drawn.
class FrameScope {
public:
    explicit FrameScope(Ogl::IEffectAlgorithm& algorithm) : algorithm_(algorithm), renders_(algorithm.BeginFrame()) {}
    // Runs during stack unwinding too, so a Processing that throws does not leave the algorithm
    // holding this frame's settings.
    ~FrameScope() { algorithm_.EndFrame(); }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

    /// False when the settings leave nothing to render.
    bool Renders() const { return renders_; }

private:
    Ogl::IEffectAlgorithm& algorithm_;
    bool renders_;
};

/// The frame unchanged, as the one-input wrapper leaves a frame given while the settings are
/// empty: for settings that became empty after the frame was given.
void PassThrough(const Ogl::FramePtr& dst, const DataVideoPtr& input, const Ogl::ShaderStorage& storage) {
    // Converted before dst is attached, so that dst's texture is the target when Draw runs,
    // whatever the conversion attached for itself.
    const Ogl::FramePtr rgba = input->FrameData()->ConvertToRGBA(storage);
    storage.FBO().Attach(dst->GetFirstTexture());
    rgba->Draw(storage.Quad(), storage);
}

/// The deferred work of one frame: calls the algorithm's Processing once, then lets go of it all.
class EffectTask : public Ogl::IOglTask {
public:
    // Reads the time stamp at construction, so SetTimeStamp must come first. A stamp of 2500000
    // gives a time of 2.5. The name is formatted into a string of its own, so the view need not
    // outlive the call.
    EffectTask(std::string_view algorithmName, const boost::intrusive_ptr<Ogl::OglCache>& cache,
               const DataVideoOGL& output, double progress)
        : IOglTask(fmt::format("{}_Task", algorithmName)),
          cache_(cache),
          time_(static_cast<double>(output.GetTimeStamp()) / 1000000.0),
          progress_(progress) {}
    EffectTask(const EffectTask&) = delete;
    EffectTask& operator=(const EffectTask&) = delete;

protected:
    // The derived destructor runs before this one, so a task that was dropped without running lets
    // go of its inputs and algorithm first and of the cache last.
    ~EffectTask() override { cache_.reset(); }

    // Null when the algorithm keeps no GPU state. Otherwise this reference keeps the cache alive
    // for the task even if the wrapper's ReleaseResources has dropped its own in the meantime.
    boost::intrusive_ptr<Ogl::OglCache> cache_;
    double time_;
    double progress_;
};

class OneInputEffectTask final : public EffectTask {
public:
    OneInputEffectTask(std::string_view name, const boost::intrusive_ptr<Ogl::OglCache>& cache,
                       const DataVideoOGL& output, double progress,
                       const std::shared_ptr<Ogl::IOneInputEffectAlgorithm>& algorithm, DataVideoPtr&& input)
        : EffectTask(name, cache, output, progress), algorithm_(algorithm), input_(std::move(input)) {}
    OneInputEffectTask(const OneInputEffectTask&) = delete;
    OneInputEffectTask& operator=(const OneInputEffectTask&) = delete;

    void Run(Ogl::OglManager& /*manager*/, const Ogl::ShaderStorage& storage) override {
        // The scope lives to the end of the if/else, so EndFrame is called before algorithm_ is
        // reset below. That order matters: the scope holds a plain reference, and this task may
        // own the last shared pointer to the algorithm.
        if (const FrameScope frame(*algorithm_); frame.Renders()) {
            algorithm_->Processing(Target(), input_, time_, progress_, storage, cache_.get());
        } else {
            PassThrough(Target(), input_, storage);
        }
        // Lets the input go as soon as it is drawn rather than when the task is destroyed. If
        // Processing throws, these lines are skipped and the destructors do the same work;
        // resetting a null pointer does nothing.
        input_.reset();
        cache_.reset();
        algorithm_.reset();
    }

private:
    ~OneInputEffectTask() override {
        input_.reset();
        algorithm_.reset();
    }

    // Shared with the wrapper, so the algorithm stays alive for a task that runs after the wrapper
    // is gone.
    std::shared_ptr<Ogl::IOneInputEffectAlgorithm> algorithm_;
    DataVideoPtr input_;
};

class TwoInputEffectTask final : public EffectTask {
public:
    // The initialiser of emptyWhenGiven_ calls through algorithm_, so algorithm_ must stay
    // declared before it: members are initialised in the order of declaration. The value is taken
    // when the frame is given, not when it is drawn.
    TwoInputEffectTask(std::string_view name, const boost::intrusive_ptr<Ogl::OglCache>& cache,
                       const DataVideoOGL& output, double progress,
                       const std::shared_ptr<Ogl::ITwoInputEffectAlgorithm>& algorithm, DataVideoPtr&& first,
                       DataVideoPtr&& second)
        : EffectTask(name, cache, output, progress),
          algorithm_(algorithm),
          first_(std::move(first)),
          second_(std::move(second)),
          emptyWhenGiven_(algorithm_->HasEmptySettings()) {}
    TwoInputEffectTask(const TwoInputEffectTask&) = delete;
    TwoInputEffectTask& operator=(const TwoInputEffectTask&) = delete;

    void Run(Ogl::OglManager& /*manager*/, const Ogl::ShaderStorage& storage) override {
        // Passes the first input through in one case: the settings had something to render when
        // the frame was given and were emptied before it was drawn. If they were empty from the
        // start, Processing is called all the same, and the scope has still fixed the settings it
        // will see.
        if (const FrameScope frame(*algorithm_); frame.Renders() || emptyWhenGiven_) {
            algorithm_->Processing(Target(), first_, second_, time_, progress_, storage, cache_.get());
        } else {
            PassThrough(Target(), first_, storage);
        }
        first_.reset();
        second_.reset();
        cache_.reset();
        algorithm_.reset();
    }

private:
    ~TwoInputEffectTask() override {
        second_.reset();
        first_.reset();
        algorithm_.reset();
    }

    std::shared_ptr<Ogl::ITwoInputEffectAlgorithm> algorithm_;
    DataVideoPtr first_;
    DataVideoPtr second_;
    // The wrapper does not ask whether the settings are empty: a frame given with empty settings
    // renders with them, and fails as they make it fail.
    bool emptyWhenGiven_;
};

class VarInputEffectTask final : public EffectTask {
public:
    // The list must hold at least one frame, since Run may pass the front one through; the
    // wrapper's Process refuses an empty list before it gets here.
    VarInputEffectTask(std::string_view name, const boost::intrusive_ptr<Ogl::OglCache>& cache,
                       const DataVideoOGL& output, double progress,
                       const std::shared_ptr<Ogl::IVarInputEffectAlgorithm>& algorithm,
                       std::vector<DataVideoPtr>&& inputs)
        : EffectTask(name, cache, output, progress),
          algorithm_(algorithm),
          inputs_(std::move(inputs)),
          emptyWhenGiven_(algorithm_->HasEmptySettings()) {}
    VarInputEffectTask(const VarInputEffectTask&) = delete;
    VarInputEffectTask& operator=(const VarInputEffectTask&) = delete;

    void Run(Ogl::OglManager& /*manager*/, const Ogl::ShaderStorage& storage) override {
        // The same choice as for two inputs: settings emptied after the frame was given lead to
        // the pass-through, settings empty from the start go to Processing.
        if (const FrameScope frame(*algorithm_); frame.Renders() || emptyWhenGiven_) {
            algorithm_->Processing(Target(), inputs_, time_, progress_, storage, cache_.get());
        } else {
            PassThrough(Target(), inputs_.front(), storage);
        }
        inputs_.clear();
        cache_.reset();
        algorithm_.reset();
    }

private:
    ~VarInputEffectTask() override {
        inputs_.clear();
        algorithm_.reset();
    }

    std::shared_ptr<Ogl::IVarInputEffectAlgorithm> algorithm_;
    // Owned by the task: the wrapper moves its vector in, so clearing it after drawing releases
    // the task's references without touching the application's list.
    std::vector<DataVideoPtr> inputs_;
    bool emptyWhenGiven_;
};

// Throws for a null pointer as well as for a frame of another class, since dynamic_cast gives null
// for both. The result is another reference to the same frame, not a copy of the picture.
DataVideoPtr AsGpuFrame(const boost::intrusive_ptr<IDataVideo>& data) {
    auto* frame = dynamic_cast<DataVideoOGL*>(data.get());
    if (frame == nullptr) {
        THROW_EFFECT_EXCEPTION("The frame is not on the GPU");
    }
    return frame;
}

/// What the three wrappers share: the algorithm, its cache, the counters and the statistics.
template <class HostInterface, class AlgorithmInterface>
class EffectWrapperTemplate : public RefCounted<HostInterface>, private ModuleObject {
public:
    // The algorithm must not be null, as the methods below call through it unchecked. The factory
    // may be null.
    EffectWrapperTemplate(const boost::intrusive_ptr<IEffectFactory>& factory,
                          std::shared_ptr<AlgorithmInterface>&& algorithm,
                          FrameAllocType allocType = FrameAllocType::GpuOutput)
        : factory_(factory), allocType_(allocType), algorithm_(std::move(algorithm)) {}
    EffectWrapperTemplate(const EffectWrapperTemplate&) = delete;
    EffectWrapperTemplate& operator=(const EffectWrapperTemplate&) = delete;

    ~EffectWrapperTemplate() override { cache_.reset(); }

    using HostInterface::SetSettings;
    // Goes straight to the algorithm that queued tasks also hold, so the new settings apply to
    // frames given earlier whose drawing has not begun.
    void SetSettings(const Settings& settings) override { algorithm_->SetSettings(settings); }
    const Settings& GetSettings() const override { return algorithm_->GetSettings(); }
    // Gives up the wrapper's reference alone: tasks already attached keep theirs, and the next
    // frame has Cache make a new one.
    void ReleaseResources() override { cache_.reset(); }
    FrameAllocType GetFrameAllocType() const override { return allocType_; }
    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) override {
        algorithm_->AdjustOutputFormat(format);
    }

    // The time is what the timers in Process measure, that is checking, creating the output and
    // attaching the task. Drawing in the task's Run is not part of it.
    Core::Property GetStatistic() const override {
        return Statistics::MakeStatistics({fmt::format("OpenGLEffectWrapper::{}", algorithm_->GetName()), processingNs_,
                                           frameCount_, static_cast<uint32_t>(algorithm_->GetEffectKind()), 1,
                                           ImplNames::OGL});
    }

protected:
    /// The cache, made on first use; an algorithm without one is asked again every frame.
    const boost::intrusive_ptr<Ogl::OglCache>& Cache() {
        if (!cache_) {
            // The raw pointer arrives without a reference, and this assignment takes the first
            // one. A null result leaves cache_ empty, which is why the question is repeated for
            // the next frame.
            cache_ = algorithm_->CreateCache();
        }
        return cache_;
    }

    boost::intrusive_ptr<IEffectFactory> factory_;
    FrameAllocType allocType_;
    std::shared_ptr<AlgorithmInterface> algorithm_;
    boost::intrusive_ptr<Ogl::OglCache> cache_;
    uint64_t processingNs_ = 0;
    uint64_t frameCount_ = 0;
};

/// Two and more inputs reach the algorithm through the application's frame uploader.
template <class HostInterface, class AlgorithmInterface>
class EffectWrapperWithUploaderTemplate : public EffectWrapperTemplate<HostInterface, AlgorithmInterface> {
public:
    EffectWrapperWithUploaderTemplate(const boost::intrusive_ptr<IEffectFactory>& factory,
                                      std::shared_ptr<AlgorithmInterface>&& algorithm)
        : EffectWrapperTemplate<HostInterface, AlgorithmInterface>(factory, std::move(algorithm),
                                                                   FrameAllocType::GpuInputsAndOutput),
          // Without a factory there is no uploader, and only frames already on the GPU are taken.
          uploader_(factory ? factory->CreateOneInputEffect(SettingsFrameUploader::CLASS_ID, ImplNames::OGL, nullptr)
                            : nullptr) {}
    EffectWrapperWithUploaderTemplate(const EffectWrapperWithUploaderTemplate&) = delete;
    EffectWrapperWithUploaderTemplate& operator=(const EffectWrapperWithUploaderTemplate&) = delete;

    ~EffectWrapperWithUploaderTemplate() override { uploader_.reset(); }

protected:
    // The uploader gets the pointer by reference and may put another frame in it, so the cast has
    // to come after Process. Callers that must keep their own pointer unchanged pass a copy.
    DataVideoPtr Upload(boost::intrusive_ptr<IDataVideo>& data) {
        if (uploader_) {
            uploader_->Process(data);
        }
        return AsGpuFrame(data);
    }

    boost::intrusive_ptr<IOneInputEffectVideo> uploader_;
};

class OneInputEffectWrapper final : public EffectWrapperTemplate<IOneInputEffectVideo, Ogl::IOneInputEffectAlgorithm> {
public:
    using EffectWrapperTemplate::EffectWrapperTemplate;

    // Null data or empty settings leave the pointer as it was, with no task attached and no frame
    // counted. An exception also leaves the caller's frame in place, because data is assigned
    // last.
    void Process(boost::intrusive_ptr<IDataVideo>& data) override {
        // Settings may still be emptied between this check and the drawing, so the task asks again
        // through BeginFrame.
        if (!data || algorithm_->HasEmptySettings()) {
            return;
        }
        const StatisticsTimer timer(processingNs_);
        DataVideoPtr input = AsGpuFrame(data);
        const double progress = FrameProgress(GetProgress(), input->GetTimeStamp(), input->GetDuration(), true);
        DataVideoPtr output =
            algorithm_->CreateDst(input->GetColorSpace(), input->GetPixelFormat(), input->GetFrameInfo(), progress);
        // Dependency, time stamp and duration are set while input still points to the frame; it is
        // moved into the task below and must not be used after that.
        output->AddDependency(input);
        output->SetTimeStamp(input->GetTimeStamp());
        output->SetDuration(input->GetDuration());
        const auto& cache = Cache();
        output->AttachTask(
            new OneInputEffectTask(algorithm_->GetName(), cache, *output, progress, algorithm_, std::move(input)));
        ++frameCount_;
        data = output;
    }
};

class TwoInputEffectWrapper final
    : public EffectWrapperWithUploaderTemplate<ITwoInputEffectVideo, Ogl::ITwoInputEffectAlgorithm> {
public:
    using EffectWrapperWithUploaderTemplate::EffectWrapperWithUploaderTemplate;

    // Result begins as the first input and serves as the in-out argument, so the caller's vector
    // is not changed. Any count other than two throws.
    boost::intrusive_ptr<IData> ProcessData(const std::vector<boost::intrusive_ptr<IData>>& inputs) override {
        if (inputs.size() != 2) {
            THROW_LOGIC_ERROR("invalid data count");
        }
        boost::intrusive_ptr<IData> result = inputs[0];
        ITwoInputEffectVideo::ProcessData(result, boost::intrusive_ptr<const IData>(inputs[1]));
        return result;
    }
    using ITwoInputEffectVideo::ProcessData;

    // Two absent frames are a quiet no-op, one absent frame is an error. On success the output
    // replaces the caller's first frame, while second is left alone.
    void Process(boost::intrusive_ptr<IDataVideo>& first, const boost::intrusive_ptr<IDataVideo>& second) override {
        if (!first && !second) {
            return;
        }
        if (!first || !second) {
            THROW_EFFECT_EXCEPTION("Both frames data must be present or absent");
        }
        const StatisticsTimer timer(processingNs_);
        DataVideoPtr a = Upload(first);
        // Upload may replace the pointer it is given, and second is const, so a copy goes in.
        boost::intrusive_ptr<IDataVideo> secondCopy = second;
        DataVideoPtr b = Upload(secondCopy);
        // Unrefined, so a transition gets the progress at the end of the frame: its last frame can
        // reach 1, but its first one is already past 0 if the mapping rises during it.
        const double progress = FrameProgress(GetProgress(), a->GetTimeStamp(), a->GetDuration(), false);
        // Input frames that do not match, in size for example, make the default CreateDst throw
        // here, in the application's call, before a task exists.
        DataVideoPtr output = algorithm_->CreateDst(a, b, progress);
        output->AddDependency(a);
        output->AddDependency(b);
        output->SetTimeStamp(a->GetTimeStamp());
        output->SetDuration(a->GetDuration());
        const auto& cache = Cache();
        output->AttachTask(new TwoInputEffectTask(algorithm_->GetName(), cache, *output, progress, algorithm_,
                                                  std::move(a), std::move(b)));
        ++frameCount_;
        first = output;
    }
};

class VarInputEffectWrapper final
    : public EffectWrapperWithUploaderTemplate<IVarInputEffectVideo, Ogl::IVarInputEffectAlgorithm> {
public:
    using EffectWrapperWithUploaderTemplate::EffectWrapperWithUploaderTemplate;

    // Unlike the two-input form, an empty list is an error, and so is a single null among the
    // inputs. The caller's list stays as it was, since each pointer is copied before the upload.
    boost::intrusive_ptr<IDataVideo> Process(const std::vector<boost::intrusive_ptr<IDataVideo>>& inputs) override {
        if (inputs.empty() || std::ranges::any_of(inputs, [](const auto& input) { return !input; })) {
            THROW_EFFECT_EXCEPTION("All frames data must be present");
        }
        const StatisticsTimer timer(processingNs_);
        std::vector<DataVideoPtr> frames;
        frames.reserve(inputs.size());
        for (const auto& input : inputs) {
            boost::intrusive_ptr<IDataVideo> copy = input;
            frames.push_back(Upload(copy));
        }
        // Refers to an element of frames, so its last use must come before frames is moved into
        // the task, which then owns that element and clears it after drawing.
        const DataVideoPtr& front = frames.front();
        const double progress = FrameProgress(GetProgress(), front->GetTimeStamp(), front->GetDuration(), true);
        DataVideoPtr output = algorithm_->CreateDst(frames, progress);
        for (const auto& frame : frames) {
            output->AddDependency(frame);
        }
        output->SetTimeStamp(front->GetTimeStamp());
        output->SetDuration(front->GetDuration());
        const auto& cache = Cache();
        output->AttachTask(
            new VarInputEffectTask(algorithm_->GetName(), cache, *output, progress, algorithm_, std::move(frames)));
        ++frameCount_;
        return output;
    }
};

}  // namespace

// Takes the mapping's value at the frame's end and, when asked to refine, replaces a value inside
// 0..1 by one from within the frame. With a linear mapping from 0 to 1000, stamp 400 and duration
// 100 give 0.5 at the end and 0.4 at the start; the refined moment is 400 + 100 * 0.4 = 440, so
// progress is about 0.44.
double FrameProgress(const TimeToProgress& mapping, int64_t timeStamp, int64_t duration, bool refine) {
    double progress = mapping.GetProgress(timeStamp + duration);
    constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
    // An end value of 0 or 1 is kept. With the same mapping the frame from 900 to 1000 stays at
    // exactly 1, where refining would give about 0.99, and the effect would not finish.
    if (refine && std::min(1.0 - progress, progress) > kEpsilon) {
        const double start = mapping.GetProgress(timeStamp);
        // The point moves through the frame as the effect advances: near the frame's start early
        // on, near its end late. The first frame of the example, 0 to 100, is therefore refined
        // back to 0. Adding 0.5 makes the truncating cast round to the nearest whole stamp for
        // stamps that are not negative.
        const double refined = static_cast<double>(duration) * start + static_cast<double>(timeStamp) + 0.5;
        progress = mapping.GetProgress(static_cast<int64_t>(refined));
    }
    return progress;
}

// Takes over the caller's shared pointer, which is null afterwards. This wrapper makes no
// uploader, so its frames must be on the GPU already, with or without a factory.
boost::intrusive_ptr<IOneInputEffectVideo> MakeOneInputWrapper(
    const boost::intrusive_ptr<IEffectFactory>& factory, std::shared_ptr<Ogl::IOneInputEffectAlgorithm>&& algorithm) {
    return new OneInputEffectWrapper(factory, std::move(algorithm));
}

// The factory is asked for the frame uploader during construction. With a null factory the wrapper
// still works, but Process throws for a frame that is not on the GPU.
boost::intrusive_ptr<ITwoInputEffectVideo> MakeTwoInputWrapper(
    const boost::intrusive_ptr<IEffectFactory>& factory, std::shared_ptr<Ogl::ITwoInputEffectAlgorithm>&& algorithm) {
    return new TwoInputEffectWrapper(factory, std::move(algorithm));
}

// Ownership and the uploader work as in the two-input wrapper; the upload is done for each frame
// of the list.
boost::intrusive_ptr<IVarInputEffectVideo> MakeVarInputWrapper(
    const boost::intrusive_ptr<IEffectFactory>& factory, std::shared_ptr<Ogl::IVarInputEffectAlgorithm>&& algorithm) {
    return new VarInputEffectWrapper(factory, std::move(algorithm));
}

}  // namespace Kelpin::Proc
