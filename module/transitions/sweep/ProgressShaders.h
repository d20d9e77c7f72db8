#pragma once
// Fragment programs whose picture, for given inputs, depends on the progress alone: a body that
// defines FramePixelForProgress(coordinate, progress) and a main that calls it. The slice programs
// keep a body and generate their own main. Built and registered while the module loads; used on the
// OpenGL thread only.

#include <memory>
#include <string>

#include "ogl/ShaderStorage.h"
#include "settings/transitions/SweepTransitionSettings.h"

namespace Kelpin::Ogl {

class ProgressControlledShaderBase {
public:
    virtual ~ProgressControlledShaderBase() = default;
    ProgressControlledShaderBase(const ProgressControlledShaderBase&) = delete;
    ProgressControlledShaderBase& operator=(const ProgressControlledShaderBase&) = delete;

    /// Registers the program under its name; its text is asked of GetBodySource and GetMainSource
    /// whenever the storage builds it.
    virtual void RegisterInShaderStorage();
    virtual std::string GetMainSource() const;
    virtual std::string GetBodySource() const = 0;

    /// The program in the current context; throws when it was never registered.
    ShaderProgram& GetShaderProgram(const ShaderStorage& storage) const;
    const std::string& Name() const { return name_; }

protected:
    ProgressControlledShaderBase() = default;
    void SetShaderName(std::string name) { name_ = std::move(name); }

private:
    std::string name_;
    std::unique_ptr<ShaderSourceKeeper> keeper_;
};

/// A half turn of the outgoing picture away and of the incoming one in, with an angular blur.
class ModifiedMotionSpinShader : public ProgressControlledShaderBase {
public:
    ModifiedMotionSpinShader();
    std::string GetBodySource() const override;
    /// `width` and `height` are the destination's, in pixels.
    void SetUniforms(const ShaderProgram& program, double progress, int width, int height,
                     const Proc::SettingsTransitionModifiedMotionSpin& settings) const;
};

/// A slide of both pictures by two frames, with a blur along the motion.
class WhipeShader : public ProgressControlledShaderBase {
public:
    WhipeShader();
    std::string GetBodySource() const override;
    void SetUniforms(const ShaderProgram& program, double progress, int width, int height,
                     const Proc::SettingsTransitionWhipe& settings) const;
};

/// What the whipe and the spin bodies start with: `tex0` (outgoing) and `tex1` (incoming),
/// `progress`, and the blur that is strongest mid-way (BlurScale, TrailWeight).
extern const char* const kSweepCommon;

/// The one registered object of a whipe or spin shader class, shared by its transitions.
template <class Shader>
const Shader& RegisteredShader() {
    static const Shader& shader = []() -> Shader& {
        static Shader object;
        object.RegisterInShaderStorage();
        return object;
    }();
    return shader;
}

}  // namespace Kelpin::Ogl
