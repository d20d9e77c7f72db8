/*
 * Allocates planar Y'CbCr textures and converts them on the GPU, between RGB and integer codes and
 * between integer and normalized planes. Each conversion draws once per target texture: a program
 * is set up, its inputs are bound to units, and Draw renders into the target through the
 * framebuffer and quad of ShaderStorage. The shaders fetch texels by window position and never
 * filter, so a target must have the size its shader assumes. Codes are 8-bit values throughout,
 * and the matrix and range must be the same in both directions for colours to survive.
 */
#include "ogl/YUVTextures.h"

#include <stdexcept>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "ogl/Shader.h"
#include "ogl/ShaderStorage.h"

namespace Kelpin::Ogl {
namespace {

// GLSL put in front of both RGB shaders, so that encoding and decoding share the same offsets and
// spans. Limited luma runs from 16 to 16 + 219 = 235 and limited chroma from 128 - 112 = 16 to 128
// + 112 = 240. Full range spans 255 for both, and the chroma zero is 128 in either range.
constexpr const char* kCodes = R"glsl(
uniform vec2 lumaWeights;
uniform bool limitedRange;

const float kLimitedBlack = 16.0;
const float kLimitedLumaSpan = 219.0;
const float kLimitedChromaSpan = 224.0;
const float kFullSpan = 255.0;
const float kChromaZero = 128.0;

float lumaSpan() {
    return limitedRange ? kLimitedLumaSpan : kFullSpan;
}

float lumaBlack() {
    return limitedRange ? kLimitedBlack : 0.0;
}

float chromaSpan() {
    return limitedRange ? kLimitedChromaSpan : kFullSpan;
}
)glsl";

// Row 0 of every plane lies at clip y = -1, so a fragment's window position is its texel.
const ShaderSources kFromRgb{"YUVConverterFromRgb", VShader::Id::FullFrame, std::string(kCodes) + R"glsl(
uniform sampler2D rgb;
uniform int plane;
uniform ivec2 log2Chroma;
out uvec4 code;

const int kY = 0;
const int kU = 1;
const int kV = 2;
const int kBlockSide = 2;

// The mean of the pixels a chroma sample covers; at an odd edge fewer of them.
vec4 coveredMean(ivec2 chromaTexel) {
    ivec2 size = textureSize(rgb, 0);
    ivec2 block = ivec2(1 << log2Chroma.x, 1 << log2Chroma.y);
    ivec2 first = chromaTexel * block;
    vec4 sum = vec4(0.0);
    float count = 0.0;
    for (int dy = 0; dy < kBlockSide; ++dy) {
        for (int dx = 0; dx < kBlockSide; ++dx) {
            ivec2 pixel = first + ivec2(dx, dy);
            if (dx < block.x && dy < block.y && pixel.x < size.x && pixel.y < size.y) {
                sum += texelFetch(rgb, pixel, 0);
                count += 1.0;
            }
        }
    }
    return sum / count;
}

void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    bool chroma = plane == kU || plane == kV;
    vec4 color = clamp(chroma ? coveredMean(texel) : texelFetch(rgb, texel, 0), 0.0, 1.0);
    float redWeight = lumaWeights.x;
    float blueWeight = lumaWeights.y;
    float luma = redWeight * color.r + (1.0 - redWeight - blueWeight) * color.g + blueWeight * color.b;
    float value = color.a * kFullSpan;
    if (plane == kY) {
        value = lumaBlack() + lumaSpan() * luma;
    } else if (plane == kU) {
        value = kChromaZero + chromaSpan() * (color.b - luma) / (2.0 * (1.0 - blueWeight));
    } else if (plane == kV) {
        value = kChromaZero + chromaSpan() * (color.r - luma) / (2.0 * (1.0 - redWeight));
    }
    code = uvec4(uint(clamp(floor(value + 0.5), 0.0, kFullSpan)), 0u, 0u, 1u);
}
)glsl",
                             "YUVTextures"};

