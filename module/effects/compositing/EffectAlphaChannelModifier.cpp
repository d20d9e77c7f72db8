/*
 * Draws the source with its alpha multiplied by one factor for the whole frame, worked out on the
 * CPU from the progress. AdjustOutputFormat and CreateDst both choose RGBA whatever format they
 * are given, because the scaled alpha would be lost in a frame without that channel.
 */
#include <algorithm>
#include <cmath>

#include "effects/compositing/AlphaEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSourceKeeper program{"EffectAlphaChannelModifier", AlphaScaleFullFrameVertex(), kAlphaScaleFragment,
                                 "EffectAlphaChannelModifier"};

/// Rises from 0 at the start to the multiplier at mid-clip and falls back to 0 at the end, capped
/// to 0..1.
double AlphaScale(double progress, double power, double multiplier) {
    const double distanceFromEnd = progress < 0.5 ? progress : std::abs(progress - 1.0);
    // Power 2 and multiplier 3 at progress 0.25 give 0.5 * 0.5 * 3 = 0.75, and the same at 0.75.
    // At mid-clip the 3 is cut to 1, so large multipliers make a plateau.
    const double scale = std::pow(2.0 * distanceFromEnd, power) * multiplier;
    return std::clamp(scale, 0.0, 1.0);
}

}  // namespace

void EffectAlphaChannelModifier::AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) {
    format->SetPixelFormat(PixFmt::RGBA);
}

DataVideoPtr EffectAlphaChannelModifier::CreateDst(const Conf::ColorSpace& colorSpace, PixFmt /*format*/,
                                                   const Conf::FrameInfo& info, double /*progress*/) {
    return DataVideoOGL::Create(colorSpace, PixFmt::RGBA, info);
}

void EffectAlphaChannelModifier::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double progress,
                                            const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const double alphaScale = AlphaScale(progress, settings.GetPowerScale(), settings.GetAdditionalMultiplier());
    Pass(storage, program).PerPixel("tex", src).Uniform("alphaScale", alphaScale).DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
