#pragma once
// The effects whose shaders arrive as text with their settings: the three shader-format effects,
// each a thin front of ISFBaseEffect for one kind of input, and the template effect and
// transition. SetSettings runs on an application thread, Processing on the OpenGL thread.

#include <exception>
#include <memory>
#include <string>

#include "ISF/ISFBaseEffect.h"
#include "framework/EffectAlgorithm.h"
#include "framework/Errors.h"
#include "settings/isf/ISFSettings.h"

namespace Kelpin::Ogl {

/// Reads the description on the application's thread and hands the result over under the
/// settings lock, which a frame holds only to take it: the OpenGL thread renders, and builds the
/// program, with the lock free.
template <class Base, class S>
class ISFAlgorithm : public EffectAlgorithmWithSettings<Base, S> {
public:
    ISFAlgorithm() {
        // Settings classes with a working default description render it from the start.
        if (!this->GetSettings().IsEmpty()) {
            configuration_ = ISF::ISFBaseEffect::Configure(this->MutableSettings());
        }
    }

    void SetSettings(const Proc::Settings& settings) override {
        const S& same = dynamic_cast<const S&>(settings);
        // Refused whether or not there is a description to go with it, and before it is taken.
        ISF::CheckShaderLength(same.GetPixelShader(), "fragment shader");
        ISF::CheckShaderLength(same.GetVertexShader(), "vertex shader");
        std::shared_ptr<const ISF::ISFConfiguration> configuration;
        std::exception_ptr failure;
        // Nothing to render with, as in a new effect with these settings; not an unreadable
        // description.
        if (!same.IsEmpty()) {
            try {
                configuration = ISF::ISFBaseEffect::Configure(same);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        {
            const std::lock_guard lock(this->SettingsMutex());
            this->MutableSettings() = same;
            // A description that cannot be read leaves the previous one rendering as it was.
            if (!failure) {
                configuration_ = std::move(configuration);
            }
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

    OglCache* CreateCache() override { return new ISF::ISFOGLCache(); }

protected:
    void KeepForFrame() override { frameConfiguration_ = configuration_; }
    void ReleaseFrame() override { frameConfiguration_.reset(); }

    /// Renders a frame; `progressInput`, when given, names a float input that takes the progress
    /// besides the PROGRESS built-in.
    void Render(FramePtr& dst, std::vector<FramePtr>& inputs, double time, double progress,
                const ShaderStorage& storage, OglCache* cache, const std::string& progressInput = {}) {
        std::shared_ptr<const ISF::ISFConfiguration> configuration;
        if (this->InFrame()) {
            configuration = frameConfiguration_;
        } else {
            const std::lock_guard lock(this->SettingsMutex());
            configuration = configuration_;
        }
        if (!configuration) {
            THROW_KELPIN_EXCEPTION_AS("Shader is not set", "Processing");
        }
        engine_.Processing(*configuration, dst, inputs, time, progress, storage, cache, progressInput);
    }

private:
    std::shared_ptr<const ISF::ISFConfiguration> configuration_;
    // OpenGL thread only: the configuration of the frame being drawn, and the engine's frames.
    std::shared_ptr<const ISF::ISFConfiguration> frameConfiguration_;
    ISF::ISFBaseEffect engine_;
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

protected:
    void KeepForFrame() override { frameSources_ = sources_; }
    void ReleaseFrame() override { frameSources_.reset(); }

private:
    std::shared_ptr<const ShaderSources> sources_;
    std::shared_ptr<const ShaderSources> frameSources_;
};

class TransitionTemplateQon final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionTemplateQon> {
public:
    KELPIN_ALGORITHM_NAME("TransitionTemplateQon")
    TransitionTemplateQon();
    void SetSettings(const Proc::Settings& settings) override;
    OglCache* CreateCache() override;
    KELPIN_TWO_INPUT_PROCESSING;

protected:
    void KeepForFrame() override {
        frameSources_ = sources_;
        frameWholeTexels_ = wholeTexels_;
    }
    void ReleaseFrame() override { frameSources_.reset(); }

private:
    std::shared_ptr<const ShaderSources> sources_;
    // The program reads its two pictures only at its own pixel.
    bool wholeTexels_ = false;
    std::shared_ptr<const ShaderSources> frameSources_;
    bool frameWholeTexels_ = false;
};

}  // namespace Kelpin::Ogl
