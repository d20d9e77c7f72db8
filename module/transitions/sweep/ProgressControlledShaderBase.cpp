/*
 * Builds the text of a progress-controlled fragment program as body plus main and registers it
 * with the shader storage. A derived object sets its name first, then registers, and only then can
 * GetShaderProgram hand out the program.
 */
#include "framework/Errors.h"
#include "transitions/sweep/ProgressShaders.h"

namespace Kelpin::Ogl {

// For a positive blurBoostPower, BlurScale is 1 from progress 0.4 to 0.6; at 0.2 with a power of 2
// it is 0.5 squared, 0.25.
const char* const kSweepCommon = R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform float progress;
uniform float blurBoostPower;

const float FULL_BLUR_FROM_END = 0.4;

float BlurScale(float p) {
    float fromEnd = p < 0.5 ? p : abs(1.0 - p);
    return clamp(pow(fromEnd / FULL_BLUR_FROM_END, blurBoostPower), 0.0, 1.0);
}

// A trail of `samples` taps weighted samples, samples - 1, ..., 1 has this weight in all.
float TrailWeight(int samples) {
    return float(samples * (samples + 1)) / 2.0;
}
)glsl";

// The lambda keeps a raw `this`, so the object has to stay at its address for as long as the
// keeper may ask for text.
void ProgressControlledShaderBase::RegisterInShaderStorage() {
    auto keeper = std::make_unique<ShaderSourceKeeper>(
        name_, VShader::Id::FullFrame, [this] { return GetBodySource() + GetMainSource(); },
        "ProgressControlledShaderBase");
    keeper_.swap(keeper);
}

std::string ProgressControlledShaderBase::GetMainSource() const {
    return R"glsl(
void main() {
    direction = _direction;
    gl_FragColor = FramePixelForProgress(TexCoord0, progress);
}
)glsl";
}

ShaderProgram& ProgressControlledShaderBase::GetShaderProgram(const ShaderStorage& storage) const {
    if (!keeper_) {
        THROW_EFFECT_EXCEPTION("Shader not initialized and registered in shader storage.");
    }
    return storage.MakeShader(*keeper_);
}

}  // namespace Kelpin::Ogl
