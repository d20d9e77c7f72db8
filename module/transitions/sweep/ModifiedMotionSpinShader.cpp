#include <algorithm>
#include <cmath>

#include "transitions/sweep/ProgressShaders.h"

namespace Kelpin::Ogl {
namespace {

// The second picture enters turned by a half turn, so that the half turn it makes brings it
// upright. Rotation works in units of the frame height so that non-square frames keep their shape.
const char* const kBody = R"glsl(
uniform float xAspectRatio;
uniform float angularPixelSize;
uniform float _direction;
uniform float additionalSourceFrameRotateAngle;
uniform float maxPixelsForBlur;
uniform float boostPower;

const float fullSceneRotationAngle = 180.0;
const float PI = 3.14159265358979323846;

float direction;

float MotionScale(float x) {
    float k = 0.5 / pow(0.5, boostPower);
    if (x < 0.5) {
        return k * pow(abs(x), boostPower);
    }
    return 1.0 - k * pow(abs(1.0 - x), boostPower);
}

float RotationMultiplier(float p) {
    float extra = p < 0.5 ? additionalSourceFrameRotateAngle : 0.0;
    return 1.0 + extra / fullSceneRotationAngle;
}

vec2 Rotate(vec2 coord, float degrees) {
    float radians = degrees * PI / 180.0;
    mat2 rotation = mat2(cos(radians), -sin(radians), sin(radians), cos(radians));
    vec2 centre = vec2(0.5 / xAspectRatio, 0.5);
    vec2 square = vec2(coord.x / xAspectRatio, coord.y);
    vec2 turned = rotation * (square - centre) + centre;
    return vec2(turned.x * xAspectRatio, turned.y);
}

vec4 PixelFor(vec2 coord, float p) {
    if (p < 0.5) {
        return texture2D(tex0, coord);
    }
    return texture2D(tex1, coord);
}

vec4 FramePixelForProgress(vec2 coord, float p) {
    if (p > 0.5) {
        coord = vec2(1.0) - coord;
    }
    float angle = fullSceneRotationAngle * MotionScale(p * RotationMultiplier(p)) * direction;
    int samples = int(maxPixelsForBlur * BlurScale(p)) + 1;
    if (samples == 1) {
        return PixelFor(Rotate(coord, angle), p);
    }
    vec4 sum = vec4(0.0);
    for (int i = 0; i < samples; ++i) {
        float weight = float(samples - i);
        sum += PixelFor(Rotate(coord, angle - float(i + 1) * angularPixelSize), p) * weight;
    }
    return sum / TrailWeight(samples);
}
)glsl";

constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace

ModifiedMotionSpinShader::ModifiedMotionSpinShader() {
    SetShaderName("ModifiedMotionSpinShader");
}

std::string ModifiedMotionSpinShader::GetBodySource() const {
    return std::string(kSweepCommon) + kBody;
}

void ModifiedMotionSpinShader::SetUniforms(const ShaderProgram& program, double progress, int width, int height,
                                           const Proc::SettingsTransitionModifiedMotionSpin& settings) const {
    const int longer = std::max(width, height);
    program.Uniform("progress", progress);
    program.Uniform("xAspectRatio", static_cast<double>(height) / width);
    program.Uniform("angularPixelSize", std::atan(1.0 / (longer * 0.5)) * kDegreesPerRadian);
    const bool reversed = settings.GetDirection() != Proc::SettingsTransitionModifiedMotionSpin::Direction::Clockwise;
    program.Uniform("_direction", reversed ? -1.0F : 1.0F);
    program.Uniform("additionalSourceFrameRotateAngle", settings.GetAdditionalSourceFrameRotateAngle());
    // Beyond the range the loop would only cost time.
    const double blurScale = std::clamp(settings.GetMaxBlurScale(), 0.0, 1.0);
    // Half the longer side in whole pixels.
    const int halfLonger = longer / 2;
    program.Uniform("maxPixelsForBlur", static_cast<float>(static_cast<int>(blurScale * halfLonger)));
    program.Uniform("boostPower", settings.GetMotionBoostPower());
    program.Uniform("blurBoostPower", settings.GetBlurBoostPower());
}

namespace {
// Registered while the module loads, so that its program is known before the first frame.
[[maybe_unused]] const auto& loaded = RegisteredShader<ModifiedMotionSpinShader>();
}  // namespace

}  // namespace Kelpin::Ogl
