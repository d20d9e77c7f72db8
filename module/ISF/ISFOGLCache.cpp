/*
 * Sizes, checks and allocates the render targets of a description's passes. AddItem works out how
 * many bytes are left and builds an item; its constructor evaluates the size expressions by
 * drawing two pixels with a generated shader and reading them back, checks the result against the
 * limits and only then allocates. Reset has to come before the targets of another configuration or
 * output are added, since AddItem adds to the bytes already counted.
 */
#include "ISF/ISFOGLCache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <fmt/format.h>

#include "framework/Errors.h"
#include "helpers/ISFNames.h"

namespace Kelpin::Ogl::ISF {
namespace {

constexpr uint64_t kFnvPrime = 1099511628211ULL;

// Writes the pass's width to pixel 0 and its height to pixel 1, a byte a channel, lowest first.
const std::string kUIntToCharBits = R"glsl(varying vec2 TexCoord0;
uniform int width;

const float MAX_VALUE = 255.;

vec4 UIntToCharBits(uint value) {
    vec4 bytes = vec4(float(value & 0xFFu), float((value >> 8u) & 0xFFu), float((value >> 16u) & 0xFFu),
                      float((value >> 24u) & 0xFFu));
    return bytes / MAX_VALUE;
}

// The two functions below are given their bodies when a pass's size is evaluated.
uint GetWidth();
uint GetHeight();

void main() {
    int index = int(TexCoord0.x * float(width));
    if (index == 0) {
        gl_FragColor = UIntToCharBits(GetWidth());
    } else if (index == 1) {
        gl_FragColor = UIntToCharBits(GetHeight());
    } else {
        gl_FragColor = vec4(0.);
    }
}
)glsl";

// With coordinates running from 0 to 1, the two pixel centres lie at 0.25 and 0.75; times 2 and
// truncated they give the indexes 0 and 1 that the shader tests.
constexpr int kEvaluationPixels = 2;

uint32_t LittleEndian(const std::array<uint8_t, 8>& bytes, std::size_t first) {
    // The casts come before the shifts, as a byte of 128 or more shifted by 24 would not fit an
    // int. 1920 arrives as 128, 7, 0, 0: 128 + 7 * 256.
    return static_cast<uint32_t>(bytes[first]) | (static_cast<uint32_t>(bytes[first + 1]) << 8U) |
           (static_cast<uint32_t>(bytes[first + 2]) << 16U) | (static_cast<uint32_t>(bytes[first + 3]) << 24U);
}

/// A target smaller than the output is halved once more, as stored descriptions expect.
int AdjustSize(uint32_t evaluated, int output) {
    auto size = static_cast<int64_t>(evaluated);
    const auto half = static_cast<int64_t>(static_cast<float>(size) * 0.5F);
    // On an output of 1920, 960 becomes 480 and 961 becomes 481, while 1920 and 3000 stay as they
    // are.
    if (size < output && size > half) {
        size -= half;
    }
    return static_cast<int>(std::min<int64_t>(size, INT32_MAX));
}

/// The number of the line of `text` on which `word` first stands, counting from 1.
int LineOf(const std::string& text, const std::string& word) {
    // The word must be in the text, or the range counted has no valid end.
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(text.find(word)), '\n'));
}

/// What the user wrote wrong, when the program that evaluates a pass's size does not build: the
/// expression that the driver's first error points at, and that error.
std::string SizeFailure(const PassElement& pass, const std::string& fragment, const std::string& failure) {
    const std::string first = failure.substr(0, failure.find('\n'));
    // The driver's error reads "0:LINE(COLUMN): error: REASON".
    std::string reason = first;
    int line = 0;
    if (const auto mark = first.find("error: "); mark != std::string::npos) {
        reason = first.substr(mark + 7);
        if (const auto at = first.rfind(": 0:", mark); at != std::string::npos) {
            // Skips the four characters of ": 0:" and stops at the bracket, so ": 0:17(5): error:
            // " gives 17.
            line = std::atoi(first.c_str() + at + 4);
        }
    }
    const bool width = line == LineOf(fragment, "GetWidth() {");
    const bool height = line == LineOf(fragment, "GetHeight() {");
    std::string expressions;
    if (width || (!height && !pass.widthSource.empty())) {
        expressions = fmt::format("WIDTH \"{}\"", pass.widthSource);
    }
    if (height || (!width && !pass.heightSource.empty())) {
        expressions += fmt::format("{}HEIGHT \"{}\"", expressions.empty() ? "" : " or ", pass.heightSource);
    }
    return fmt::format("The {} of {} is not a valid expression: {}", expressions, pass.place, reason);
}

}  // namespace

uint64_t TargetBytes(PixFmt format, const Conf::FrameInfo& info) {
    const uint64_t pixelBytes = format == PixFmt::RGBAHalf ? 8 : 4;
    // Multiplied in 64 bits, with a negative side taken as 0: 1920 x 1080 at 4 bytes is 8294400.
    return pixelBytes * static_cast<uint64_t>(std::max(info.width, 0)) *
           static_cast<uint64_t>(std::max(info.height, 0));
}

uint64_t HashText(const std::string& text, uint64_t hash) {
    for (const char c : text) {
        // The cast keeps a byte above 127 from being sign-extended into the upper bits where char
        // is signed. Hashing two texts in turn gives the hash of the two joined.
        hash ^= static_cast<uint8_t>(c);
        hash *= kFnvPrime;
    }
    return hash;
}

