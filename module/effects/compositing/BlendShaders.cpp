/*
 * Builds two GLSL programs for each blend mode and looks them up by mode. A mode supplies only its
 * formula; AssembleBlendLibrary surrounds it with the helpers its options ask for and the common
 * compositing code, and BlendShader adds a head and a main for a solid or a pictured bottom. In
 * the finished shader main calls blend4, which calls blend3, which for most modes calls blend on
 * each channel. blend4 clamps what blend3 returns to 0..1, so a formula may overshoot.
 */
#include "effects/compositing/BlendShaders.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Kelpin::Ogl {
namespace {

/// What a mode's text needs around its own code.
enum class BlendOpt { LumFunctions = 0, SatFunctions = 1, PerChannelBlend = 2 };
using BlendOpts = std::unordered_set<BlendOpt>;

// The weights add up to 1, so adding the same amount to each channel moves the luminance by that
// amount. clipColor then pulls the channels towards the grey of that luminance until they fit,
// which leaves the luminance unchanged. Setting red (1, 0, 0) to 0.65 first gives (1.35, 0.35,
// 0.35), then (1, 0.5, 0.5).
const char* const kLumFunctions = R"glsl(
const vec3 kLumWeights = vec3(0.3, 0.59, 0.11);

float lum(vec3 color) {
    return dot(color, kLumWeights);
}

vec3 clipColor(vec3 color) {
    float luminance = lum(color);
    float lowest = min(color.r, min(color.g, color.b));
    float highest = max(color.r, max(color.g, color.b));
    // The second tests keep a grey that rounding pushed past 0 or 1 from dividing by zero.
    if (lowest < 0.0 && luminance > lowest) {
        color = luminance + (color - luminance) * luminance / (luminance - lowest);
    }
    if (highest > 1.0 && highest > luminance) {
        color = luminance + (color - luminance) * (1.0 - luminance) / (highest - luminance);
    }
    return color;
}

vec3 setLum(vec3 color, float luminance) {
    return clipColor(color + (luminance - lum(color)));
}
)glsl";

// setSat moves the lowest channel to 0 and the highest to the wanted saturation, with the middle
// one in proportion: (0.2, 0.4, 0.6) at 0.2 becomes (0, 0.1, 0.2). A near-grey has no spread to
// divide by and turns black; the modes restore the luminance with setLum afterwards.
const char* const kSatFunctions = R"glsl(
const float kGreySpread = 0.001;

float sat(vec3 color) {
    return max(max(color.r, color.g), color.b) - min(min(color.r, color.g), color.b);
}

vec3 setSat(vec3 color, float saturation) {
    float lowest = min(min(color.r, color.g), color.b);
    float spread = max(max(color.r, color.g), color.b) - lowest;
    if (spread < kGreySpread) {
        return vec3(0.0);
    }
    return (color - lowest) * saturation / spread;
}
)glsl";

// Calls the mode's blend, so it has to follow the mode's code in the text.
const char* const kPerChannelBlend = R"glsl(
vec3 blend3(vec3 bottom, vec3 top) {
    return vec3(blend(bottom.r, top.r), blend(bottom.g, top.g), blend(bottom.b, top.b));
}
)glsl";

// Composites in premultiplied alpha; the result is straight again, and transparent black where
// nothing is left to divide by.
const char* const kCompositing = R"glsl(
vec4 alphaMix(vec3 blended, vec4 bottom, vec4 top) {
    vec3 color = blended * top.a * bottom.a + top.rgb * (1.0 - bottom.a) + bottom.rgb * (1.0 - top.a);
    float alpha = top.a + bottom.a - top.a * bottom.a;
    return vec4(color, alpha);
}

vec4 blend4(vec4 bottom, vec4 top) {
    vec3 blended = clamp(blend3(bottom.rgb, top.rgb), 0.0, 1.0);
    vec4 bottomPremultiplied = vec4(bottom.rgb * bottom.a, bottom.a);
    vec4 topPremultiplied = vec4(top.rgb * top.a, top.a);
    vec4 result = mix(bottomPremultiplied, alphaMix(blended, bottomPremultiplied, topPremultiplied), intensity);
    if (result.a <= 0.0) {
        return vec4(0.0);
    }
    return vec4(result.rgb / result.a, result.a);
}
)glsl";

// Declares intensity, which blend4 reads, so the head must come before the library.
const char* const kOneInputHead = R"glsl(
varying vec2 TexCoord0;
uniform vec4 color0;
uniform sampler2D tex1;
uniform float intensity;
)glsl";

