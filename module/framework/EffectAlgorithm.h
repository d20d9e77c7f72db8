#pragma once
// The algorithm behind every effect and transition: IEffectAlgorithm and its one-, two- and
// list-input forms, the bases that give the usual defaults, and EffectAlgorithmWithSettings, which
// holds an algorithm's settings under its own lock.
//
// Threads: SetSettings, GetSettings, CreateDst, CreateCache and AdjustOutputFormat run on the
// application's threads; Processing runs on the OpenGL thread, possibly while new settings arrive.

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "conf/FormatCodecVideo.h"
#include "framework/OglCache.h"
#include "ogl/DataVideoOGL.h"
#include "ogl/ShaderStorage.h"
#include "proc/Settings.h"
#include "proc/Statistics.h"

namespace Kelpin::Proc {
struct SettingsColorSpaceConverter;
}  // namespace Kelpin::Proc

namespace Kelpin::Ogl {

using EffectKind = Proc::EffectKind;

class IEffectAlgorithm {
public:
    virtual ~IEffectAlgorithm() = default;
    virtual const std::string_view& GetName() const = 0;
    virtual EffectKind GetEffectKind() const = 0;
    virtual void SetSettings(const Proc::Settings& settings) = 0;
    virtual const Proc::Settings& GetSettings() const = 0;
    /// Whether the settings leave nothing to render, read under the lock that guards their
    /// assignment.
    virtual bool HasEmptySettings() const = 0;
    /// OpenGL thread, at the start of a frame's task: fixes, under the lock that guards their
    /// assignment, the settings this frame renders with (and whatever the algorithm derives from
    /// them), so that the frame sees all of one assignment. False when they leave nothing to
    /// render: the task then passes its first input through rather than call Processing.
    virtual bool BeginFrame() { return !HasEmptySettings(); }
    /// Lets go of what BeginFrame fixed, once the frame is drawn or has failed.
    virtual void EndFrame() {}
    /// A new cache with no reference yet, or null when the effect keeps no GPU state.
    virtual OglCache* CreateCache() = 0;
    virtual void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) = 0;
};

class IOneInputEffectAlgorithm : public IEffectAlgorithm {
public:
    virtual DataVideoPtr CreateDst(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
                                   double progress) = 0;
    virtual void Processing(FramePtr& dst, DataVideoPtr& src, double time, double progress,
                            const ShaderStorage& storage, OglCache* cache) = 0;
};

class ITwoInputEffectAlgorithm : public IEffectAlgorithm {
public:
    virtual DataVideoPtr CreateDst(const DataVideoPtr& first, const DataVideoPtr& second, double progress) = 0;
    virtual void Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double time, double progress,
                            const ShaderStorage& storage, OglCache* cache) = 0;
};

class IVarInputEffectAlgorithm : public IEffectAlgorithm {
public:
    virtual DataVideoPtr CreateDst(const std::vector<DataVideoPtr>& inputs, double progress) = 0;
    virtual void Processing(FramePtr& dst, std::vector<DataVideoPtr>& inputs, double time, double progress,
                            const ShaderStorage& storage, OglCache* cache) = 0;
};

/// Output pixel format: RGBA when the input has alpha, else RGB; destination shaped like the input.
class OneInputEffectAlgorithm : public IOneInputEffectAlgorithm {
public:
    EffectKind GetEffectKind() const override { return EffectKind::Effect; }
    OglCache* CreateCache() override { return nullptr; }
    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) override;
    DataVideoPtr CreateDst(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
                           double progress) override;

protected:
    /// Runs this effect's Processing in the target's colour space: converts the input and the
    /// destination where they are not in it, and converts the result back. OpenGL thread.
    void ProcessInColorSpace(const Proc::SettingsColorSpaceConverter& target, FramePtr& dst, DataVideoPtr& src,
                             double time, double progress, const ShaderStorage& storage, OglCache* cache);
    /// For effects that work in one colour space: when the input is in another, renders through
    /// ProcessInColorSpace and returns true; otherwise returns false and the caller renders.
    bool ProcessedInColorSpace(const Conf::ColorSpace& space, FramePtr& dst, DataVideoPtr& src, double time,
                               double progress, const ShaderStorage& storage, OglCache* cache);
};

