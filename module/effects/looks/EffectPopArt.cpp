/*
 * Repeats the picture in a grid of tiles, reducing each tile to a few brightness bands of one hue
 * and the dark parts to a shifted hue. The picture is softened first by the member blur, whose
 * settings are set before it is asked anything. The blur then either runs whole into a frame that
 * the tiles sample, or runs only across, with its down pass summed in the tile shader. Both ways
 * end in the same colouring function and uniforms. The output size follows the tile grid and is
 * worked out by one function for the format and the frame alike.
 */
#include <algorithm>
#include <string>

#include "effects/looks/LookEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Tiles are numbered down each column; the darkest band gets a hue of its own.
const char* const kColouring = R"glsl(
uniform float offset;
uniform float saturation;
uniform float hue;
uniform float scale;
uniform int levels;
uniform vec2 amount;

const float kDarkHueShift = 0.2;
const float kDarkBrightness = 1.5;

vec3 hsvToRgb(vec3 hsv) {
    vec3 ramp = clamp(abs(fract(hsv.x + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
    return hsv.z * mix(vec3(1.0), ramp, hsv.y);
}

vec4 popArt(vec2 cell, vec4 source) {
    float luma = kelpin_RGBA2Y_(source);
    float bands = float(levels);
    float tileHue = hue + (cell.x * amount.y + cell.y) * scale;
    float value = offset + (floor((luma - offset) * bands) + 0.5) / bands;
    if (value <= offset) {
        tileHue += kDarkHueShift;
        value = offset * kDarkBrightness;
    }
    return vec4(hsvToRgb(vec3(fract(tileHue), saturation, min(1.0, value))), source.a);
}
)glsl";

// Reads a frame that is already softened. The whole part of the scaled coordinate names the tile
// and the fraction is the place in the picture: with 2 tiles across, x = 0.6 becomes 1.2, so tile
// 1 reads at 0.2.
const ShaderSourceKeeper program{"EffectPopArt", VShader::Id::FullFrame,
                                 [] {
                                     // The colouring comes first because GLSL needs popArt
                                     // declared before main calls it. With offset 0.2 and 4
                                     // levels, a luma of 0.5 falls in band 1 and gets the value
                                     // 0.2 + 1.5 / 4 = 0.575. A luma of 0.1 falls in band -1,
                                     // gives 0.075, and so takes the dark hue and the value 0.3.
                                     return std::string(kColouring) + R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;

void main() {
    gl_FragColor = popArt(floor(TexCoord0 * amount), texture2D(tex, fract(TexCoord0 * amount)));
}
)glsl";
                                 },
                                 "EffectPopArt"};

// The softened picture's down pass summed where the tiles read it, from the blur's across pass,
// so that no softened frame is kept besides the blur's: at each of the four texels that the
// linear filter mixes, as the frame between would hold it in 8 bits, then mixed as the filter
// does. The kernel reaches the fragments as flat values, which the software renderer reads once
// a triangle.
const std::string kDownVertex = VShader::FullFrameWithFlats(
    {{"int", "size", "taps"}, {"float", "sigma", "exponent"}, {"float", "norm", "normalisation"}});

// The uniforms size, sigma and norm feed the flat inputs taps, exponent and normalisation, so
// renaming one here means renaming it in Processing too.
const ShaderSourceKeeper downProgram{"EffectPopArt_down", kDownVertex,
                                     [] {
                                         // Texel centres lie at halves, hence the - 0.5: in a
                                         // frame 100 rows high, 0.25 gives 24.5, so rows 24 and 25
                                         // count half each. Taps lie two rows apart and stop at
                                         // the first and last row, which repeats the edge. Alpha
                                         // comes from the middle texel and isn't summed.
                                         return std::string(kColouring) + R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
flat in int taps;
flat in float exponent;
flat in float normalisation;

const float kLevels = 255.0;

void main() {
    ivec2 frameSize = textureSize(tex, 0);
    vec2 position = fract(TexCoord0 * amount) * vec2(frameSize) - 0.5;
    vec2 base = floor(position);
    vec2 f = position - base;
    ivec2 low = clamp(ivec2(base), ivec2(0), frameSize - 1);
    ivec2 high = clamp(ivec2(base) + 1, ivec2(0), frameSize - 1);
    // Columns low.x and high.x, rows low.y and high.y.
    vec4 lowLow = texelFetch(tex, low, 0);
    vec4 highLow = texelFetch(tex, ivec2(high.x, low.y), 0);
    vec4 lowHigh = texelFetch(tex, ivec2(low.x, high.y), 0);
    vec4 highHigh = texelFetch(tex, high, 0);
    vec3 sumLowLow = lowLow.rgb;
    vec3 sumHighLow = highLow.rgb;
    vec3 sumLowHigh = lowHigh.rgb;
    vec3 sumHighHigh = highHigh.rgb;
    int lastRow = frameSize.y - 1;
    for (int i = 1; i <= taps; ++i) {
        float weight = exp(exponent * float(i * i));
        int reach = 2 * i;
        int lowForward = min(low.y + reach, lastRow);
        int lowBackward = max(low.y - reach, 0);
        int highForward = min(high.y + reach, lastRow);
        int highBackward = max(high.y - reach, 0);
        sumLowLow += (texelFetch(tex, ivec2(low.x, lowForward), 0).rgb +
                      texelFetch(tex, ivec2(low.x, lowBackward), 0).rgb) * weight;
        sumHighLow += (texelFetch(tex, ivec2(high.x, lowForward), 0).rgb +
                       texelFetch(tex, ivec2(high.x, lowBackward), 0).rgb) * weight;
        sumLowHigh += (texelFetch(tex, ivec2(low.x, highForward), 0).rgb +
                       texelFetch(tex, ivec2(low.x, highBackward), 0).rgb) * weight;
        sumHighHigh += (texelFetch(tex, ivec2(high.x, highForward), 0).rgb +
                        texelFetch(tex, ivec2(high.x, highBackward), 0).rgb) * weight;
    }
    vec4 storedLowLow = vec4(floor(clamp(sumLowLow * normalisation, 0.0, 1.0) * kLevels + 0.5) / kLevels, lowLow.a);
    vec4 storedHighLow = vec4(floor(clamp(sumHighLow * normalisation, 0.0, 1.0) * kLevels + 0.5) / kLevels, highLow.a);
    vec4 storedLowHigh = vec4(floor(clamp(sumLowHigh * normalisation, 0.0, 1.0) * kLevels + 0.5) / kLevels, lowHigh.a);
    vec4 storedHighHigh =
        vec4(floor(clamp(sumHighHigh * normalisation, 0.0, 1.0) * kLevels + 0.5) / kLevels, highHigh.a);
    vec4 source = mix(mix(storedLowLow, storedHighLow, f.x), mix(storedLowHigh, storedHighHigh, f.x), f.y);
    gl_FragColor = popArt(floor(TexCoord0 * amount), source);
}
)glsl";
                                     },
                                     "EffectPopArt"};

