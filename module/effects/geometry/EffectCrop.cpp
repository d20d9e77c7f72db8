/*
 * Cuts a rectangle out of the frame and makes it the whole output. The announced format and the
 * created frame both take their size from CroppedFrame, so they agree as long as the settings do;
 * Processing then fills the frame from the matching part of the input.
 */
#include "effects/geometry/GeometryEffects.h"
#include "effects/geometry/GeometryQuads.h"
#include "framework/Errors.h"

namespace Kelpin::Ogl {
namespace {

Conf::FrameInfo CroppedFrame(const Proc::SettingsEffectCrop& settings, const Conf::FrameInfo& input) {
    const Conf::FrameInfo output = settings.GetOutputFrame(input);
    // An empty result stops here with an error, before a frame without pixels can be created.
    if (output.width <= 0 || output.height <= 0) {
        THROW_EFFECT_EXCEPTION("The crop rectangle lies outside the frame");
    }
    return output;
}

}  // namespace

void EffectCrop::AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) {
    format->SetFrameInfo(CroppedFrame(CopySettings(), format->GetFrameInfo()));
    // The same choice of RGBA or RGB as in CreateDst; change both together, or the announced
    // format no longer matches the frames.
    format->SetPixelFormat(HasAlpha(format->GetPixelFormat()) ? PixFmt::RGBA : PixFmt::RGB);
}

DataVideoPtr EffectCrop::CreateDst(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
                                   double /*progress*/) {
    return DataVideoOGL::Create(colorSpace, HasAlpha(format) ? PixFmt::RGBA : PixFmt::RGB,
                                CroppedFrame(CopySettings(), info));
}

void EffectCrop::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                            const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const Conf::FrameInfo input = src->GetFrameInfo();
    // The output's size was fixed when the frame was made; the corner follows the settings now.
    const Conf::FrameInfo& output = dst->GetFrameInfo();
    const auto width = static_cast<double>(input.width);
    const auto height = static_cast<double>(input.height);
    const double u0 = settings.cropX / width;
    const double v0 = settings.cropY / height;
    // The far edge is the corner plus the output's own size, so the scale stays 1:1. With an input
    // 1920 wide, cropX 480 and an output 960 wide, u runs from 0.25 to 0.75.
    const double u1 = (static_cast<double>(settings.cropX) + output.width) / width;
    const double v1 = (static_cast<double>(settings.cropY) + output.height) / height;
    storage.FBO().Attach(dst->GetFirstTexture());
    DynamicQuad quad;
    quad.Draw(src, RectangleQuad(u0, v0, u1, v1), storage);
}

}  // namespace Kelpin::Ogl
