/*
 * Measures how the levels of a texture are spread and stretches them through a lookup table.
 * CalcHistogram draws one component into a single-channel texture, reads it back and counts it;
 * CalcChannelRanges repeats this per channel and derives ranges and quantiles; ApplyRescale turns
 * those into a table and draws the source through it. RescaleHistogram runs the whole chain. Its
 * range goes in and comes out, so a caller that keeps it between calls carries earlier
 * measurements forward.
 */
#include "effects/color/HistogramRescale.h"

#include <string>

#include <glog/logging.h>

namespace Kelpin::Ogl {
namespace {

// A value is counted at the level the stretch table will look it up at, the nearest one, whatever
// rounding the 8-bit target applies: it is written a quarter level above that level.
constexpr const char* kCountedLevel = R"glsl(
float countedLevel(float value) {
    return (floor(clamp(value, 0.0, 1.0) * 255.0 + 0.5) + 0.25) / 255.0;
}
)glsl";

// Used where a texture has several components but is too small to need reducing; each output pixel
// then stands for one source pixel.
const ShaderSourceKeeper oneComponent{"OneTexComponentForHistogram", VShader::Id::FullFrame,
                                      std::string(kCountedLevel) + R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform int component;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    float value = countedLevel(color[component]);
    gl_FragColor = vec4(value, value, value, 1.0);
}
)glsl",
                                      "HistogramRescale"};

// Averages blocks of 2 by 2. An output centre falls on the corner shared by four source pixels, so
// half a pixel back reaches the first one's centre: at width 1000, output 0 sits at 0.001 and
// corner at 0.0005, the centre of source pixel 0.
const ShaderSourceKeeper downsizer2x{"TexDownsizer2XForHistogram", VShader::Id::FullFrame,
                                     std::string(kCountedLevel) + R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform int component;
uniform float pixelXSize;
uniform float pixelYSize;

void main() {
    vec2 corner = TexCoord0 - vec2(pixelXSize / 2.0, pixelYSize / 2.0);
    vec4 sum = texture2D(tex, corner);
    sum += texture2D(tex, corner + vec2(pixelXSize, 0.0));
    sum += texture2D(tex, corner + vec2(0.0, pixelYSize));
    sum += texture2D(tex, corner + vec2(pixelXSize, pixelYSize));
    float value = countedLevel((sum / 4.0)[component]);
    gl_FragColor = vec4(value, value, value, 1.0);
}
)glsl",
                                     "HistogramRescale"};

// Averages blocks of 3 by 3. Here the output centre is already the centre of the middle source
// pixel, so whole-pixel steps suffice: at width 900, output 0 sits at 1.5/900, the centre of
// source pixel 1.
const ShaderSourceKeeper downsizer3x{"TexDownsizer3XForHistogram", VShader::Id::FullFrame,
                                     std::string(kCountedLevel) + R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform int component;
uniform float pixelXSize;
uniform float pixelYSize;

void main() {
    vec4 sum = vec4(0.0);
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            sum += texture2D(tex, TexCoord0 + vec2(float(i) * pixelXSize, float(j) * pixelYSize));
        }
    }
    float value = countedLevel((sum / 9.0)[component]);
    gl_FragColor = vec4(value, value, value, 1.0);
}
)glsl",
                                     "HistogramRescale"};

// Level 255 x lands on the centre of its texel in the 256-texel table.
const ShaderSourceKeeper rescaleRgba{"RescaleHistrogramRGBA", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D normTex;

float tableCoordinate(float level) {
    return (510.0 * level + 1.0) / 512.0;
}

void main() {
    vec4 color = texture2D(tex0, TexCoord0);
    float red = texture2D(normTex, vec2(tableCoordinate(color.r), 0.5)).r;
    float green = texture2D(normTex, vec2(tableCoordinate(color.g), 0.5)).g;
    float blue = texture2D(normTex, vec2(tableCoordinate(color.b), 0.5)).b;
    gl_FragColor = vec4(red, green, blue, color.a);
}
)glsl",
                                     "HistogramRescale"};

