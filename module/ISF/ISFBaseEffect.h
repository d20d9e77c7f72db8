#pragma once
// ISFBaseEffect: runs a shader-format description: its passes, their persistent targets and the
// built-in uniforms. Configure runs on an application thread and Processing on the OpenGL thread;
// the owning algorithm serialises them under its settings lock.

#include <any>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ISF/ISFOGLCache.h"
#include "ISF/ISFParser.h"
#include "ogl/DataVideoOGL.h"
#include "settings/isf/ISFSettings.h"

namespace Kelpin::Ogl::ISF {

class ISFBaseEffect {
public:
    ISFBaseEffect() = default;
    ~ISFBaseEffect();
    ISFBaseEffect(const ISFBaseEffect&) = delete;
    ISFBaseEffect& operator=(const ISFBaseEffect&) = delete;

    /// Reads the description and prepares the program. Throws "Error parsing JSON: ..." when it
    /// cannot be read, keeping the previous configuration.
    void Configure(const Proc::BaseSettingsISF& settings);

    /// Renders into dst from the RGBA inputs, in the order of the image inputs.
    void Processing(FramePtr& dst, std::vector<FramePtr>& inputs, double time, double progress,
                    const ShaderStorage& storage, OglCache* cache);

    /// Gives a float input of the description this value from the next frame on; a name the
    /// description does not declare as a float is left alone.
    void SetFloatInput(const std::string& name, float value) { Set(name, value); }

    /// The name of the program of the current configuration; empty before one.
    std::string ProgramName() const { return sources_ ? sources_->name : std::string(); }

private:
    void RenderPass(const ShaderStorage& storage, const ISFOGLCache& cache);
    void SetBuiltinUniforms(const FramePtr& dst, double time, double progress);
    void FillErrorColor(const FramePtr& dst, const ShaderStorage& storage) const;
    static glm::vec4 GetDateValue();
    void Set(const std::string& name, std::any value);

    std::unique_ptr<ShaderSources> sources_;
    std::unique_ptr<ISFParser> parser_;
    ElementMap uniforms_;
    ISFParser::PassList passes_;
    ISFParser::ImageList images_;
    Proc::ColorF errorColor_{0, 0, 0, 1};
    /// Nothing rendered since the configuration: targets start cleared and no time has passed.
    bool firstFrame_ = true;
    double lastTime_ = 0;
    int frameIndex_ = 0;
    /// Tells the cache that its targets belong to another configuration.
    uint64_t configuration_ = 0;
    std::vector<FramePtr> imageFrames_;
    FramePtr workFrame_;
};

}  // namespace Kelpin::Ogl::ISF
