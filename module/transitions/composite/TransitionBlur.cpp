#include <algorithm>

#include "framework/Pass.h"
#include "transitions/composite/CompositeTransitions.h"

namespace Kelpin::Ogl {
namespace {

/// The blur radius, as a share of the longer side, that gives a width of 0.5 texel at amount 0
/// and about 2.2 texels at amount 1.
double BlurRadius(double amount, const Conf::FrameInfo& info) {
    constexpr double kWidthPerAmount = 1.6666666666666667;
    constexpr double kSmallestWidth = 0.5;
    constexpr double kWidthToRadius = 3.0;
    return (amount * kWidthPerAmount + kSmallestWidth) * kWidthToRadius / std::max(info.width, info.height);
}

}  // namespace

void TransitionBlur::Blur(FramePtr& target, DataVideoPtr& input, double amount, double time,
                          const ShaderStorage& storage, OglCache* cache) {
    blur_.SetSettings(Proc::SettingsEffectBlurGaussian(BlurRadius(amount, input->GetFrameInfo())));
    blur_.Processing(target, input, time, amount, storage, cache);
}

void TransitionBlur::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double time, double progress,
                                const ShaderStorage& storage, OglCache* cache) {
    using Direction = Proc::SettingsTransitionBlur::Direction;
    const auto settings = CopySettings();
    FramePtr blurred = dst->AllocateIntermediate();
    FramePtr mixFrom;
    FramePtr mixTo;
    double weight = progress;
    if (settings.GetDirection() == Direction::Both) {
        FramePtr incomingFrame =
            Frame::CreateIntermediate(dst->GetColorSpace(), dst->GetPixelFormat(), second->GetFrameInfo());
        Blur(incomingFrame, second, 1.0 - progress, time, storage, cache);
        Blur(blurred, first, progress, time, storage, cache);
        mixFrom = blurred;
        mixTo = incomingFrame->ConvertToRGBA(storage);
    } else if (settings.GetDirection() == Direction::FocusIncoming) {
        Blur(blurred, second, 1.0 - progress, time, storage, cache);
        mixFrom = blurred;
        mixTo = first->FrameData()->ConvertToRGBA(storage);
        weight = 1.0 - progress;
    } else {
        Blur(blurred, first, progress, time, storage, cache);
        mixFrom = blurred;
        mixTo = second->FrameData()->ConvertToRGBA(storage);
    }
    Pass(storage, BuiltinProgram::Mix)
        .PerPixel("tex0", mixFrom)
        .PerPixel("tex1", mixTo)
        .Uniform("extAlpha", static_cast<float>(weight))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