// The other components pass, so that a packed Y, U, V, A texture keeps its chroma and alpha.
const ShaderSourceKeeper rescaleY{"RescaleHistrogramY", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D normTex;

void main() {
    vec4 color = texture2D(tex0, TexCoord0);
    float luma = texture2D(normTex, vec2((510.0 * color.r + 1.0) / 512.0, 0.5)).r;
    gl_FragColor = vec4(luma, color.gba);
}
)glsl",
                                  "HistogramRescale"};

// Both limits leave a longest side of at least 257 after the reduction: 514 / 2 and 771 / 3.
constexpr int kHalfSizeFrom = 514;
constexpr int kThirdSizeFrom = 771;
constexpr float kPercent = 100.0F;

// The caller must have put the program in use, set its uniforms and attached the target.
void DrawQuad(const ShaderProgram& program, const ShaderStorage& storage) {
    storage.Quad().Activate();
    storage.Quad().Draw(program);
}

}  // namespace

int HistogramDownscale(int longest) {
    if (longest >= kThirdSizeFrom) {
        return 3;
    }
    return longest >= kHalfSizeFrom ? 2 : 1;
}

// The total is the number of pixels counted, not those of the source: a 1920 by 1080 texture is
// counted as 640 by 360, which gives 230400.
Histogram CalcHistogram(Texture& texture, int component, const ShaderStorage& storage) {
    Histogram histogram;
    const int width = texture.Width();
    const int height = texture.Height();
    const int factor = HistogramDownscale(std::max(width, height));
    TexturePtr counted{&texture};
    // A small texture with a single component skips the draw and is downloaded directly.
    if (factor > 1 || ComponentsPerPixel(texture.InternalFormat()) > 1) {
        const int countedWidth = width / factor;
        const int countedHeight = height / factor;
        // A very thin texture can lose a side in the integer division, as 900 by 2 becomes 300 by
        // 0; the empty histogram then has a total of 0.
        if (countedWidth < 1 || countedHeight < 1) {
            return histogram;
        }
        counted = Texture::Create(countedWidth, countedHeight, GL_R8);
        counted->Tweak(Texture::Params::Nearest());
        storage.FBO().Attach(*counted);
        const ShaderSourceKeeper& keeper = factor == 3 ? downsizer3x : factor == 2 ? downsizer2x : oneComponent;
        const ShaderProgram& program = storage.MakeShader(keeper);
        program.Use();
        if (factor > 1) {
            // These are steps between source pixels, so they come from the source's size and not
            // from the reduced one.
            program.Uniform("pixelXSize", 1.0 / width);
            program.Uniform("pixelYSize", 1.0 / height);
        } else {
            // At full size no neighbour may blend into a pixel's level, or the histogram would
            // hold levels the picture lacks.
            texture.Tweak(Texture::Params::Nearest());
        }
        program.Uniform("tex", 0);
        program.Uniform("component", component);
        texture.Use(0);
        DrawQuad(program, storage);
    }
    const auto pixels = static_cast<std::size_t>(counted->Width()) * static_cast<std::size_t>(counted->Height());
    std::vector<uint8_t> levels(pixels, 0);
    counted->Download(GL_RED, GL_UNSIGNED_BYTE, levels.data(), levels.size());
    for (const uint8_t level : levels) {
        // A byte cannot exceed 255, so it needs no check against the 256 bins.
        ++histogram.bins[level];
    }
    histogram.total = pixels;
    return histogram;
}

std::vector<Proc::LevelRange> CalcChannelRanges(Texture& source, RescaleMode mode, const Proc::Thresholds& thresholds,
                                                std::vector<Proc::LevelRange>& channelRanges,
                                                const ShaderStorage& storage) {
    const int channels = mode == RescaleMode::RGB ? 3 : 1;
    std::vector<Proc::HistogramBins> histograms;
    uint64_t total = 0;
    for (int component = 0; component < channels; ++component) {
        Histogram histogram = CalcHistogram(source, component, storage);
        histograms.push_back(std::move(histogram.bins));
        // Overwriting is enough, because each channel is counted at the same size and gives the
        // same total.
        total = histogram.total;
    }
    channelRanges = Proc::CalcRange(histograms);
    return Proc::CalcQuantiles(histograms, total, thresholds);
}

