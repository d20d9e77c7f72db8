#pragma once
// The effects whose shaders arrive as text with their settings: the three shader-format effects,
// each a thin front of ISFBaseEffect for one kind of input, and the template effect and
// transition. SetSettings runs on an application thread, Processing on the OpenGL thread.

#include <memory>
#include <string>

#include "ISF/ISFBaseEffect.h"
#include "framework/EffectAlgorithm.h"
#include "settings/isf/ISFSettings.h"

namespace Kelpin::Ogl {

/// Holds the engine and configures it under the settings lock.
template <class Base, class S>
class ISFAlgorithm : public EffectAlgorithmWithSettings<Base, S> {
public:
    ISFAlgorithm() : engine_(std::make_unique<ISF::ISFBaseEffect>()) {
        // Settings classes with a working default description render it from the start.
        if (!this->GetSettings().IsEmpty()) {
            engine_->Configure(this->MutableSettings());
        }
    }

    void SetSettings(const Proc::Settings& settings) override {
        const S& same = dynamic_cast<const S&>(settings);
        const std::lock_guard lock(this->SettingsMutex());
        this->MutableSettings() = same;
        if (same.IsEmpty()) {
            // Nothing to render with, as in a new effect with these settings; not an unreadable
            // description.
            engine_ = std::make_unique<ISF::ISFBaseEffect>();
            return;
        }
        engine_->Configure(same);
    }

    OglCache* CreateCache() override { return new ISF::ISFOGLCache(); }

protected:
    /// Renders a frame; `progressInput`, when given, names a float input that takes the progress
    /// besides the PROGRESS built-in.
    void Render(FramePtr& dst, std::vector<FramePtr>& inputs, double time, double progress,
                const ShaderStorage& storage, OglCache* cache, const std::string& progressInput = {}) {
        const std::lock_guard lock(this->SettingsMutex());
        if (!progressInput.empty()) {
            engine_->SetFloatInput(progressInput, static_cast<float>(progress));
        }
        engine_->Processing(dst, inputs, time, progress, storage, cache);
    }

private:
    std::unique_ptr<ISF::ISFBaseEffect> engine_;
};

class EffectISF final : public ISFAlgorithm<OneInputEffectAlgorithm, Proc::SettingsEffectISF> {
public:
    KELPIN_ALGORITHM_NAME("EffectISF")
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectMultiInputISF final : public ISFAlgorithm<VarInputEffectAlgorithm, Proc::SettingsEffectMultiInputISF> {
public:
    KELPIN_ALGORITHM_NAME("EffectMultiInputISF")
    void Processing(FramePtr& dst, std::vector<DataVideoPtr>& inputs, double time, double progress,
                    const ShaderStorage& storage, OglCache* cache) override;
};

class TransitionISF final : public ISFAlgorithm<TransitionAlgorithm, Proc::SettingsTransitionISF> {
public:
    KELPIN_ALGORITHM_NAME("TransitionISF")
    KELPIN_TWO_INPUT_PROCESSING;
};

class EffectTemplateQon final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectTemplateQon> {
public:
    KELPIN_ALGORITHM_NAME("EffectTemplateQon")
    EffectTemplateQon();
    void SetSettings(const Proc::Settings& settings) override;
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;

private:
    std::shared_ptr<const ShaderSources> sources_;
};

class TransitionTemplateQon final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionTemplateQon> {
public:
    KELPIN_ALGORITHM_NAME("TransitionTemplateQon")
    TransitionTemplateQon();
    void SetSettings(const Proc::Settings& settings) override;
    OglCache* CreateCache() override;
    KELPIN_TWO_INPUT_PROCESSING;

private:
    std::shared_ptr<const ShaderSources> sources_;
    // The program reads its two pictures only at its own pixel.
    bool wholeTexels_ = false;
};

}  // namespace Kelpin::Ogl