// Inverts kFromRgb: red and blue come from the colour differences, then green from the luma
// equation. Limited codes 235, 128, 128 give luma 219 / 219 = 1 and no differences, hence white.
// The shift picks the covering chroma sample, so with a shift of 1 columns 4 and 5 both read
// column 2. The final clamp matters for codes outside the nominal range: limited luma 255 would
// give 239 / 219, about 1.09.
const ShaderSources kToRgb{"YUVConverterToRgb", VShader::Id::FullFrame, std::string(kCodes) + R"glsl(
uniform usampler2D planeY;
uniform usampler2D planeU;
uniform usampler2D planeV;
uniform usampler2D planeA;
uniform bool withAlpha;
uniform ivec2 log2Chroma;

void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    ivec2 chromaTexel = ivec2(texel.x >> log2Chroma.x, texel.y >> log2Chroma.y);
    float luma = (float(texelFetch(planeY, texel, 0).r) - lumaBlack()) / lumaSpan();
    float blueDifference = (float(texelFetch(planeU, chromaTexel, 0).r) - kChromaZero) / chromaSpan();
    float redDifference = (float(texelFetch(planeV, chromaTexel, 0).r) - kChromaZero) / chromaSpan();
    float redWeight = lumaWeights.x;
    float blueWeight = lumaWeights.y;
    float red = luma + 2.0 * (1.0 - redWeight) * redDifference;
    float blue = luma + 2.0 * (1.0 - blueWeight) * blueDifference;
    float green = (luma - redWeight * red - blueWeight * blue) / (1.0 - redWeight - blueWeight);
    float alpha = withAlpha ? float(texelFetch(planeA, texel, 0).r) / kFullSpan : 1.0;
    gl_FragColor = clamp(vec4(red, green, blue, alpha), 0.0, 1.0);
}
)glsl",
                           "YUVTextures"};

// Code 128 becomes 128 / 255, which an 8-bit normalized texel stores as 128 again, so no code is
// lost.
const ShaderSources kToNormalized{"YUVTexturesToNormalized", VShader::Id::FullFrame, R"glsl(
uniform usampler2D plane;

void main() {
    float value = float(texelFetch(plane, ivec2(gl_FragCoord.xy), 0).r) / 255.0;
    gl_FragColor = vec4(value, 0.0, 0.0, 1.0);
}
)glsl",
                                  "YUVTextures"};

// Adding 0.5 before floor rounds to the nearest code. Truncation alone could turn a value that
// comes back as 127.9999 into 127.
const ShaderSources kToInteger{"YUVTexturesToInteger", VShader::Id::FullFrame, R"glsl(
uniform sampler2D plane;
out uvec4 code;

void main() {
    float value = texelFetch(plane, ivec2(gl_FragCoord.xy), 0).r;
    code = uvec4(uint(clamp(floor(value * 255.0 + 0.5), 0.0, 255.0)), 0u, 0u, 1u);
}
)glsl",
                               "YUVTextures"};

// Rounds up: a side of 5 with a shift of 1 gives (5 + 2 - 1) >> 1 = 3, so the last column has a
// sample of its own. A shift of 0 returns the side unchanged.
int ChromaSide(int side, uint8_t log2) {
    return (side + (1 << log2) - 1) >> log2;
}

// The program must already be in use, with its uniforms set and inputs bound. The framebuffer
// belongs to the storage and is shared, so the target is attached anew for every draw.
void Draw(const ShaderProgram& program, const Texture& target, const ShaderStorage& storage) {
    storage.FBO().Attach(target);
    storage.Quad().Activate();
    storage.Quad().Draw(program);
}

/// Integer textures are complete only with nearest sampling.
void ReadWhole(Texture& texture, int unit) {
    // Tweak lasts only until the end of the current task, so it is repeated at every read. It also
    // changes the texture object, which is why the converters take their input planes as
    // non-const.
    texture.Tweak(Texture::Params::Nearest());
    texture.Use(unit);
}