const char* const kOneInputMain = R"glsl(
void main() {
    vec4 srcPixel = texture2D(tex1, TexCoord0);
    gl_FragColor = blend4(color0, srcPixel);
}
)glsl";

// TexCoord0 runs over the top picture; scaleOffset turns it into the bottom's coordinate at the
// same point.
const char* const kTwoInputHead = R"glsl(
varying vec2 TexCoord0;
uniform vec4 scaleOffset;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform float intensity;
)glsl";

const char* const kTwoInputMain = R"glsl(
void main() {
    vec4 dstPixel = texture2D(tex0, TexCoord0 * scaleOffset.xy + scaleOffset.zw);
    vec4 srcPixel = texture2D(tex1, TexCoord0);
    gl_FragColor = blend4(dstPixel, srcPixel);
}
)glsl";

// The modes' own code: `blend(bottom, top)` per channel, or `blend3` of whole colours. Where a
// formula divides zero by zero, black stays black and white stays white.
const char* const kNormal = R"glsl(
float blend(float bottom, float top) {
    return top;
}
)glsl";

const char* const kDarken = R"glsl(
float blend(float bottom, float top) {
    return min(top, bottom);
}
)glsl";

const char* const kMultiply = R"glsl(
float blend(float bottom, float top) {
    return top * bottom;
}
)glsl";

// Bottom 0.8 under top 0.5 gives 1 - 0.2 / 0.5 = 0.6. A top near zero skips the division: a white
// bottom stays white and anything darker turns black.
const char* const kColorBurn = R"glsl(
const float kBurnEpsilon = 0.001;

float blend(float bottom, float top) {
    if (top < kBurnEpsilon) {
        return 1.0 - bottom < kBurnEpsilon ? 1.0 : 0.0;
    }
    return 1.0 - clamp((1.0 - bottom) / top, 0.0, 1.0);
}
)glsl";

// Goes below 0 for dark pairs, as 0.3 and 0.4 give -0.3; the clamp in blend4 makes that black.
const char* const kLinearBurn = R"glsl(
float blend(float bottom, float top) {
    return top + bottom - 1.0;
}
)glsl";

// Luminosities of 8-bit colours are multiples of 1/25500, and equal ones can differ by a few
// roundings in float: only a difference beyond the margin counts, so that equal ones give the top.
const char* const kDarkerColor = R"glsl(
const vec3 kLumWeights = vec3(0.3, 0.59, 0.11);
const float kLevelRounding = 0.000004;

float lum(vec3 color) {
    return dot(color, kLumWeights);
}

vec3 blend3(vec3 bottom, vec3 top) {
    return lum(bottom) < lum(top) - kLevelRounding ? bottom : top;
}
)glsl";

const char* const kLighten = R"glsl(
float blend(float bottom, float top) {
    return max(top, bottom);
}
)glsl";

const char* const kScreen = R"glsl(
float blend(float bottom, float top) {
    return top + bottom - top * bottom;
}
)glsl";

// Bottom 0.2 under top 0.5 gives 0.2 / 0.5 = 0.4. A full top leaves no room to divide by, so any
// bottom above black becomes white.
const char* const kColorDodge = R"glsl(
float blend(float bottom, float top) {
    float room = 1.0 - top;
    if (room <= 0.0) {
        return bottom > 0.0 ? 1.0 : 0.0;
    }
    return clamp(bottom / room, 0.0, 1.0);
}
)glsl";

const char* const kAdd = R"glsl(
float blend(float bottom, float top) {
    return top + bottom;
}
)glsl";

// The same margin as darker colour's, on the other side.
const char* const kLighterColor = R"glsl(
const vec3 kLumWeights = vec3(0.3, 0.59, 0.11);
const float kLevelRounding = 0.000004;

float lum(vec3 color) {
    return dot(color, kLumWeights);
}

vec3 blend3(vec3 bottom, vec3 top) {
    return lum(bottom) > lum(top) + kLevelRounding ? bottom : top;
}
)glsl";

// Hard light with the roles exchanged: here the bottom picks the branch. Both branches give the
// top itself at bottom 0.5, so there is no step between them.
const char* const kOverlay = R"glsl(
float blend(float bottom, float top) {
    if (2.0 * bottom <= 1.0) {
        return 2.0 * top * bottom;
    }
    return 1.0 - 2.0 * (1.0 - bottom) * (1.0 - top);
}
)glsl";