constexpr double kBlurRadius = 0.002;

}  // namespace

// Changes one side only, so that each tile keeps the picture's proportions. For 1920 x 1080 with 1
// tile down and 2 across, enlarging gives 3840 x 1080 with tiles of 1920 x 1080; otherwise the
// result is 1920 x 540 with tiles of 960 x 540.
Conf::FrameInfo PopArtFrameInfo(const Conf::FrameInfo& info, int tilesDown, int tilesAcross, bool enlarge) {
    // Counts below 1 act as 1, which also keeps the division from zero.
    const double ratio = static_cast<double>(std::max(tilesDown, 1)) / std::max(tilesAcross, 1);
    Conf::FrameInfo result = info;
    // Equal counts give a ratio of 1, which passes neither test and leaves the size as it was.
    if (enlarge ? ratio > 1 : ratio < 1) {
        result.height = static_cast<int>(info.height * ratio);
    } else if (enlarge ? 1 / ratio > 1 : 1 / ratio < 1) {
        result.width = static_cast<int>(info.width / ratio);
    }
    // The casts cut off fractions, so a long thin grid could bring a side to 0: 500 rows at a
    // ratio of 1 / 1000 give 0.5.
    result.width = std::max(result.width, 1);
    result.height = std::max(result.height, 1);
    return result;
}

void EffectPopArt::AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) {
    const auto settings = CopySettings();
    format->SetFrameInfo(PopArtFrameInfo(format->GetFrameInfo(), settings.GetTilesDown(), settings.GetTilesAcross(),
                                         settings.enlargeFrame != 0));
    // The base class gets the format with its new size already set.
    OneInputEffectAlgorithm::AdjustOutputFormat(format);
}

// Sizes the frame by the same function as AdjustOutputFormat, so the two agree for the same input
// size and settings.
DataVideoPtr EffectPopArt::CreateDst(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
                                     double progress) {
    const auto settings = CopySettings();
    return OneInputEffectAlgorithm::CreateDst(
        colorSpace, format,
        PopArtFrameInfo(info, settings.GetTilesDown(), settings.GetTilesAcross(), settings.enlargeFrame != 0),
        progress);
}

void EffectPopArt::Processing(FramePtr& dst, DataVideoPtr& src, double time, double progress,
                              const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    // Must come before both the choice of path and the blur itself, since each of them works from
    // these settings.
    blur_.SetSettings(Proc::SettingsEffectBlurGaussian(kBlurRadius));
    // A negative scale steps the hues backwards from tile to tile. The shader's fract brings them
    // back into range: hue 0.1 and scale -0.25 give tile 1 the hue -0.15, which becomes 0.85.
    const auto tileScale = static_cast<float>(settings.reverseHue ? -settings.scale : settings.scale);
    // Ends in the draw, so the picture and any uniforms of the path's own have to be set before it
    // is called.
    const auto colour = [&](Pass& pass) {
        // At least one level, because the shader divides by their number. The amount holds the
        // tiles across in x and down in y, and popArt takes y as the length of a column when it
        // numbers the tiles.
        pass.Uniform("saturation", settings.saturation)
            .Uniform("hue", settings.hue)
            .Uniform("offset", settings.offset)
            .Uniform("scale", tileScale)
            .Uniform("levels", std::max(settings.GetLevels(), 1))
            .Uniform("amount", glm::vec2(settings.GetTilesAcross(), settings.GetTilesDown()))
            .DrawInto(*dst);
    };
    // Where the blur sums tap by tap, no softened frame: its down pass is summed where the tiles
    // read it. Frames wide enough for the blur to reduce them keep one.
    if (blur_.SumsTapByTap(src->GetFrameInfo())) {
        const EffectGaussianBlur::AcrossPass across = blur_.BlurAcross(src, storage, cache);
        Pass pass(storage, downProgram);
        // The kernel comes from the across pass itself, so both directions weigh their taps alike.
        pass.PerPixel("tex", across.frame)
            .Uniform("size", across.kernel.size)
            .Uniform("sigma", across.kernel.sigma)
            .Uniform("norm", across.kernel.norm);
        colour(pass);
        return;
    }
    // Has the source's size, not the output's, because every tile shows the whole picture.
    FramePtr softened = Frame::CreateIntermediate(dst->GetColorSpace(), dst->GetPixelFormat(), src->GetFrameInfo());
    blur_.Processing(softened, src, time, progress, storage, cache);
    Pass pass(storage, program);
    pass.Sampled("tex", softened);
    colour(pass);
}

}  // namespace Kelpin::Ogl
