/*
 * Selects a slice program from the shared table when settings arrive and plays it frame by frame.
 * Settings and program change together under the settings mutex, and each frame copies both under
 * the same mutex before drawing. The drawing itself then runs without the lock.
 */
#include "framework/Errors.h"
#include "transitions/sweep/SliceShader.h"
#include "transitions/sweep/SweepTransitions.h"

namespace Kelpin::Ogl {
namespace {

/// The table's program for these settings, or null.
std::shared_ptr<ProgressControlledShaderBase> Find(const Proc::SettingsTransitionSlice& settings) {
    const SliceKey key{settings.GetBaseTransitionType(), static_cast<int32_t>(settings.GetSlicesDirectionRule()),
                       static_cast<int32_t>(settings.GetSlicesType())};
    const auto& table = SliceShaderTable();
    const auto found = table.find(key);
    return found == table.end() ? nullptr : found->second;
}

}  // namespace

TransitionSlice::TransitionSlice() : shader_(Find(CopySettings())) {}

void TransitionSlice::SetSettings(const Proc::Settings& settings) {
    // Settings of another type make this cast throw std::bad_cast, before anything has changed.
    const auto& same = dynamic_cast<const Proc::SettingsTransitionSlice&>(settings);
    auto shader = Find(same);
    // Refused before anything is assigned: the settings in force keep the shader they render with.
    if (!shader) {
        THROW_EFFECT_EXCEPTION("Can't find shader");
    }
    // The lookup is already done, so the lock covers just the two assignments.
    const std::lock_guard lock(SettingsMutex());
    MutableSettings() = same;
    shader_ = std::move(shader);
}

OglCache* TransitionSlice::CreateCache() {
    return new SliceShaderOglCache();
}

void TransitionSlice::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                 double progress, const ShaderStorage& storage, OglCache* cache) {
    Proc::SettingsTransitionSlice settings;
    std::shared_ptr<ProgressControlledShaderBase> shader;
    {
        // Copying the shared pointer keeps this frame's program object alive even if SetSettings
        // replaces it meanwhile.
        const std::lock_guard lock(SettingsMutex());
        settings = MutableSettings();
        shader = shader_;
    }
    auto& sliceCache = GetCache<SliceShaderOglCache>(cache);
    // Has to come before SetUniforms, which binds the matrix for grid types and throws if there is
    // none.
    UpdateNumberingMatrix(sliceCache, settings);
    ShaderProgram& program = shader->GetShaderProgram(storage);
    const Conf::FrameInfo& info = dst->GetFrameInfo();
    // The program's own kind decides, so that settings and program can never disagree.
    if (const auto* whipe = dynamic_cast<const SliceShader<WhipeShader>*>(shader.get())) {
        whipe->SetUniforms(program, progress, info.width, info.height, settings, sliceCache);
    } else {
        // The table holds only these two shader classes, so whatever is not a whipe is a spin.
        dynamic_cast<const SliceShader<ModifiedMotionSpinShader>&>(*shader).SetUniforms(
            program, progress, info.width, info.height, settings, sliceCache);
    }
    DrawSweep(dst, first, second, storage, program);
}

}  // namespace Kelpin::Ogl
