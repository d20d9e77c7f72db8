/*
 * Places a source rectangle of the input in an output rectangle of a frame that keeps the given
 * size. Both AdjustOutputFormat and CreateDst choose RGBA, so the two agree.
 */
#include "effects/geometry/GeometryEffects.h"
#include "effects/geometry/GeometryQuads.h"

namespace Kelpin::Ogl {

// Round the output rectangle the frame is transparent, whatever the input.
void EffectSubFrame::AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) {
    format->SetPixelFormat(PixFmt::RGBA);
}

DataVideoPtr EffectSubFrame::CreateDst(const Conf::ColorSpace& colorSpace, PixFmt /*format*/,
                                       const Conf::FrameInfo& info, double /*progress*/) {
    return DataVideoOGL::Create(colorSpace, PixFmt::RGBA, info);
}

void EffectSubFrame::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const Proc::Rectangle& source = settings.GetSourceRect();
    const Proc::Rectangle& output = settings.GetOutputRect();
    // Turns a share of the frame into a clip coordinate: 0 gives -1, 0.25 gives -0.5, 1 gives 1.
    const auto clip = [](double share) { return 2 * share - 1; };
    // Has to precede the draw, which covers the output rectangle only.
    AttachCleared(*dst, storage);
    DynamicQuad quad;
    quad.Draw(src,
              RectangleQuad(source[0], source[1], source[2], source[3], clip(output[0]), clip(output[1]),
                            clip(output[2]), clip(output[3])),
              storage);
}

}  // namespace Kelpin::Ogl
