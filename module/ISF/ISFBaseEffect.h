#pragma once
// ISFBaseEffect: runs a shader-format description: its passes, their persistent targets and the
// built-in uniforms. A description is read into an ISFConfiguration on an application thread;
// the engine renders from one on the OpenGL thread, and keeps there what changes from frame to
// frame.

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ISF/ISFOGLCache.h"
#include "ISF/ISFParser.h"
#include "ogl/DataVideoOGL.h"
#include "settings/isf/ISFSettings.h"

namespace Kelpin::Ogl::ISF {

/// What one description configures: the program, the starting values of its uniforms, its passes
/// and images. Never changed once made, so any thread may hold one.
struct ISFConfiguration {
    ShaderSources sources;
    ElementMap uniforms;
    ISFParser::PassList passes;
    ISFParser::ImageList images;
    Proc::ColorF errorColor{0, 0, 0, 1};
    /// Tells one configuration from another, for the frames and targets made for it.
    uint64_t serial = 0;
};

class ISFBaseEffect {
public:
    /// The longest shader text taken, in bytes; the driver's own time and memory are not bounded
    /// by the module, only the text it is handed.
    static constexpr std::size_t kMaxShaderLength = 100000;

    ISFBaseEffect() = default;
    ~ISFBaseEffect();
    ISFBaseEffect(const ISFBaseEffect&) = delete;
    ISFBaseEffect& operator=(const ISFBaseEffect&) = delete;

    /// Reads the description and prepares the program. Throws "Error parsing JSON: ..." when it
    /// cannot be read, and when a shader text is longer than kMaxShaderLength. Any thread.
    static std::shared_ptr<const ISFConfiguration> Configure(const Proc::BaseSettingsISF& settings);

    /// Renders into dst from the RGBA inputs, in the order of the image inputs. A configuration
    /// other than the last one rendered starts from its first frame. `progressInput`, when given,
    /// names a float input that takes the progress besides the PROGRESS built-in. OpenGL thread.
    void Processing(const ISFConfiguration& configuration, FramePtr& dst, std::vector<FramePtr>& inputs, double time,
                    double progress, const ShaderStorage& storage, OglCache* cache,
                    const std::string& progressInput = {});

private:
    void RenderPass(const ISFConfiguration& configuration, const ShaderStorage& storage, const ISFOGLCache& cache);
    void SetBuiltinUniforms(const FramePtr& dst, double time, double progress);
    static glm::vec4 GetDateValue();
    void Set(const std::string& name, std::any value);

    /// The configuration the frames below were made for; 0 before the first.
    uint64_t rendered_ = 0;
    ElementMap uniforms_;
    /// Nothing rendered since the configuration: targets start cleared and no time has passed.
    bool firstFrame_ = true;
    double lastTime_ = 0;
    int frameIndex_ = 0;
    std::vector<FramePtr> imageFrames_;
    FramePtr workFrame_;
};

/// The text of a shader given to the module, refused with a message naming `what` when it is
/// longer than ISFBaseEffect::kMaxShaderLength.
void CheckShaderLength(const std::string& text, const char* what);

}  // namespace Kelpin::Ogl::ISF