// x is the weight of red and y that of blue. Green has the rest, for BT.709 1 - 0.2126 - 0.0722 =
// 0.7152, which the shaders work out themselves.
constexpr glm::vec2 kBT709{0.2126F, 0.0722F};
constexpr glm::vec2 kBT601{0.299F, 0.114F};
constexpr glm::vec2 kBT2020{0.2627F, 0.0593F};

}  // namespace

glm::vec2 LumaWeights(uint32_t matrix) {
    switch (matrix) {
        case 5:
        case 6:
            return kBT601;
        case 9:
        case 10:
            return kBT2020;
        default:
            return kBT709;
    }
}

void YUVTextures::AllocateAsIntegerTextures(const Conf::FrameInfo& info, uint32_t matrix,
                                            const PixFmtDescription& description) {
    Allocate(info, matrix, description, true);
}

void YUVTextures::AllocateAsNormalizedTextures(const Conf::FrameInfo& info, uint32_t matrix,
                                               const PixFmtDescription& description) {
    Allocate(info, matrix, description, false);
}

void YUVTextures::Allocate(const Conf::FrameInfo& info, uint32_t matrix, const PixFmtDescription& description,
                           bool integer) {
    // Fewer than three planes means that chroma is interleaved or absent, which the
    // one-texture-a-component layout cannot hold.
    if (description.HasFlag(PixFmtDescription::IsRGB) || description.planes < 3) {
        throw std::invalid_argument(
            fmt::format("Pixel format {} is not a planar YUV format", static_cast<uint32_t>(description.format)));
    }
    const GLenum internalFormat = integer ? GL_R8UI : GL_R8;
    const int chromaWidth = ChromaSide(info.width, description.log2ChromaWidth);
    const int chromaHeight = ChromaSide(info.height, description.log2ChromaHeight);
    std::vector<TexturePtr> planes{Texture::Create(info.width, info.height, internalFormat),
                                   Texture::Create(chromaWidth, chromaHeight, internalFormat),
                                   Texture::Create(chromaWidth, chromaHeight, internalFormat)};
    if (description.HasFlag(PixFmtDescription::HasAlpha)) {
        planes.push_back(Texture::Create(info.width, info.height, internalFormat));
    }
    // The members change only after every texture has been created, so an exception from Create
    // leaves the earlier planes and their description in place.
    planes_ = std::move(planes);
    info_ = info;
    matrix_ = matrix;
    // Only the address is kept, and ToNormalized and ToInteger dereference it later, so the
    // description must outlive this object.
    description_ = &description;
    integer_ = integer;
}

Texture& YUVTextures::Get(Plane plane) const {
    // Covers alpha on a three-plane layout, and every plane before the first allocation, when the
    // vector is empty.
    if (plane >= planes_.size()) {
        throw std::logic_error(fmt::format("The YUV planes have no plane {}", static_cast<std::size_t>(plane)));
    }
    return *planes_[plane];
}

YUVTextures YUVTextures::ToNormalized(const ShaderStorage& storage) const {
    if (!IsAllocated() || !integer_) {
        throw std::logic_error("Only integer YUV planes convert to normalized ones");
    }
    YUVTextures normalized;
    // IsAllocated was checked above, and planes exist only after Allocate has set description_, so
    // the pointer is not null here. The new set gets the same layout, which lets the loop pair
    // planes by index.
    normalized.AllocateAsNormalizedTextures(info_, matrix_, *description_);
    const ShaderProgram& program = storage.MakeShader(kToNormalized);
    program.Use();
    program.Uniform("plane", 0);
    for (std::size_t i = 0; i < planes_.size(); ++i) {
        ReadWhole(*planes_[i], 0);
        Draw(program, *normalized.planes_[i], storage);
    }
    return normalized;
}