ISFOGLCacheItem::ISFOGLCacheItem(std::string name, PassElement pass, const Conf::ColorSpace& colorSpace, PixFmt format,
                                 const Conf::FrameInfo& info, const ShaderStorage& storage, uint64_t bytesLeft,
                                 uint64_t maxBytes)
    : targetName_(std::move(name)), pass_(std::move(pass)), frameInfo_(info), targetFrame_(Frame::Create()) {
    // With neither expression the target has exactly the output's size and no shader is built.
    if (!pass_.width.empty() || !pass_.height.empty()) {
        CalculateFrameInfo(storage);
    }
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    if (frameInfo_.width > limit || frameInfo_.height > limit) {
        THROW_KELPIN_EXCEPTION(
            fmt::format("The target of pass {} (\"{}\") would be {} x {} pixels, beyond the limit of "
                        "{} pixels a side",
                        pass_.index, targetName_, frameInfo_.width, frameInfo_.height, limit));
    }
    bytes_ = TargetBytes(format, frameInfo_);
    if (bytes_ > bytesLeft) {
        THROW_KELPIN_EXCEPTION(fmt::format(
            "The target of pass {} (\"{}\") would be {} x {} pixels, more than the {} MiB that one shader's "
            "targets may hold together",
            pass_.index, targetName_, frameInfo_.width, frameInfo_.height, maxBytes >> 20));
    }
    targetFrame_->Allocate(colorSpace, format, frameInfo_);
}

void ISFOGLCacheItem::CalculateFrameInfo(const ShaderStorage& storage) {
    const int outputWidth = frameInfo_.width;
    const int outputHeight = frameInfo_.height;
    // A missing expression becomes the output's own number, which AdjustSize leaves whole.
    std::string width = pass_.width.empty() ? std::to_string(outputWidth) : pass_.width;
    std::string height = pass_.height.empty() ? std::to_string(outputHeight) : pass_.height;
    Proc::ISF::ReplaceString(ISFParser::RenderSizeX(), std::to_string(outputWidth), width, true);
    Proc::ISF::ReplaceString(ISFParser::RenderSizeY(), std::to_string(outputHeight), height, true);

    std::string fragment = kUIntToCharBits;
    // The semicolon makes this match the declaration and not the call in main, where another
    // bracket follows the parentheses. The inner float() lets an integer expression reach round().
    Proc::ISF::ReplaceString("GetWidth();", "GetWidth() { return uint(round(float(" + width + "))); }", fragment,
                             false);
    Proc::ISF::ReplaceString("GetHeight();", "GetHeight() { return uint(round(float(" + height + "))); }", fragment,
                             false);
    // The sizes and expressions are part of the hashed text, so a text changed by another output
    // size gets another program name.
    const ShaderSources sources = ShaderSources::FromText("EffectISF_Passes" + std::to_string(HashText(fragment)),
                                                          VShader::Id::FullFrame, fragment, "ISFOGLCache");
    ShaderProgram* made = nullptr;
    try {
        made = &storage.MakeShader(sources);
    } catch (const std::exception& error) {
        THROW_KELPIN_EXCEPTION(SizeFailure(pass_, fragment, error.what()));
    }
    ShaderProgram& program = *made;

    evaluationFrame_ = Frame::Create();
    evaluationFrame_->Allocate(Conf::ColorSpace::BT709Linear, PixFmt::RGBA, {kEvaluationPixels, 1, 1, 1});
    storage.FBO().Attach(evaluationFrame_->GetFirstTexture());
    program.Use();
    program.Uniform("width", kEvaluationPixels);
    storage.Quad().Activate();
    storage.Quad().Draw(program);

    // Two pixels of four channels: bytes 0 to 3 hold the width and 4 to 7 the height.
    std::array<uint8_t, 8> bytes{};
    evaluationFrame_->GetFirstTexture().Download(GL_RGBA, GL_UNSIGNED_BYTE, bytes.data(), bytes.size());
    // A size of 0 would make no texture at all; it acts as 1.
    frameInfo_.width = std::max(AdjustSize(LittleEndian(bytes, 0), outputWidth), 1);
    frameInfo_.height = std::max(AdjustSize(LittleEndian(bytes, 4), outputHeight), 1);
}

uint64_t ISFOGLCache::MaxTargetBytes(PixFmt format, const Conf::FrameInfo& output) {
    constexpr uint64_t kFloor = uint64_t{1} << 30;
    constexpr uint64_t kOutputs = 16;
    // For 1920 x 1080 at 4 bytes a pixel, 16 frames are about 127 MiB and the 1 GiB floor applies;
    // for 7680 x 4320 at 8 bytes they are about 3.95 GiB and replace it.
    return std::max(kFloor, kOutputs * TargetBytes(format, output));
}

void ISFOGLCache::AddItem(const std::string& name, const PassElement& pass, const Conf::ColorSpace& colorSpace,
                          PixFmt format, const Conf::FrameInfo& info, const ShaderStorage& storage) {
    const uint64_t limit = MaxTargetBytes(format, info);
    // The min keeps the unsigned subtraction from wrapping. The vector may move its items as it
    // grows, so pointers from GetItem must not be kept across this call.
    items_.emplace_back(name, pass, colorSpace, format, info, storage, limit - std::min(limit, bytes_), limit);
    bytes_ += items_.back().Bytes();
}

void ISFOGLCache::Reset(uint64_t configuration, PixFmt format, const Conf::FrameInfo& info) {
    items_.clear();
    // The dropped targets no longer count against the limit of the next ones.
    bytes_ = 0;
    made_ = true;
    configuration_ = configuration;
    format_ = format;
    info_ = info;
}

}  // namespace Kelpin::Ogl::ISF
