#include <algorithm>
#include <cmath>

#include "effects/color/SimpleColorEffects.h"
#include "framework/Pass.h"
#include "helpers/VideoRanges.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSourceKeeper program{"EffectShiftLuma", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float k;
uniform float x0;
uniform float y0;

void main() {
    vec4 yuva = kelpin_ClampSDR_(kelpin_RGBA2YUVA_(texture2D(tex, TexCoord0)));
    float luma = k * (yuva.x - x0) + y0;
    gl_FragColor = kelpin_ClampSDR_(kelpin_YUVA2RGBA_(kelpin_ClampSDR_(vec4(luma, yuva.yzw))));
}
)glsl",
                                 "EffectShiftLuma"};

struct LumaLine {
    double k;
    float x0;
    float y0;
};

/// A shift as whole code values; shifts far outside the range are held to a bound that keeps the
/// arithmetic in integers.
int CodeShift(float shift) {
    constexpr float kPercent = 100.0F;
    constexpr float kBound = 10.0F;
    return std::isfinite(shift) ? static_cast<int>(std::clamp(shift, -kBound, kBound) * kPercent) : 0;
}

/// The straight line through (input black, output black) and (input white, output white).
LumaLine MakeLine(float blackShift, float whiteShift) {
    const int black = CodeShift(blackShift);
    const int white = CodeShift(whiteShift);
    const int lo = static_cast<int>(Proc::MPEG_I_RANGE.first);
    const int hi = static_cast<int>(Proc::MPEG_I_RANGE.second);
    const int outputBlack = lo + std::max(black, 0);
    const int inputBlack = lo + std::max(-black, 0);
    const int outputWhite = hi + std::min(white, 0) - 1;
    const int inputWhite = hi - std::max(white, 0) - 1;
    constexpr float kLevels = 255.0F;
    if (inputWhite <= inputBlack) {
        // The input points meet or cross: a hard step half way between them, kept on a half code
        // so that no 8-bit grey lands on it and comes out half way.
        constexpr double kStep = 1e6;
        const float middle = std::floor(static_cast<float>(inputBlack + inputWhite) * 0.5F) + 0.5F;
        return {kStep, middle / kLevels, (outputBlack + outputWhite) * 0.5F / kLevels};
    }
    return {static_cast<double>(outputWhite - outputBlack) / static_cast<double>(inputWhite - inputBlack),
            static_cast<float>(inputBlack) / kLevels, static_cast<float>(outputBlack) / kLevels};
}

}  // namespace

void EffectShiftLuma::Processing(FramePtr& dst, DataVideoPtr& src, double time, double progress,
                                 const ShaderStorage& storage, OglCache* cache) {
    if (ProcessedInColorSpace(Conf::ColorSpace::BT709, dst, src, time, progress, storage, cache)) {
        return;
    }
    const auto settings = CopySettings();
    const LumaLine line = MakeLine(settings.blackShift, settings.whiteShift);
    Pass(storage, program)
        .PerPixel("tex", src)
        .Uniform("k", line.k)
        .Uniform("x0", line.x0)
        .Uniform("y0", line.y0)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
