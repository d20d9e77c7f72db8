/*
 * Draws a frame into the current target with its colours converted from one set of primaries and
 * transfer curve to another. ConvertColorSpace checks the codes and builds the primaries matrix on
 * the CPU, then passes both to a fragment shader that decodes each pixel to linear light, applies
 * the matrix and encodes the result. The matrix goes through CIE XYZ and is derived from
 * chromaticity coordinates. RgbToBT709YpPbPr is a separate calculation on a single colour.
 */
#include "ogl/ColorConversion.h"

#include <array>
#include <stdexcept>

#include <fmt/format.h>

#include "ogl/Frame.h"
#include "ogl/ShaderStorage.h"
#include "ogl/Texture.h"

namespace Kelpin::Ogl {
namespace {

// CIE xy coordinates of the three primaries and the white point, from which RgbToXyz derives a
// matrix.
struct Chromaticities {
    glm::vec2 red;
    glm::vec2 green;
    glm::vec2 blue;
    glm::vec2 white;
};

constexpr glm::vec2 kD65{0.3127F, 0.3290F};

// The codes are those of H.273. The sets here all share the D65 white, so PrimariesConversion
// needs no chromatic adaptation; a set with another white would break that.
Chromaticities PrimariesOf(uint32_t code) {
    switch (code) {
        case 1:  // BT.709
            return {{0.64F, 0.33F}, {0.30F, 0.60F}, {0.15F, 0.06F}, kD65};
        case 5:  // BT.470 B/G
            return {{0.64F, 0.33F}, {0.29F, 0.60F}, {0.15F, 0.06F}, kD65};
        case 6:  // SMPTE 170M
            return {{0.630F, 0.340F}, {0.310F, 0.595F}, {0.155F, 0.070F}, kD65};
        case 9:  // BT.2020
            return {{0.708F, 0.292F}, {0.170F, 0.797F}, {0.131F, 0.046F}, kD65};
        case 12:  // Display P3
            return {{0.680F, 0.320F}, {0.265F, 0.690F}, {0.150F, 0.060F}, kD65};
        default:
            throw std::invalid_argument(fmt::format("Colour primaries {} are not supported", code));
    }
}

// The shader sends any code without a branch of its own through the BT.709 curve. That is intended
// for 1, 6, 14 and 15, but an unknown code would be converted silently if it were not refused
// here.
void CheckTransfer(uint32_t code) {
    switch (code) {
        case 1:
        case 6:
        case 8:
        case 13:
        case 14:
        case 15:
        case 16:
        case 18:
            return;
        default:
            throw std::invalid_argument(fmt::format("Transfer characteristics {} are not supported", code));
    }
}

// Gives the XYZ of a chromaticity at luminance Y = 1, so y must not be 0. D65 becomes about
// (0.950, 1, 1.089).
glm::vec3 ToXYZ(const glm::vec2& xy) {
    return {xy.x / xy.y, 1.0F, (1.0F - xy.x - xy.y) / xy.y};
}

/// Linear RGB to CIE XYZ for a set of primaries.
glm::mat3 RgbToXyz(const Chromaticities& primaries) {
    const glm::mat3 columns(ToXYZ(primaries.red), ToXYZ(primaries.green), ToXYZ(primaries.blue));
    // Solves for the amount of each primary that makes RGB (1, 1, 1) add up to the white point. As
    // each column has Y = 1, these amounts are also the luminance weights: about 0.2126, 0.7152
    // and 0.0722 for BT.709.
    const glm::vec3 scale = glm::inverse(columns) * ToXYZ(primaries.white);
    return glm::mat3(columns[0] * scale.x, columns[1] * scale.y, columns[2] * scale.z);
}

// Linear values are relative to reference white, which is 1.0 for every transfer. PQ and HLG are
// therefore divided by referenceWhite when decoded and multiplied by it when encoded: at 203 nits,
// sRGB white becomes a PQ signal of about 0.58. HLG also passes between scene and display light
// through a power of the luma, scaled by hlgPeak. The transfer constants must match the codes
// CheckTransfer accepts. Alpha passes through unchanged.
const ShaderSources kConvert{"ColorSpaceConversion", VShader::Id::FullFrame, std::string(R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform int sourceTransfer;
uniform int destinationTransfer;
uniform mat3 primaries;
uniform float referenceWhite;
uniform float hlgPeak;

const int kLinear = 8;
const int kSRGB = 13;
const int kPQ = 16;
const int kHLG = 18;
const float kPQMaximum = 10000.0;
const float kPQm1 = 0.1593017578125;
const float kPQm2 = 78.84375;
const float kPQc1 = 0.8359375;
const float kPQc2 = 18.8515625;
const float kPQc3 = 18.6875;
const float kHLGa = 0.17883277;
const float kHLGb = 0.28466892;
const float kHLGc = 0.55991073;
const float kHLGGamma = 1.2;
const vec3 kBT2020Luma = vec3(0.2627, 0.6780, 0.0593);

float Bt709ToLinear(float value) {
    return value < 0.081 ? value / 4.5 : pow((value + 0.099) / 1.099, 1.0 / 0.45);
}

float Bt709FromLinear(float value) {
    return value < 0.018 ? value * 4.5 : 1.099 * pow(value, 0.45) - 0.099;
}

float SrgbToLinear(float value) {
    return value <= 0.04045 ? value / 12.92 : pow((value + 0.055) / 1.055, 2.4);
}

float SrgbFromLinear(float value) {
    return value <= 0.0031308 ? value * 12.92 : 1.055 * pow(value, 1.0 / 2.4) - 0.055;
}

float PqToNits(float value) {
    float power = pow(max(value, 0.0), 1.0 / kPQm2);
    return kPQMaximum * pow(max(power - kPQc1, 0.0) / (kPQc2 - kPQc3 * power), 1.0 / kPQm1);
}

float PqFromNits(float nits) {
    float power = pow(clamp(nits / kPQMaximum, 0.0, 1.0), kPQm1);
    return pow((kPQc1 + kPQc2 * power) / (1.0 + kPQc3 * power), kPQm2);
}

float HlgToScene(float value) {
    return value <= 0.5 ? value * value / 3.0 : (exp((value - kHLGc) / kHLGa) + kHLGb) / 12.0;
}

float HlgFromScene(float value) {
    return value <= 1.0 / 12.0 ? sqrt(3.0 * value) : kHLGa * log(12.0 * value - kHLGb) + kHLGc;
}

// Transfers work on magnitudes, so that colours outside the gamut keep their sign.
vec3 ToLinear(vec3 color, int transfer) {
    vec3 magnitude = abs(color);
    vec3 linear = magnitude;
    if (transfer == kSRGB) {
        linear = vec3(SrgbToLinear(magnitude.r), SrgbToLinear(magnitude.g), SrgbToLinear(magnitude.b));
    } else if (transfer == kPQ) {
        linear = vec3(PqToNits(magnitude.r), PqToNits(magnitude.g), PqToNits(magnitude.b)) / referenceWhite;
    } else if (transfer == kHLG) {
        vec3 scene = vec3(HlgToScene(magnitude.r), HlgToScene(magnitude.g), HlgToScene(magnitude.b));
        float sceneLuma = max(dot(scene, kBT2020Luma), 1e-6);
        linear = hlgPeak * pow(sceneLuma, kHLGGamma - 1.0) * scene / referenceWhite;
    } else if (transfer != kLinear) {
        linear = vec3(Bt709ToLinear(magnitude.r), Bt709ToLinear(magnitude.g), Bt709ToLinear(magnitude.b));
    }
    return sign(color) * linear;
}

vec3 FromLinear(vec3 color, int transfer) {
    vec3 magnitude = abs(color);
    vec3 encoded = magnitude;
    if (transfer == kSRGB) {
        encoded = vec3(SrgbFromLinear(magnitude.r), SrgbFromLinear(magnitude.g), SrgbFromLinear(magnitude.b));
    } else if (transfer == kPQ) {
        vec3 nits = magnitude * referenceWhite;
        encoded = vec3(PqFromNits(nits.r), PqFromNits(nits.g), PqFromNits(nits.b));
    } else if (transfer == kHLG) {
        vec3 display = magnitude * referenceWhite / hlgPeak;
        float displayLuma = max(dot(display, kBT2020Luma), 1e-6);
        vec3 scene = display * pow(displayLuma, (1.0 - kHLGGamma) / kHLGGamma);
        encoded = vec3(HlgFromScene(scene.r), HlgFromScene(scene.g), HlgFromScene(scene.b));
    } else if (transfer != kLinear) {
        encoded = vec3(Bt709FromLinear(magnitude.r), Bt709FromLinear(magnitude.g), Bt709FromLinear(magnitude.b));
    }
    return sign(color) * encoded;
}

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    vec3 linear = primaries * ToLinear(color.rgb, sourceTransfer);
    gl_FragColor = vec4(FromLinear(linear, destinationTransfer), color.a);
}
)glsl"),
                             "ColorConversion"};

}  // namespace