// A top of 0.5 leaves the bottom unchanged; a darker one lowers it and a lighter one raises it.
// The polynomial replaces the square root near black, where the root climbs too steeply, and the
// two meet at bottom 0.25, where both lifts are 0.25.
const char* const kSoftLight = R"glsl(
float blend(float bottom, float top) {
    if (2.0 * top <= 1.0) {
        return bottom - (1.0 - 2.0 * top) * bottom * (1.0 - bottom);
    }
    if (4.0 * bottom <= 1.0) {
        float darkLift = 4.0 * bottom * (4.0 * bottom + 1.0) * (bottom - 1.0) + 7.0 * bottom;
        return bottom + (2.0 * top - 1.0) * darkLift;
    }
    return bottom + (2.0 * top - 1.0) * (sqrt(bottom) - bottom);
}
)glsl";

const char* const kHardLight = R"glsl(
float blend(float bottom, float top) {
    if (2.0 * top <= 1.0) {
        return 2.0 * top * bottom;
    }
    return 1.0 - 2.0 * (1.0 - bottom) * (1.0 - top);
}
)glsl";

// Colour burn with the top doubled in the lower half, colour dodge with 2 * top - 1 in the upper.
// Bottom 0.6 under top 0.25 gives 1 - 0.5 * 0.4 / 0.25 = 0.2. The inner tests catch tops of 0 and
// 1, where the divisor would vanish.
const char* const kVividLight = R"glsl(
float blend(float bottom, float top) {
    if (2.0 * top <= 1.0) {
        if (top <= 0.0) {
            return bottom >= 1.0 ? 1.0 : 0.0;
        }
        return 1.0 - clamp(0.5 * (1.0 - bottom) / top, 0.0, 1.0);
    }
    float room = 1.0 - top;
    if (room <= 0.0) {
        return bottom > 0.0 ? 1.0 : 0.0;
    }
    return clamp(0.5 * bottom / room, 0.0, 1.0);
}
)glsl";

// Ranges from -1 to 2 and relies on the clamp in blend4.
const char* const kLinearLight = R"glsl(
float blend(float bottom, float top) {
    return 2.0 * top + bottom - 1.0;
}
)glsl";

// A dark top sets a ceiling and a light one a floor: over bottom 0.7, top 0.25 gives 0.5, while
// top 0.75 has a floor of 0.5 and leaves 0.7.
const char* const kPinLight = R"glsl(
float blend(float bottom, float top) {
    if (2.0 * top <= 1.0) {
        return min(2.0 * top, bottom);
    }
    return max(2.0 * top - 1.0, bottom);
}
)glsl";

// Two 8-bit levels that add up to exactly 255 come out of the texture unit a rounding above 1;
// the margin takes that in, and is far below a level of any frame format.
const char* const kHardMix = R"glsl(
const float kLevelRounding = 0.000004;

float blend(float bottom, float top) {
    return top + bottom <= 1.0 + kLevelRounding ? 0.0 : 1.0;
}
)glsl";

const char* const kDifference = R"glsl(
float blend(float bottom, float top) {
    return abs(bottom - top);
}
)glsl";

const char* const kExclusion = R"glsl(
float blend(float bottom, float top) {
    return top + bottom - 2.0 * top * bottom;
}
)glsl";

const char* const kSubtract = R"glsl(
float blend(float bottom, float top) {
    return bottom - top;
}
)glsl";

const char* const kDivide = R"glsl(
float blend(float bottom, float top) {
    if (top <= 0.0) {
        return bottom > 0.0 ? 1.0 : 0.0;
    }
    return min(bottom / top, 1.0);
}
)glsl";

// The saturation has to be set first, because setSat changes the luminance that setLum then fixes.
// A grey top has no hue, so the result is a grey of the bottom's luminance.
const char* const kHue = R"glsl(
vec3 blend3(vec3 bottom, vec3 top) {
    return setLum(setSat(top, sat(bottom)), lum(bottom));
}
)glsl";

const char* const kSaturation = R"glsl(
vec3 blend3(vec3 bottom, vec3 top) {
    return setLum(setSat(bottom, sat(top)), lum(bottom));
}
)glsl";

const char* const kColor = R"glsl(
vec3 blend3(vec3 bottom, vec3 top) {
    return setLum(top, lum(bottom));
}
)glsl";

const char* const kLuminosity = R"glsl(
vec3 blend3(vec3 bottom, vec3 top) {
    return setLum(bottom, lum(top));
}
)glsl";

/// A mode's blend library: the helpers its code calls, the code, then the compositing.
std::string AssembleBlendLibrary(const BlendOpts& options, const std::string& code) {
    // GLSL needs a function declared before its call, so helpers precede the mode's code, and the
    // compositing, which calls blend3, comes last.
    std::string text;
    if (options.contains(BlendOpt::LumFunctions)) {
        text += kLumFunctions;
    }
    if (options.contains(BlendOpt::SatFunctions)) {
        text += kSatFunctions;
    }
    text += code;
    if (options.contains(BlendOpt::PerChannelBlend)) {
        text += kPerChannelBlend;
    }
    text += kCompositing;
    return text;
}

