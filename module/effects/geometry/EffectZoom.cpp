/*
 * Zooms from the whole frame into a rectangle and back out as progress runs from 0 to 1.
 * ZoomFactor gives the closeness, which Processing uses to blend the texture rectangle and fit it
 * into a cleared target. AdjustOutputFormat and CreateDst check the rectangle and derive the size
 * and format in the same way, so keep them in step.
 */
#include <algorithm>

#include "effects/geometry/GeometryEffects.h"
#include "effects/geometry/GeometryQuads.h"
#include "framework/Errors.h"

namespace Kelpin::Ogl {
namespace {

void CheckRectangle(const Proc::SettingsEffectZoom& settings) {
    if (!Proc::IsProperRectangle(settings.zoomRect)) {
        THROW_EFFECT_EXCEPTION("The zoom rectangle is empty or inverted");
    }
}

/// How far the view has closed in on the rectangle: 0 shows the whole frame, 1 the rectangle.
double ZoomFactor(const Proc::SettingsEffectZoom& settings, double progress) {
    // The strict tests keep a zero duration from dividing; where the two spans overlap, zooming in
    // wins. With a duration of 0.25, progress 0.1 gives 0.4.
    if (settings.zoomInDuration > progress) {
        return progress / settings.zoomInDuration;
    }
    if (settings.zoomOutDuration > 1 - progress) {
        return (1 - progress) / settings.zoomOutDuration;
    }
    return 1;
}

}  // namespace

void EffectZoom::AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) {
    const auto settings = CopySettings();
    CheckRectangle(settings);
    format->SetFrameInfo(settings.GetOutputFrame(format->GetFrameInfo()));
    format->SetPixelFormat(HasAlpha(format->GetPixelFormat()) ? PixFmt::RGBA : PixFmt::RGB);
}

DataVideoPtr EffectZoom::CreateDst(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
                                   double /*progress*/) {
    const auto settings = CopySettings();
    CheckRectangle(settings);
    return DataVideoOGL::Create(colorSpace, HasAlpha(format) ? PixFmt::RGBA : PixFmt::RGB,
                                settings.GetOutputFrame(info));
}

void EffectZoom::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double progress,
                            const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const double k = ZoomFactor(settings, progress);
    const Proc::Rectangle& rect = settings.zoomRect;
    const double x0 = k * rect[0];
    const double y0 = k * rect[1];
    // Blends from the frame's edge at 1 to the rectangle's: with k 0.5 and rect[2] 0.6, x1 is 0.8.
    const double x1 = k * rect[2] + (1 - k);
    const double y1 = k * rect[3] + (1 - k);
    double sx = 1;
    double sy = 1;
    if (!settings.cropToRect) {
        // The rectangle keeps its shape relative to the frame; its longer side fills the output.
        const double width = x1 - x0;
        const double height = y1 - y0;
        const double longer = std::max(width, height);
        // A 0.5 x 0.25 view gives sx 1 and sy 0.5, leaving cleared bars above and below.
        sx = width / longer;
        sy = height / longer;
    }
    AttachCleared(*dst, storage);
    DynamicQuad quad;
    quad.Draw(src, RectangleQuad(x0, y0, x1, y1, -sx, -sy, sx, sy), storage);
}

}  // namespace Kelpin::Ogl