glm::mat3 PrimariesConversion(uint32_t fromPrimaries, uint32_t toPrimaries) {
    if (fromPrimaries == toPrimaries) {
        // Called only so that an unknown code throws here too; the matrix returned is then an
        // exact identity, free of the rounding an inverse would bring.
        PrimariesOf(fromPrimaries);
        return glm::mat3(1.0F);
    }
    // Read from right to left: source RGB to XYZ, then XYZ to target RGB. A smaller target gamut
    // gives values outside 0..1: Display P3 red becomes about (1.225, -0.042, -0.020) in BT.709.
    return glm::inverse(RgbToXyz(PrimariesOf(toPrimaries))) * RgbToXyz(PrimariesOf(fromPrimaries));
}

glm::vec3 RgbToBT709YpPbPr(const glm::vec3& rgb) {
    constexpr float kRed = 0.2126F;
    constexpr float kGreen = 0.7152F;
    constexpr float kBlue = 0.0722F;
    const float luma = kRed * rgb.r + kGreen * rgb.g + kBlue * rgb.b;
    // The divisors are the largest differences from luma, doubled, which bounds the results at
    // 0.5. Pure blue has luma 0.0722, so Pb is 0.9278 / 1.8556 = 0.5.
    return {luma, (rgb.b - luma) / (2 * (1 - kBlue)), (rgb.r - luma) / (2 * (1 - kRed))};
}

