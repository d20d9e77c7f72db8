/*
 * Settings are turned into an inner transition and a chain of effects, which Process then runs on
 * each pair of frames. Every frame first gets the current time mapping and glitch strength, then
 * one picture from either the inner transition or the uploader, and the chain works on that
 * picture in place. One mutex keeps the rebuilding of the effects apart from their use. A rebuild
 * that throws part way can leave fewer effects than the settings list, which Process checks for
 * before it renders.
 */
#include "transitions/chain/TransitionWithEffects.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "framework/EffectWrapper.h"
#include "framework/Errors.h"
#include "framework/ModuleObject.h"
#include "settings/framework/FrameworkSettings.h"
#include "settings/looks/GlitchSettings.h"

namespace Kelpin::Ogl {

Proc::TimeToProgress TransitionWindow(const Proc::TimeToProgress& mapping, double filling) {
    const int64_t range = mapping.length;
    if (range <= 0) {
        return mapping;
    }
    // A filling outside 0 to 1 (or not a number) would overflow the window's arithmetic.
    const double share = std::isnan(filling) ? 0.0 : std::clamp(filling, 0.0, 1.0);
    // NaN is caught before the clamp, which would let it through to this cast. With a range of 100
    // and a filling of 0.5, 50 is played and the margin is 25, so the window starts 25 in and is
    // 50 long. A range of 101 also gives a margin of 25 but a length of 51: the odd unit goes to
    // the window, which stays centred.
    const auto played = static_cast<int64_t>(std::trunc(share * static_cast<double>(range)));
    const int64_t margin = (range - played) / 2;
    return {mapping.start + margin, range - 2 * margin};
}

float GlitchIntensity(double progress, double power, double multiplier) {
    // Distance from the nearer end, doubled to reach 1 half way. Progress 0.25 and 0.75 both give
    // 0.5; with a power of 2 and a multiplier of 2 that becomes 0.25, then 0.5.
    const double fromEnd = progress < 0.5 ? 2 * progress : 2 * std::abs(progress - 1);
    return static_cast<float>(std::clamp(std::pow(fromEnd, power) * multiplier, 0.0, 1.0));
}

namespace {

using Proc::IEffectFactory;
using Proc::IOneInputEffectVideo;
using Proc::ITwoInputEffectVideo;
using VideoPtr = boost::intrusive_ptr<Proc::IDataVideo>;

// The end is exclusive, so a window of length 0 contains no time at all.
bool Within(const Proc::TimeToProgress& window, int64_t time) {
    return time >= window.start && time < window.start + window.length;
}

class TransitionWithEffects final : public RefCounted<ITwoInputEffectVideo>, private Proc::ModuleObject {
public:
    TransitionWithEffects(const boost::intrusive_ptr<IEffectFactory>& factory,
                          const boost::intrusive_ptr<IRefCountable>& context)
        : factory_(factory), context_(context), uploader_(CreateOne(Proc::SettingsFrameUploader::CLASS_ID)) {
        // Until the first settings arrive it plays what its default settings say.
        Initialize();
    }

    using ITwoInputEffectVideo::SetSettings;
    void SetSettings(const Proc::Settings& settings) override {
        const auto& same = dynamic_cast<const Proc::SettingsTransitionWithEffects&>(settings);
        const std::lock_guard lock(mutex_);
        // Stored before Initialize, which reads its transition, effects and filling from
        // settings_. If Initialize throws, the new settings stay in place.
        settings_ = same;
        Initialize();
    }

    const Proc::Settings& GetSettings() const override { return settings_; }
    void ReleaseResources() override {}
    Proc::FrameAllocType GetFrameAllocType() const override { return Proc::FrameAllocType::GpuInputsAndOutput; }

    Core::Property GetStatistic() const override {
        Core::Property statistics = Proc::Statistics::MakeStatistics(
            {"Kelpin::Ogl::TransitionWithEffects::GetStatistic", processingNs_, frameCount_,
             static_cast<uint32_t>(Proc::EffectKind::Transition), 1, Proc::ImplNames::OGL});
        // Beside the record rather than appended to it, which would turn the record into a list.
        statistics.SetChild("uploader", uploader_->GetStatistic());
        return statistics;
    }

    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) override {
        // RGBA carries the alpha flag with it.
        format->SetPixelFormat(PixFmt::RGBA);
    }

