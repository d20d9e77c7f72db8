/*
 * Draws a transition between two frames with a shader supplied as text in the settings.
 * SetSettings turns the text into sources and a sampling flag, and Processing takes both, from the
 * frame's own members when InFrame() holds and otherwise under the settings lock. It then gives
 * the two pictures units 0 and 1, leaves unit 2 to the auxiliary one and draws a quad.
 */
#include <glog/logging.h>

#include "ISF/ISFEffects.h"
#include "ISF/TemplateShader.h"
#include "framework/Errors.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {

TransitionTemplateQon::TransitionTemplateQon() {
    if (!MutableSettings().IsEmpty()) {
        sources_ = MakeTemplateSources("TransitionTemplateQon_", MutableSettings().shader, "TransitionTemplateQon");
        wholeTexels_ = ReadsOnlyWholeTexels(MutableSettings().shader);
    }
}

void TransitionTemplateQon::SetSettings(const Proc::Settings& settings) {
    // Another settings class throws std::bad_cast here, before anything has changed.
    const auto& same = dynamic_cast<const Proc::SettingsTransitionTemplateQon&>(settings);
    ISF::CheckShaderLength(same.shader, "shader");
    const std::lock_guard lock(SettingsMutex());
    MutableSettings() = same;
    // Without a shader there is nothing to build, and a frame says so.
    sources_ =
        same.IsEmpty() ? nullptr : MakeTemplateSources("TransitionTemplateQon_", same.shader, "TransitionTemplateQon");
    // Set under the same lock as the sources, so a locked reader never pairs a new shader with the
    // old flag.
    wholeTexels_ = !same.IsEmpty() && ReadsOnlyWholeTexels(same.shader);
}

OglCache* TransitionTemplateQon::CreateCache() {
    return new TemplateAuxCache();
}

void TransitionTemplateQon::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double time,
                                       double progress, const ShaderStorage& storage, OglCache* cache) {
    std::shared_ptr<const ShaderSources> sources;
    Proc::SettingsTransitionTemplateQon settings;
    bool wholeTexels = false;
    if (InFrame()) {
        sources = frameSources_;
        wholeTexels = frameWholeTexels_;
        settings = CopySettings();
    } else {
        const std::lock_guard lock(SettingsMutex());
        sources = sources_;
        wholeTexels = wholeTexels_;
        settings = MutableSettings();
    }
    // Null means that the settings carried no shader text.
    if (!sources) {
        THROW_KELPIN_EXCEPTION("Shader is not provided by effect init");
    }
    if (!(first->GetFrameInfo() == second->GetFrameInfo())) {
        LOG(WARNING) << "Input frames have different resolution";
    }
    const FramePtr a = first->FrameData()->ConvertToRGBA(storage);
    const FramePtr b = second->FrameData()->ConvertToRGBA(storage);
    storage.FBO().Attach(dst->GetFirstTexture());
    if (wholeTexels) {
        SampleWholeTexels(a->GetFirstTexture(), dst->GetFirstTexture());
        SampleWholeTexels(b->GetFirstTexture(), dst->GetFirstTexture());
    }
    ShaderProgram& program = storage.MakeShader(*sources);
    program.Use();
    program.Uniform("tex0", 0);
    program.Uniform("tex1", 1);
    constexpr int kAuxUnit = 2;
    // texSize is taken from the first picture, even when the two differ in size.
    ApplyTemplateContract(program, a->GetFirstTexture(), time, progress, settings.intensity, settings.GetAuxImage(),
                          kAuxUnit, cache);
    // Bound after the contract, since uploading a new auxiliary picture can bind a texture on the
    // active unit.
    a->GetFirstTexture().Use(0);
    b->GetFirstTexture().Use(1);
    storage.Quad().Activate();
    storage.Quad().Draw(program);
}

}  // namespace Kelpin::Ogl