/// Two inputs of equal size and colour space; the output is always RGBA.
class TwoInputEffectAlgorithm : public ITwoInputEffectAlgorithm {
public:
    EffectKind GetEffectKind() const override { return EffectKind::Effect; }
    OglCache* CreateCache() override { return nullptr; }
    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) override;
    DataVideoPtr CreateDst(const DataVideoPtr& first, const DataVideoPtr& second, double progress) override;

protected:
    static void CheckInputFrames(const DataVideoPtr& first, const DataVideoPtr& second);
};

/// A two-input algorithm from the outgoing picture (A, first) to the incoming one (B, second).
class TransitionAlgorithm : public TwoInputEffectAlgorithm {
public:
    EffectKind GetEffectKind() const override { return EffectKind::Transition; }
};

/// Inputs of one colour space; the output is RGBA when any input has alpha.
class VarInputEffectAlgorithm : public IVarInputEffectAlgorithm {
public:
    EffectKind GetEffectKind() const override { return EffectKind::Effect; }
    OglCache* CreateCache() override { return nullptr; }
    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) override;
    DataVideoPtr CreateDst(const std::vector<DataVideoPtr>& inputs, double progress) override;
};

/// Holds an algorithm's settings object of class S and the lock under which it is replaced and
/// copied for rendering.
template <class Base, class S>
class EffectAlgorithmWithSettings : public Base {
public:
    using SettingsType = S;

    EffectAlgorithmWithSettings() = default;
    ~EffectAlgorithmWithSettings() override = default;
    EffectAlgorithmWithSettings(const EffectAlgorithmWithSettings&) = delete;
    EffectAlgorithmWithSettings& operator=(const EffectAlgorithmWithSettings&) = delete;

    void SetSettings(const Proc::Settings& settings) override {
        const S& same = dynamic_cast<const S&>(settings);
        const std::lock_guard lock(settingsMutex_);
        settings_ = same;
    }

    const Proc::Settings& GetSettings() const override { return settings_; }

    bool HasEmptySettings() const override {
        const std::lock_guard lock(settingsMutex_);
        return settings_.IsEmpty();
    }

    bool BeginFrame() override {
        const std::lock_guard lock(settingsMutex_);
        frameSettings_.emplace(settings_);
        KeepForFrame();
        outerFrame_ = std::exchange(framedAlgorithm, this);
        return !frameSettings_->IsEmpty();
    }

    void EndFrame() override {
        framedAlgorithm = outerFrame_;
        frameSettings_.reset();
        ReleaseFrame();
    }

protected:
    /// The settings for one frame: those BeginFrame fixed while this thread draws the frame it
    /// began, otherwise a copy taken under the lock.
    S CopySettings() const {
        if (InFrame()) {
            return *frameSettings_;
        }
        const std::lock_guard lock(settingsMutex_);
        return settings_;
    }

    /// Whether this thread is drawing a frame of this algorithm that BeginFrame began.
    bool InFrame() const { return framedAlgorithm == this && frameSettings_.has_value(); }
    /// Called by BeginFrame under the settings lock, for an algorithm to fix what it derives from
    /// the settings, and by EndFrame to let it go. OpenGL thread.
    virtual void KeepForFrame() {}
    virtual void ReleaseFrame() {}

    /// For algorithms whose SetSettings derives further state under the same lock.
    std::mutex& SettingsMutex() const { return settingsMutex_; }
    S& MutableSettings() { return settings_; }

private:
    /// The algorithm whose frame this thread is drawing.
    static inline thread_local const void* framedAlgorithm = nullptr;

    S settings_;
    mutable std::mutex settingsMutex_;
    // Touched only by the thread drawing the frame.
    std::optional<S> frameSettings_;
    const void* outerFrame_ = nullptr;
};

/// Declares GetName, returning `name` for the whole run.
#define KELPIN_ALGORITHM_NAME(name)                             \
    const std::string_view& GetName() const override {          \
        static constexpr std::string_view kAlgorithmName{name}; \
        return kAlgorithmName;                                  \
    }

/// Declares the Processing override of a one-input or a two-input algorithm.
#define KELPIN_ONE_INPUT_PROCESSING                                                                               \
    void Processing(FramePtr& dst, DataVideoPtr& src, double time, double progress, const ShaderStorage& storage, \
                    OglCache* cache) override
#define KELPIN_TWO_INPUT_PROCESSING                                                                         \
    void Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double time, double progress, \
                    const ShaderStorage& storage, OglCache* cache) override

}  // namespace Kelpin::Ogl
