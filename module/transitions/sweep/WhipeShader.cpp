#include <algorithm>

#include "transitions/sweep/ProgressShaders.h"

namespace Kelpin::Ogl {
namespace {

// Both inputs are sampled with mirrored repeat: the first slides out mirrored, the second follows
// it in, and a shift of two frames lands on an unmirrored copy of the second.
const char* const kBody = R"glsl(
uniform float motionBoostPower;
uniform float xPixelSize;
uniform float yPixelSize;
uniform vec2 _direction;
uniform int maxBlurPixelCount;

const float FRAMES_TRAVELLED = 2.0;

vec2 direction;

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
    return sum / TrailWeight(samples);
}
)glsl";

}  // namespace

WhipeShader::WhipeShader() {
    SetShaderName("WhipeShader");
}

std::string WhipeShader::GetBodySource() const {
    return std::string(kSweepCommon) + kBody;
}

void WhipeShader::SetUniforms(const ShaderProgram& program, double progress, int width, int height,
                              const Proc::SettingsTransitionWhipe& settings) const {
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

namespace {
// Registered while the module loads, so that its program is known before the first frame.
[[maybe_unused]] const auto& loaded = RegisteredShader<WhipeShader>();
}  // namespace

}  // namespace Kelpin::Ogl
