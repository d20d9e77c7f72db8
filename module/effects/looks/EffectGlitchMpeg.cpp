#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "effects/looks/LookEffects.h"
#include "foundation/Paths.h"
#include "foundation/RegularFile.h"
#include "framework/Errors.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Works in window pixels, so that the blocks and lines stay 16 and 3 pixels whatever the frame size.
const ShaderSourceKeeper program{"GlitchMpeg", VShader::Id::FullFrame, R"glsl(
precision highp float;
uniform sampler2D tex;
uniform sampler2D noise_tex;
// 1 / the frame's size in pixels.
uniform vec2 pixelSize;
// What depends on the time alone: the noise's offset for this frame, floor(time (1234, 3543)) / 64,
// and the thresholds of the blocks and lines, fract(time 1236.0453)^2 0.2 intensity and
// fract(time 2236.0453)^3 0.7 intensity.
uniform vec2 noiseOffset;
uniform float blockThresh;
uniform float lineThresh;
uniform int glitchAllBlocks;
uniform int grayAllBlocks;
uniform int interleaveAllLines;

const float kBlockSize = 16.0;
const float kNoiseSize = 64.0;

void main() {
    vec2 pixel = gl_FragCoord.xy;
    vec2 uv = pixel * pixelSize;
    vec2 block = floor(pixel / kBlockSize);
    vec2 noiseCoord = block / kNoiseSize + noiseOffset;
    vec4 blockNoise = texture2D(noise_tex, noiseCoord);
    vec4 lineNoise = texture2D(noise_tex, vec2(noiseCoord.y, 0.0));

    vec2 uvR = uv;
    vec2 uvG = uv;
    vec2 uvB = uv;
    if (blockNoise.r < blockThresh || lineNoise.g < lineThresh || glitchAllBlocks != 0) {
        vec2 displacement = (fract(noiseCoord) - 0.5) * 0.3;
        uvR = uv + 0.1 * displacement;
        uvG = uv + 0.2 * displacement;
        uvB = uv + 0.125 * displacement;
    }
    // The frame is drawn at the input's size, so the undisplaced read is the pixel itself.
    vec4 color = texelFetch(tex, ivec2(pixel), 0);
    color.r = texture2D(tex, uvR).r;
    color.g = texture2D(tex, uvG).g;
    color.b = texture2D(tex, uvB).b;

    if (blockNoise.g < blockThresh || grayAllBlocks != 0) {
        color.rgb = vec3(color.g);
    }
    if (lineNoise.b * 3.5 < lineThresh) {
        color.rgb = vec3(0.0, color.r + color.g + color.b, 0.0);
    }
    if (blockNoise.g * 1.5 < blockThresh || lineNoise.g * 2.5 < lineThresh || interleaveAllLines != 0) {
        float line = fract(pixel.y / 3.0);
        vec3 mask = line <= 0.333 ? vec3(3.0, 0.0, 0.0) : (line <= 0.666 ? vec3(0.0, 3.0, 0.0) : vec3(0.0, 0.0, 3.0));
        color.rgb *= mask;
    }
    gl_FragColor = color;
}
)glsl",
                                 "EffectGlitchMpeg"};

const ioPath noisePath{"resources/openglEffects/rgba-noise-64x64"};
constexpr int kNoiseSide = 64;
// How fast the noise moves and the thresholds cycle, and the largest shares of glitched blocks
// and lines.
const glm::vec2 kNoiseRates{1234.0F, 3543.0F};
constexpr float kBlockRate = 1236.0453F;
constexpr float kLineRate = 2236.0453F;
constexpr float kBlockShare = 0.2F;
constexpr float kLineShare = 0.7F;
constexpr std::size_t kNoiseBytes = static_cast<std::size_t>(kNoiseSide) * kNoiseSide * 4;

/// The noise texture, read from the resource file on the first frame of each cache.
class GlitchMpegOglCache final : public OglCache {
public:
    /// Throws "Cannot load resource file!", with the path looked at and what is wrong with it, for
    /// a missing or short file, or one that is not a regular file, and tries again next time.
    void Init() {
        if (loaded_) {
            return;
        }
        const ioPath path = AppLocations::GetLocations().root / noisePath;
        // A pipe or a device in its place would hold the OpenGL thread in the opening or the read.
        std::string pixels;
        try {
            pixels = RegularFile(path, path.string(), "a resource file").ReadAll(kNoiseBytes);
        } catch (const std::runtime_error& error) {
            THROW_LOGIC_ERROR(fmt::format("Cannot load resource file! {}", error.what()));
        }
        if (pixels.size() != kNoiseBytes) {
            THROW_LOGIC_ERROR(fmt::format("Cannot load resource file! {} holds {} of its {} bytes", path.string(),
                                          pixels.size(), kNoiseBytes));
        }
        noise_->Allocate(Conf::ColorSpace::BT709, PixFmt::RGBA, {kNoiseSide, kNoiseSide, 1, 1});
        noise_->GetFirstTexture().Upload(GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        loaded_ = true;
    }

    const FramePtr& Noise() const { return noise_; }

private:
    FramePtr noise_ = Frame::Create();
    bool loaded_ = false;
};

}  // namespace

OglCache* EffectGlitchMpeg::CreateCache() {
    return new GlitchMpegOglCache();
}

void EffectGlitchMpeg::Processing(FramePtr& dst, DataVideoPtr& src, double time, double /*progress*/,
                                  const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    auto& glitchCache = GetCache<GlitchMpegOglCache>(cache);
    glitchCache.Init();
    const auto [glitchAll, grayAll, interleaveAll] = settings.GetPrivateParameters();
    const Conf::FrameInfo& info = src->GetFrameInfo();
    const auto singleTime = static_cast<float>(time);
    const float intensity = std::sqrt(std::max(settings.intensity, 0.0F));
    const float blockPhase = glm::fract(singleTime * kBlockRate);
    const float linePhase = glm::fract(singleTime * kLineRate);

    // Displaced samples near the borders fall outside the frame and are mirrored back. The
    // input may be read again later in the same task, so its own sampling is put back after.
    Texture& input = rgba->GetFirstTexture();
    const Texture::Params inputParams = input.GetParams();
    input.Tweak({GL_LINEAR, GL_LINEAR, GL_MIRRORED_REPEAT, GL_MIRRORED_REPEAT});
    glitchCache.Noise()->GetFirstTexture().Tweak({GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT});
    Pass(storage, program)
        .Sampled("tex", rgba)
        .Sampled("noise_tex", glitchCache.Noise())
        .Uniform("pixelSize", 1.0F / glm::vec2(info.width, info.height))
        .Uniform("noiseOffset", glm::floor(singleTime * kNoiseRates) / static_cast<float>(kNoiseSide))
        .Uniform("blockThresh", blockPhase * blockPhase * kBlockShare * intensity)
        .Uniform("lineThresh", linePhase * linePhase * linePhase * kLineShare * intensity)
        .Uniform("glitchAllBlocks", glitchAll ? 1 : 0)
        .Uniform("grayAllBlocks", grayAll ? 1 : 0)
        .Uniform("interleaveAllLines", interleaveAll ? 1 : 0)
        .DrawInto(*dst);
    input.Tweak(inputParams);
}

}  // namespace Kelpin::Ogl
