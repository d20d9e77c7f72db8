#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "effects/looks/OverlayEffects.h"
#include "framework/OglCache.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Recolours the shape and brings it to linear light, where the glow adds up.
const ShaderSourceKeeper preprocessProgram{"NeonLampPreprocessShader", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform vec3 newColor;
uniform bool setColor;

const float kGamma = 2.2;
const float kInside = 1e-6;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    if (setColor && color.a > kInside) {
        color.rgb = newColor;
    }
    color.rgb = pow(color.rgb, vec3(kGamma));
    gl_FragColor = color;
}
)glsl",
                                           "EffectNeonLamp"};

// One direction of a separable Gaussian of `weights` (from the centre outwards), every tap written
// out with its weight a constant (printed to the float's last bit) and read on its texel centre: the
// software renderer runs a loop's body under a mask of the pixels still in it, which makes each
// round dearer than the tap it adds. The sum runs in the order of a loop over the taps.
std::string BlurText(const std::vector<float>& weights) {
    std::string taps;
    for (std::size_t i = 1; i < weights.size(); ++i) {
        taps += fmt::format(R"glsl(
    sum += texture2D(tex, TexCoord0 + direction * {0}.0).rgb * {1:.9e};
    sum += texture2D(tex, TexCoord0 - direction * {0}.0).rgb * {1:.9e};)glsl",
                            i, weights[i]);
    }
    return fmt::format(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform vec2 texelSize;
uniform bool horizontal;

void main() {{
    vec2 direction = horizontal ? vec2(texelSize.x, 0.0) : vec2(0.0, texelSize.y);
    vec3 sum = texture2D(tex, TexCoord0).rgb * {0:.9e};{1}
    gl_FragColor = vec4(sum, 1.0);
}}
)glsl",
                       weights[0], taps);
}

// The glow is strongest inside the shape; tone mapping keeps the added light below white, and the
// alpha follows the brightness so that the glow fades out around the shape.
const ShaderSourceKeeper postprocessProgram{"NeonLampPostprocessShader", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D image;
uniform sampler2D blurTex0;
uniform sampler2D blurTex1;
uniform sampler2D blurTex2;
uniform float maskAmp;
uniform float blurAmp;
uniform float alphaFactor;

const float kInside = 1e-6;
const float kExposure = 1.0;
const float kGamma = 2.2;
const vec3 kAlphaWeights = vec3(2.0, 1.0, 3.0);
const float kAlphaWeightSum = 6.0;

void main() {
    vec4 color = texture2D(image, TexCoord0);
    vec3 glow = texture2D(blurTex0, TexCoord0).rgb + texture2D(blurTex1, TexCoord0).rgb +
                texture2D(blurTex2, TexCoord0).rgb;
    if (color.a > kInside) {
        glow *= maskAmp;
    }
    glow *= blurAmp;
    color.rgb += glow;
    color.rgb = 1.0 - exp(-color.rgb * kExposure);
    color.rgb = pow(color.rgb, vec3(1.0 / kGamma));
    color.a = dot(color.rgb, kAlphaWeights) / kAlphaWeightSum;
    color.a = pow(color.a, alphaFactor);
    gl_FragColor = color;
}
)glsl",
                                            "EffectNeonLamp"};

/// n weights of a Gaussian of mean 0, from the centre outwards, not renormalised.
std::vector<float> BuildGaussianKernel(int count, double sigma) {
    std::vector<float> weights;
    weights.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        weights.push_back(static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)) / (sigma * std::sqrt(2 * M_PI))));
    }
    return weights;
}

struct BlurChain {
    std::vector<float> weights;
    double passesPerIntensity;
    const char* name;
};

const std::array<BlurChain, 3> kChains{{
    {BuildGaussianKernel(5, 1.0), 5.0, "NeonLampBlurShader_narrow"},
    {BuildGaussianKernel(10, 2.5), 10.0, "NeonLampBlurShader_medium"},
    {BuildGaussianKernel(32, 10.0), 25.0, "NeonLampBlurShader_wide"},
}};