void ConvertColorSpace(const Frame& frame, const Proc::ColorConversionInfo& info, const ShaderStorage& storage) {
    // The matrix and both checks come first, so that an unsupported code throws before the shader
    // is requested or the picture's filtering is changed.
    const glm::mat3 primaries = PrimariesConversion(info.source.primaries, info.destination.primaries);
    CheckTransfer(info.source.transfer);
    CheckTransfer(info.destination.transfer);
    const ShaderProgram& program = storage.MakeShader(kConvert);
    program.Uniform("tex", 0);
    // The shader declares the transfers as int, hence the casts from the unsigned codes.
    program.Uniform("sourceTransfer", static_cast<int>(info.source.transfer));
    program.Uniform("destinationTransfer", static_cast<int>(info.destination.transfer));
    program.Uniform("primaries", primaries);
    program.Uniform("hlgPeak", info.parameters[1]);
    // The shader divides by this and by hlgPeak, so neither may be 0 when PQ or HLG is involved.
    program.Uniform("referenceWhite", info.parameters[3]);
    Texture& picture = frame.GetFirstTexture();
    // A conversion onto a target of the picture's own size reads each texel alone. Linear
    // filtering would lend every pixel a share of its neighbours wherever the rasteriser's
    // coordinates miss the texel centres, and the linear range of HDR (PQ white is some 49 times
    // reference white) magnifies that share into visible light.
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    // Elements 2 and 3 of the viewport are its width and height, taken here as the target's size.
    // When they differ from the picture's, its filtering is left as it is, since scaling needs
    // neighbouring texels.
    if (viewport[2] == picture.Width() && viewport[3] == picture.Height()) {
        picture.Tweak(Texture::Params::Nearest());
    }
    // Unit 0 has to agree with the value given to the sampler uniform "tex" above.
    picture.Use(0);
    storage.Quad().Activate();
    storage.Quad().Draw(program);
}

}  // namespace Kelpin::Ogl
