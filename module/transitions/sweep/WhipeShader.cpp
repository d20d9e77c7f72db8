#include <algorithm>

#include "transitions/sweep/ProgressShaders.h"

namespace Kelpin::Ogl {
namespace {

// Both inputs are sampled with mirrored repeat: the first slides out mirrored, the second follows
// it in, and a shift of two frames lands on an unmirrored copy of the second.
const char* const kBody = R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform float progress;
uniform float motionBoostPower;
uniform float blurBoostPower;
uniform float xPixelSize;
uniform float yPixelSize;
uniform vec2 _direction;
uniform int maxBlurPixelCount;

const float FULL_BLUR_FROM_END = 0.4;
const float FRAMES_TRAVELLED = 2.0;

vec2 direction;

float BlurScale(float p) {
    float fromEnd = p < 0.5 ? p : abs(1.0 - p);
    return clamp(pow(fromEnd / FULL_BLUR_FROM_END, blurBoostPower), 0.0, 1.0);
}

float MotionScale(float p) {
    float eased = p < 0.5 ? pow(2.0 * p, motionBoostPower) : 2.0 - pow(2.0 * abs(1.0 - p), motionBoostPower);
    return eased / 2.0;
}

vec4 PixelAt(vec2 coord) {
    vec2 fromCentre = abs(coord - 0.5);
    bool outgoing;
    if (direction.x == 0.0 || direction.y == 0.0) {
        outgoing = max(fromCentre.x, fromCentre.y) < 1.0;
    } else {
        outgoing = fromCentre.x - (1.5 - fromCentre.y) < 1.0;
    }
    if (outgoing) {
        return texture2D(tex0, coord);
    }
    return texture2D(tex1, coord);
}

vec4 FramePixelForProgress(vec2 coord, float p) {
    vec2 moved = coord + MotionScale(p) * FRAMES_TRAVELLED * direction;
    int samples = int(float(maxBlurPixelCount) * BlurScale(p)) + 1;
    if (samples <= 1) {
        return PixelAt(moved);
    }
    vec2 pixelStep = vec2(xPixelSize * direction.x, yPixelSize * direction.y);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < samples; ++i) {
        sum += PixelAt(moved - float(i) * pixelStep) * float(samples - i);
    }
    return sum / (float(samples * (samples + 1)) / 2.0);
}
)glsl";

}  // namespace

WhipeShader::WhipeShader() {
    SetShaderName("WhipeShader");
}

std::string WhipeShader::GetBodySource() const {
    return kBody;
}

void WhipeShader::SetUniforms(const ShaderProgram& program, double progress, int width, int height,
                              const Proc::SettingsTransitionWhipe& settings) const {
    program.Uniform("tex0", 0);
    program.Uniform("tex1", 1);
    program.Uniform("xPixelSize", 1.0F / static_cast<float>(width));
    program.Uniform("yPixelSize", 1.0F / static_cast<float>(height));
    program.Uniform("_direction", glm::vec2(static_cast<float>(settings.GetHDirection()),
                                            static_cast<float>(settings.GetVDirection())));
    // Beyond the range the loop would only cost time.
    const double blurScale = std::clamp(settings.GetMaxBlurScale(), 0.0, 1.0);
    program.Uniform("maxBlurPixelCount", static_cast<int>(blurScale * std::min(width, height)));
    program.Uniform("blurBoostPower", settings.GetBlurBoostPower());
    program.Uniform("motionBoostPower", settings.GetMotionBoostPower());
    program.Uniform("progress", progress);
}

const WhipeShader& TheWhipeShader() {
    static const WhipeShader& shader = []() -> WhipeShader& {
        static WhipeShader object;
        object.RegisterInShaderStorage();
        return object;
    }();
    return shader;
}

namespace {
// Registered while the module loads, so that its program is known before the first frame.
[[maybe_unused]] const WhipeShader& loaded = TheWhipeShader();
}  // namespace

}  // namespace Kelpin::Ogl