ShaderSourceKeeper BlurKeeper(const BlurChain& chain) {
    return {chain.name, VShader::Id::FullFrame, [&chain] { return BlurText(chain.weights); }, "EffectNeonLamp"};
}

const std::array<ShaderSourceKeeper, 3> kBlurPrograms{BlurKeeper(kChains[0]), BlurKeeper(kChains[1]),
                                                      BlurKeeper(kChains[2])};

/// The float buffers of the glow, made again when the frame size changes.
class NeonLampOGLCache final : public OglCache {
public:
    struct Pair {
        TexturePtr first;
        TexturePtr second;
    };

    void InitTextures(int width, int height) {
        if (working && working->Width() == width && working->Height() == height) {
            return;
        }
        working = Texture::Create(width, height, GL_RGBA32F);
        for (Pair& pair : pairs) {
            pair.first = Texture::Create(width, height, GL_RGBA32F);
            pair.second = Texture::Create(width, height, GL_RGBA32F);
        }
    }

    TexturePtr working;
    std::array<Pair, 3> pairs;
};

/// Blurs `source` by `passes` horizontal and vertical rounds and returns the texture that holds
/// the result: the source itself for no rounds.
TexturePtr RunBlurChain(const TexturePtr& source, const NeonLampOGLCache::Pair& pair, const ShaderSourceKeeper& program,
                        uint64_t passes, const ShaderStorage& storage) {
    const glm::vec2 texelSize{1.0 / source->Width(), 1.0 / source->Height()};
    TexturePtr result = source;
    for (uint64_t round = 0; round < passes; ++round) {
        Pass(storage, program)
            .PerPixel("tex", result)
            .Uniform("texelSize", texelSize)
            .Uniform("horizontal", true)
            .DrawInto(*pair.second);
        Pass(storage, program)
            .PerPixel("tex", pair.second)
            .Uniform("texelSize", texelSize)
            .Uniform("horizontal", false)
            .DrawInto(*pair.first);
        result = pair.first;
    }
    return result;
}

}  // namespace

OglCache* EffectNeonLamp::CreateCache() {
    return new NeonLampOGLCache();
}

void EffectNeonLamp::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    // The chains are meant for 0 to 1; beyond, they would only grow slower without looking better.
    const double intensity = settings.GetIntensity() > 0 ? std::min(settings.GetIntensity(), 1.0) : 0.0;
    const Proc::Color color = settings.GetColor();
    const bool ownColors = color.r == 0 && color.g == 0 && color.b == 0 && color.a == 255;

    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    auto& neonCache = GetCache<NeonLampOGLCache>(cache);
    neonCache.InitTextures(rgba->GetFrameInfo().width, rgba->GetFrameInfo().height);
    const Proc::ColorF newColor = color.ToColorF();
    Pass(storage, preprocessProgram)
        .PerPixel("tex", rgba)
        .Uniform("newColor", glm::vec3(newColor.r, newColor.g, newColor.b))
        .Uniform("setColor", !ownColors)
        .DrawInto(*neonCache.working);

    std::array<TexturePtr, 3> blurred;
    for (std::size_t chain = 0; chain < kChains.size(); ++chain) {
        const auto passes = static_cast<uint64_t>(intensity * kChains[chain].passesPerIntensity);
        blurred[chain] = RunBlurChain(neonCache.working, neonCache.pairs[chain], kBlurPrograms[chain], passes, storage);
    }

    Pass(storage, postprocessProgram)
        .PerPixel("image", rgba)
        .PerPixel("blurTex0", blurred[0])
        .PerPixel("blurTex1", blurred[1])
        .PerPixel("blurTex2", blurred[2])
        .Uniform("maskAmp", std::max(1.0, 2 * intensity))
        .Uniform("blurAmp", std::max(1.0, 10 * intensity))
        .Uniform("alphaFactor", 1 - 0.5 * intensity)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
