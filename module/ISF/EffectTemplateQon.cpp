/*
 * Draws one input through a shader whose text arrives with the settings. SetSettings swaps the
 * settings and the sources under the settings lock, and Processing works from its own copies of
 * both, so a frame draws with one consistent pair.
 */
#include "ISF/ISFEffects.h"
#include "ISF/TemplateShader.h"
#include "framework/Errors.h"

namespace Kelpin::Ogl {

EffectTemplateQon::EffectTemplateQon() {
    if (!MutableSettings().IsEmpty()) {
        sources_ = MakeTemplateSources("EffectTemplateQon_", MutableSettings().shader, "EffectTemplateQon");
    }
}

void EffectTemplateQon::SetSettings(const Proc::Settings& settings) {
    const auto& same = dynamic_cast<const Proc::SettingsEffectTemplateQon&>(settings);
    // Checked before the lock and the assignment, so text that is too long throws and leaves the
    // previous settings and sources in use.
    ISF::CheckShaderLength(same.shader, "shader");
    const std::lock_guard lock(SettingsMutex());
    MutableSettings() = same;
    // Without a shader there is nothing to build, and a frame says so.
    sources_ = same.IsEmpty() ? nullptr : MakeTemplateSources("EffectTemplateQon_", same.shader, "EffectTemplateQon");
}

OglCache* EffectTemplateQon::CreateCache() {
    return new TemplateAuxCache();
}

void EffectTemplateQon::Processing(FramePtr& dst, DataVideoPtr& src, double time, double progress,
                                   const ShaderStorage& storage, OglCache* cache) {
    std::shared_ptr<const ShaderSources> sources;
    Proc::SettingsEffectTemplateQon settings;
    // Within a frame the sources are those taken by KeepForFrame, so a SetSettings call meanwhile
    // does not change the program being drawn.
    if (InFrame()) {
        sources = frameSources_;
        settings = CopySettings();
    } else {
        const std::lock_guard lock(SettingsMutex());
        sources = sources_;
        settings = MutableSettings();
    }
    if (!sources) {
        THROW_KELPIN_EXCEPTION("Shader is not provided by effect init");
    }
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    storage.FBO().Attach(dst->GetFirstTexture());
    ShaderProgram& program = storage.MakeShader(*sources);
    program.Use();
    program.Uniform("tex", 0);
    // Unit 0 is taken by the input picture, so the auxiliary image gets the next one.
    constexpr int kAuxUnit = 1;
    ApplyTemplateContract(program, rgba->GetFirstTexture(), time, progress, settings.intensity, settings.GetAuxImage(),
                          kAuxUnit, cache);
    rgba->GetFirstTexture().Use(0);
    storage.Quad().Activate();
    storage.Quad().Draw(program);
}

}  // namespace Kelpin::Ogl