/// The two programs of one mode. Their text is assembled only when a GL context builds them.
struct BlendShader {
    // The mode's number keeps the program names distinct. Both lambdas hold their own copy of
    // blendCode, because they run after the constructor has returned.
    BlendShader(BlendMode mode, const std::function<std::string()>& blendCode)
        : oneInputKeeper(
              "OneInputBlendPS" + std::to_string(static_cast<int>(mode)), VShader::Id::FullFrame,
              std::function<std::string()>([blendCode] { return kOneInputHead + blendCode() + kOneInputMain; }),
              "BlendShaders"),
          twoInputKeeper(
              "TwoInputBlendPS" + std::to_string(static_cast<int>(mode)), VShader::Id::FullFrame,
              std::function<std::string()>([blendCode] { return kTwoInputHead + blendCode() + kTwoInputMain; }),
              "BlendShaders") {}

    ShaderSourceKeeper oneInputKeeper;
    ShaderSourceKeeper twoInputKeeper;
};

struct ModeCode {
    BlendMode mode;
    BlendOpts options;
    const char* code;
};

// A mode that writes blend3 itself must not ask for PerChannelBlend, which would define it again.
// The darker and lighter colour modes carry their own lum and weights, so LumFunctions would clash
// with them too.
std::unordered_map<BlendMode, std::unique_ptr<BlendShader>> BuildBlendTable() {
    const BlendOpts perChannel{BlendOpt::PerChannelBlend};
    const BlendOpts lum{BlendOpt::LumFunctions};
    const BlendOpts lumAndSat{BlendOpt::LumFunctions, BlendOpt::SatFunctions};
    const ModeCode modes[] = {
        {BlendMode::Normal, perChannel, kNormal},
        {BlendMode::Darken, perChannel, kDarken},
        {BlendMode::Multiply, perChannel, kMultiply},
        {BlendMode::ColorBurn, perChannel, kColorBurn},
        {BlendMode::LinearBurn, perChannel, kLinearBurn},
        {BlendMode::DarkerColor, {}, kDarkerColor},
        {BlendMode::Lighten, perChannel, kLighten},
        {BlendMode::Screen, perChannel, kScreen},
        {BlendMode::ColorDodge, perChannel, kColorDodge},
        {BlendMode::Add, perChannel, kAdd},
        {BlendMode::LighterColor, {}, kLighterColor},
        {BlendMode::Overlay, perChannel, kOverlay},
        {BlendMode::SoftLight, perChannel, kSoftLight},
        {BlendMode::HardLight, perChannel, kHardLight},
        {BlendMode::VividLight, perChannel, kVividLight},
        {BlendMode::LinearLight, perChannel, kLinearLight},
        {BlendMode::PinLight, perChannel, kPinLight},
        {BlendMode::HardMix, perChannel, kHardMix},
        {BlendMode::Difference, perChannel, kDifference},
        {BlendMode::Exclusion, perChannel, kExclusion},
        {BlendMode::Subtract, perChannel, kSubtract},
        {BlendMode::Divide, perChannel, kDivide},
        {BlendMode::Hue, lumAndSat, kHue},
        {BlendMode::Saturation, lumAndSat, kSaturation},
        {BlendMode::Color, lum, kColor},
        {BlendMode::Luminosity, lum, kLuminosity},
    };
    std::unordered_map<BlendMode, std::unique_ptr<BlendShader>> table;
    for (const auto& [mode, options, code] : modes) {
        // Copies the options and the code into the closure, since the modes array is gone by the
        // time the text is assembled.
        auto blendCode = [options = options, code = std::string(code)] { return AssembleBlendLibrary(options, code); };
        table.emplace(mode, std::make_unique<BlendShader>(mode, blendCode));
    }
    return table;
}

const std::unordered_map<BlendMode, std::unique_ptr<BlendShader>> blendShaders = BuildBlendTable();

}  // namespace

// The pointer leads into the constant table, so it stays valid while the table lives, and the
// caller must not delete it.
const ShaderSourceKeeper* FindBlendProgram(BlendMode mode, bool overPicture) {
    const auto entry = blendShaders.find(mode);
    if (entry == blendShaders.end()) {
        return nullptr;
    }
    return overPicture ? &entry->second->twoInputKeeper : &entry->second->oneInputKeeper;
}

}  // namespace Kelpin::Ogl