    void Process(VideoPtr& first, const VideoPtr& second) override {
        const std::lock_guard lock(mutex_);
        if (!first || !second) {
            return;
        }
        if (!(first->GetColorSpace() == second->GetColorSpace())) {
            THROW_KELPIN_EXCEPTION("Both frames must have the same color space to operate");
        }
        // Also guards the loop below, which indexes the settings list by position in the chain.
        if (chain_.size() != settings_.GetEffects().size()) {
            THROW_LOGIC_ERROR("The effect chain is incomplete: its last settings were refused");
        }
        const Proc::StatisticsTimer timer(processingNs_);
        const Proc::TimeToProgress& mapping = GetProgress();
        // Effects built by Initialize already have the mapping of that moment, so handing on is
        // needed only when it differs from the last one seen here.
        if (!(mapping == progress_)) {
            progress_ = mapping;
            HandOnProgress();
        }
        // The frame is placed by its end rather than its start, both for the progress and for the
        // window test.
        const int64_t end = first->GetTimeStamp() + first->GetDuration();
        const double progress = progress_.GetProgress(end);
        const float intensity =
            GlitchIntensity(progress, settings_.GetPowerScale(), settings_.GetIntensityMultiplier());
        // The factor changes from frame to frame, so the settings go out again each time. They are
        // scaled from the stored ones, never from the last scaled copy, so the factors do not pile
        // up.
        for (std::size_t i = 0; i < chain_.size(); ++i) {
            chain_[i]->SetSettings(*WithGlitchIntensity(*settings_.GetEffects()[i].Get(), intensity));
        }
        // Both branches leave their picture in first, where the chain picks it up.
        if (transition_ && Within(transition_->GetProgress(), end)) {
            transition_->Process(first, second);
        } else {
            // Outside the window the nearer picture shows: the outgoing one up to and including
            // 0.5, the incoming one after it. Assigning to first also changes the caller's
            // pointer.
            if (progress > 0.5) {
                first = second;
            }
            uploader_->Process(first);
        }
        for (const auto& effect : chain_) {
            effect->Process(first);
        }
        // Reached only when no step threw, so frames that were refused or failed are not counted.
        ++frameCount_;
    }

private:
    boost::intrusive_ptr<IOneInputEffectVideo> CreateOne(const std::string& classId) const {
        auto effect = factory_->CreateOneInputEffect(classId, Proc::ImplNames::OGL, nullptr);
        if (!effect) {
            THROW_LOGIC_ERROR("The effect factory made no effect for " + classId);
        }
        return effect;
    }

    /// A copy of `settings`, whose intensity is scaled when it is one of the glitches.
    static std::unique_ptr<Proc::Settings> WithGlitchIntensity(const Proc::Settings& settings, float intensity) {
        // The stored settings must keep their own intensity: a glitch set to 0.8 at a factor of
        // 0.5 runs at 0.4 and is still 0.8 for the next frame.
        std::unique_ptr<Proc::Settings> copy = settings.Clone();
        if (copy->GetClassId() == Proc::SettingsEffectGlitchMpeg::CLASS_ID) {
            auto& glitch = dynamic_cast<Proc::SettingsEffectGlitchMpeg&>(*copy);
            glitch.SetIntensity(intensity * glitch.intensity);
        } else if (copy->GetClassId() == Proc::SettingsEffectGlitchSecurityCam::CLASS_ID) {
            auto& glitch = dynamic_cast<Proc::SettingsEffectGlitchSecurityCam&>(*copy);
            glitch.SetIntensity(intensity * glitch.intensity);
        }
        return copy;
    }

    void Initialize() {
        // The old effects go first, so a failure further down cannot leave them running under the
        // new settings.
        transition_.reset();
        chain_.clear();
        if (const auto& transition = settings_.GetTransition()) {
            auto effect = factory_->CreateTwoInputEffect(transition->GetClassId(), Proc::ImplNames::OGL, nullptr);
            if (!effect) {
                THROW_LOGIC_ERROR("The effect factory made no effect for " + transition->GetClassId());
            }
            effect->SetSettings(*transition);
            effect->SetProgress(TransitionWindow(GetProgress(), settings_.GetTransitionFilling()));
            // Kept only once it has accepted its settings and window; if either call throws,
            // transition_ stays null.
            transition_ = effect;
        }
        for (const auto& entry : settings_.GetEffects()) {
            const std::string& classId = entry.Get()->GetClassId();
            auto effect = CreateOne(classId);
            const auto allocation = static_cast<int>(effect->GetFrameAllocType());
            constexpr int kGpuOutput = 2;
            constexpr int kAny = 255;
            // Tested before the effect joins the chain, so a refused one leaves the chain shorter
            // than the settings list.
            if (allocation != kGpuOutput && allocation != kAny) {
                THROW_LOGIC_ERROR("Invalid FrameAllocType in using effect: " + classId);
            }
            effect->SetSettings(*entry.Get());
            effect->SetProgress(GetProgress());
            chain_.push_back(effect);
        }
    }

    void HandOnProgress() {
        if (transition_) {
            // The inner transition gets only its window, so it runs its full course there, while
            // the chain effects follow the whole range.
            transition_->SetProgress(TransitionWindow(progress_, settings_.GetTransitionFilling()));
        }
        for (const auto& effect : chain_) {
            effect->SetProgress(progress_);
        }
    }

    // Held by SetSettings and Process for their whole run, as both touch the chain, the transition
    // and the settings.
    std::mutex mutex_;
    // Must stay declared above uploader_, whose initialiser already calls the factory through
    // CreateOne.
    boost::intrusive_ptr<IEffectFactory> factory_;
    boost::intrusive_ptr<IRefCountable> context_;
    boost::intrusive_ptr<IOneInputEffectVideo> uploader_;
    std::vector<boost::intrusive_ptr<IOneInputEffectVideo>> chain_;
    boost::intrusive_ptr<ITwoInputEffectVideo> transition_;
    // The mapping last handed on by Process, kept to notice a change.
    Proc::TimeToProgress progress_;
    uint64_t processingNs_ = 0;
    uint64_t frameCount_ = 0;
    Proc::SettingsTransitionWithEffects settings_;
};

}  // namespace

boost::intrusive_ptr<ITwoInputEffectVideo> MakeTransitionWithEffects(
    const boost::intrusive_ptr<IEffectFactory>& factory, const boost::intrusive_ptr<IRefCountable>& context) {
    return new TransitionWithEffects(factory, context);
}

}  // namespace Kelpin::Ogl
