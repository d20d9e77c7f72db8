/*
 * Moves an image from one colour temperature to another by multiplying each channel with a ratio.
 * SetSettings stores new settings and has Derive work out the three ratios from a black-body fit,
 * so that a frame only reads the results. The settings mutex guards the settings and the derived
 * values together. Processing draws only if ProcessedInColorSpace has not handled the frame in
 * linear light.
 */
#include <algorithm>
#include <array>

#include "effects/color/GimpEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSourceKeeper program{"EffectGIMPColorTemperature", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform vec3 coeffs;
uniform float intensity;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    gl_FragColor = kelpin_mixRGBA_(color, vec4(color.rgb * coeffs, color.a), intensity);
}
)glsl",
                                 "EffectGIMPColorTemperature"};

constexpr Conf::ColorSpace kLinearBT709{1, 8, 1};

using Polynomial = std::array<float, 6>;

/// Numerator and denominator of each channel, highest power first.
constexpr std::array<std::array<Polynomial, 2>, 3> kBlackBody{{
    {{{0.6938992F, 2771.9387F, 20999316.0F, -4.8889436e9F, -11899786.0F, -47418.426F},
      {1.0F, 3543.4395F, -561593.56F, 2.7369466e8F, 1.6295814e8F, 439750.72F}}},
    {{{0.9541743F, 2204.1042F, -3014233.2F, -3511.1987F, -5.703097F, 0.6181093F},
      {1.0F, 1372.861F, 1309918.5F, -2175.7405F, -2.3892455F, 0.8107901F}}},
    {{{-7.1151624e10F, 3.3728185e16F, -7.939618e19F, 2.9699116e22F, -9.75204e22F, -2.9250107e20F},
      {1.0F, 1.3888667e16F, 2.3899765e19F, 1.4583607e23F, 1.9766017e22F, 2.939507e18F}}},
}};

// The limits also keep the polynomials within float's range: the numerator for blue already
// reaches about 5e32 at 12000.
constexpr float kLowestKelvin = 1000;
constexpr float kHighestKelvin = 12000;
// The blue fit turns negative below about 1900 K; a floor keeps its ratio finite and positive.
constexpr float kLowestChannel = 0.01F;

// Works from the highest power down: after two steps the value is a * t + b, and after all six the
// first coefficient has been multiplied by t five times.
float Horner(const Polynomial& polynomial, float t) {
    float value = 0;
    for (const float coefficient : polynomial) {
        value = value * t + coefficient;
    }
    return value;
}

glm::vec3 BlackBody(float kelvin) {
    const float t = std::clamp(kelvin, kLowestKelvin, kHighestKelvin);
    glm::vec3 color;
    for (int channel = 0; channel < 3; ++channel) {
        const auto& [numerator, denominator] = kBlackBody[static_cast<std::size_t>(channel)];
        color[channel] = std::max(Horner(numerator, t) / Horner(denominator, t), kLowestChannel);
    }
    return color;
}

}  // namespace

EffectGIMPColorTemperature::EffectGIMPColorTemperature() {
    Derive();
}

// Settings of another type make the cast throw before anything is changed.
void EffectGIMPColorTemperature::SetSettings(const Proc::Settings& settings) {
    const auto& same = dynamic_cast<const Proc::SettingsEffectGIMPColorTemperature&>(settings);
    const std::lock_guard lock(SettingsMutex());
    MutableSettings() = same;
    Derive();
}

// Takes no lock itself: SetSettings calls it with the mutex held, and the constructor before the
// object can be shared.
void EffectGIMPColorTemperature::Derive() {
    const auto& settings = static_cast<const Proc::SettingsEffectGIMPColorTemperature&>(GetSettings());
    // Equal temperatures give ratios of 1, which leave the image as it is.
    coefficients_ = BlackBody(settings.GetOriginalTemperature()) / BlackBody(settings.GetIntendedTemperature());
    intensity_ = settings.GetIntensity();
}

void EffectGIMPColorTemperature::Processing(FramePtr& dst, DataVideoPtr& src, double time, double progress,
                                            const ShaderStorage& storage, OglCache* cache) {
    if (ProcessedInColorSpace(kLinearBT709, dst, src, time, progress, storage, cache)) {
        return;
    }
    glm::vec3 coefficients;
    float intensity = 0;
    {
        // Both values are copied under one lock, so that a frame never mixes the ratios of one
        // setting with the intensity of another.
        const std::lock_guard lock(SettingsMutex());
        coefficients = coefficients_;
        intensity = intensity_;
    }
    Pass(storage, program)
        .PerPixel("tex", src)
        .Uniform("coeffs", coefficients)
        .Uniform("intensity", intensity)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