bool RescaleHistogram(const Texture& destination, Texture& source, RescaleMode mode, const Proc::Thresholds& thresholds,
                      Proc::LevelRange& range, const ShaderStorage& storage, HistogramRescaleOglCache& cache) {
    // The thresholds are percentages cut from the two ends; together they may reach exactly 100
    // but not pass it.
    if (thresholds.first + thresholds.second > kPercent) {
        LOG(ERROR) << "Invalid thresholds (min + max > 100.0): min = " << thresholds.first
                   << ", max = " << thresholds.second;
        return false;
    }
    const int sourceComponents = ComponentsPerPixel(source.InternalFormat());
    const int destinationComponents = ComponentsPerPixel(destination.InternalFormat());
    if (mode == RescaleMode::RGB && (sourceComponents < 3 || destinationComponents < 3)) {
        LOG(ERROR) << "Both src and dst have to be RGB for RGB rescale mode";
        return false;
    }
    if (mode == RescaleMode::Y && (sourceComponents < 1 || destinationComponents < 1)) {
        LOG(ERROR) << "Both src and dst have to be YUV for Y rescale mode";
        return false;
    }
    std::vector<Proc::LevelRange> channelRanges;
    const auto quantiles = CalcChannelRanges(source, mode, thresholds, channelRanges, storage);
    // The range is updated before the table is built, so this frame is already stretched onto the
    // new one. The caller's value changes even if ApplyRescale then draws nothing.
    range = Proc::UpdateRange(range, channelRanges);
    return ApplyRescale(destination, source, mode, quantiles, range, storage, cache);
}

bool ApplyRescale(const Texture& destination, Texture& source, RescaleMode mode,
                  const std::vector<Proc::LevelRange>& quantiles, const Proc::LevelRange& range,
                  const ShaderStorage& storage, HistogramRescaleOglCache& cache) {
    // Leaving here comes before any work on the cache or the framebuffer, so both stay as they
    // were.
    if (!Proc::ValidQuantile(quantiles, range) || !Proc::RescaleNeeded(quantiles, range)) {
        return false;
    }
    // An enum with a fixed underlying type can hold other numbers, and below this point anything
    // but RGB would be treated as Y.
    if (mode != RescaleMode::RGB && mode != RescaleMode::Y) {
        LOG(ERROR) << "Unknown rescale mode: " << static_cast<uint32_t>(mode);
        return false;
    }
    const GLenum lutFormat = mode == RescaleMode::RGB ? GL_RGB8 : GL_R8;
    // One effect stretches in one mode; a table of the other kind is replaced all the same.
    if (!cache.lutAllocated || cache.lut->InternalFormat() != lutFormat) {
        cache.lut = Texture::Create(static_cast<int>(Proc::kHistogramLevels), 1, lutFormat);
        cache.lutAllocated = true;
    }
    // Between whole levels the table is read linearly: a finer source than 8 bits is stretched
    // without bands, and whole levels read their own entries.
    cache.lut->Tweak(Texture::Params{});
    const auto tables = Proc::CreateNormalizationTables(quantiles, range);
    const ShaderSourceKeeper* keeper = &rescaleY;
    if (mode == RescaleMode::RGB) {
        std::vector<uint8_t> texels(3 * Proc::kHistogramLevels);
        for (std::size_t level = 0; level < Proc::kHistogramLevels; ++level) {
            for (std::size_t channel = 0; channel < 3; ++channel) {
                // The channel tables are interleaved into RGB texels: level 2 of green goes to
                // byte 2 * 3 + 1 = 7.
                texels[level * 3 + channel] = tables[channel][level];
            }
        }
        cache.lut->Upload(GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        keeper = &rescaleRgba;
    } else {
        cache.lut->Upload(GL_RED, GL_UNSIGNED_BYTE, tables.back().data());
    }
    const ShaderProgram& program = storage.MakeShader(*keeper);
    program.Use();
    // The sampler numbers must match the units that the source and the table are bound to below.
    program.Uniform("tex0", 0);
    program.Uniform("normTex", 1);
    source.Use(0);
    cache.lut->Use(1);
    // CalcHistogram may have left its counting texture attached, so the destination has to be
    // attached before the draw.
    storage.FBO().Attach(destination);
    DrawQuad(program, storage);
    return true;
}

}  // namespace Kelpin::Ogl