YUVTextures YUVTextures::ToInteger(const ShaderStorage& storage) const {
    if (!IsAllocated() || integer_) {
        throw std::logic_error("Only normalized YUV planes convert to integer ones");
    }
    YUVTextures integer;
    integer.AllocateAsIntegerTextures(info_, matrix_, *description_);
    const ShaderProgram& program = storage.MakeShader(kToInteger);
    program.Use();
    program.Uniform("plane", 0);
    for (std::size_t i = 0; i < planes_.size(); ++i) {
        // No nearest sampling is needed here: GL_R8 is complete with the default linear filter,
        // and texelFetch ignores filtering.
        planes_[i]->Use(0);
        Draw(program, *integer.planes_[i], storage);
    }
    return integer;
}

YUVConverter::YUVConverter(const ShaderStorage& storage, uint32_t matrix, ColorRange range, uint8_t log2ChromaWidth,
                           uint8_t log2ChromaHeight)
    : storage_(storage),
      matrix_(matrix),
      range_(range),
      log2ChromaWidth_(log2ChromaWidth),
      log2ChromaHeight_(log2ChromaHeight) {}

void YUVConverter::ToYUVA(const Texture& rgba, Texture& y, Texture& u, Texture& v, Texture& a) const {
    ToYUV(rgba, y, u, v);
    // Alpha takes the shader's fallback branch: it is scaled by 255 whatever the colour range, so
    // opaque is 255 even where white luma is 235.
    FromRgb(rgba, a, YUVTextures::A);
}

void YUVConverter::ToYUV(const Texture& rgb, Texture& y, Texture& u, Texture& v) const {
    FromRgb(rgb, y, YUVTextures::Y);
    FromRgb(rgb, u, YUVTextures::U);
    FromRgb(rgb, v, YUVTextures::V);
}

void YUVConverter::ToRGBA(Texture& y, Texture& u, Texture& v, Texture& a, const Texture& target) const {
    IntoRgb(y, u, v, &a, target);
}

void YUVConverter::ToRGB(Texture& y, Texture& u, Texture& v, const Texture& target) const {
    IntoRgb(y, u, v, nullptr, target);
}

// Renders one plane a call. The target's size decides which texels are computed, so chroma planes
// must have the rounded-up size that matches the converter's shifts. Nothing here checks that.
void YUVConverter::FromRgb(const Texture& source, Texture& plane, YUVTextures::Plane which) const {
    const ShaderProgram& program = storage_.MakeShader(kFromRgb);
    program.Use();
    program.Uniform("rgb", 0);
    // The shader compares this number with its own kY, kU and kV, so the values of
    // YUVTextures::Plane and those constants have to change together.
    program.Uniform("plane", static_cast<int>(which));
    program.Uniform("log2Chroma", glm::ivec2(log2ChromaWidth_, log2ChromaHeight_));
    program.Uniform("lumaWeights", LumaWeights(matrix_));
    program.Uniform("limitedRange", range_ == ColorRange::Limited);
    source.Use(0);
    Draw(program, plane, storage_);
}

// A null `a` makes the result opaque. The planes must be integer ones, since the shader reads them
// through usampler2D.
void YUVConverter::IntoRgb(Texture& y, Texture& u, Texture& v, Texture* a, const Texture& target) const {
    const ShaderProgram& program = storage_.MakeShader(kToRgb);
    program.Use();
    program.Uniform("planeY", 0);
    program.Uniform("planeU", 1);
    program.Uniform("planeV", 2);
    program.Uniform("planeA", 3);
    program.Uniform("withAlpha", a != nullptr);
    program.Uniform("log2Chroma", glm::ivec2(log2ChromaWidth_, log2ChromaHeight_));
    program.Uniform("lumaWeights", LumaWeights(matrix_));
    program.Uniform("limitedRange", range_ == ColorRange::Limited);
    // The unit numbers here repeat the sampler uniforms set above; changing one side alone would
    // swap planes.
    ReadWhole(y, 0);
    ReadWhole(u, 1);
    ReadWhole(v, 2);
    // Without alpha the luma plane stands in, so that no unit holds a float texture for the
    // integer sampler.
    ReadWhole(a != nullptr ? *a : y, 3);
    Draw(program, target, storage_);
}

}  // namespace Kelpin::Ogl
