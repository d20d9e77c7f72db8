/*
 * Chooses destination formats for the one-, two- and list-input algorithm bases, refuses inputs
 * that do not fit together, and lets a one-input effect draw in a colour space other than its
 * frame's. In the one- and two-input bases AdjustOutputFormat and CreateDst follow the same alpha
 * rule, so the announced format and the created frame agree. The colour-space detour comes later,
 * while the frame is drawn: it converts the input, calls the effect's own Processing and converts
 * the result into the destination.
 */
#include "framework/EffectAlgorithm.h"

#include "framework/Errors.h"
#include "ogl/ColorConversion.h"
#include "settings/framework/FrameworkSettings.h"

namespace Kelpin::Ogl {
namespace {

PixFmt OutputFormat(bool alpha) {
    return alpha ? PixFmt::RGBA : PixFmt::RGB;
}

}  // namespace

void OneInputEffectAlgorithm::AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) {
    format->SetPixelFormat(OutputFormat(HasAlpha(format->GetPixelFormat())));
}

DataVideoPtr OneInputEffectAlgorithm::CreateDst(const Conf::ColorSpace& colorSpace, PixFmt format,
                                                const Conf::FrameInfo& info, double /*progress*/) {
    return DataVideoOGL::Create(colorSpace, OutputFormat(HasAlpha(format)), info);
}

void OneInputEffectAlgorithm::ProcessInColorSpace(const Proc::SettingsColorSpaceConverter& target, FramePtr& dst,
                                                  DataVideoPtr& src, double time, double progress,
                                                  const ShaderStorage& storage, OglCache* cache) {
    const Conf::ColorSpace space = target.GetDestinationColorSpace();
    auto record = [&](const Conf::ColorSpace& from, const Conf::ColorSpace& to) {
        Proc::ColorConversionInfo info(from, to);
        info.linearMode = target.GetLinearMode();
        info.toneMapping = target.GetToneMapping();
        return info;
    };

    // A second pointer, so that the caller's src keeps its own frame when a converted one takes
    // its place here.
    DataVideoPtr input = src;
    if (!(src->GetColorSpace() == space)) {
        input = DataVideoOGL::Create(space, PixFmt::RGBAHalf, src->GetFrameInfo());
        input->FrameData()->Allocate();
        FramePtr picture = src->FrameData();
        if (!PixFmtDescription::Find(picture->GetPixelFormat())->HasFlag(PixFmtDescription::IsRGB)) {
            picture = picture->ConvertToRGBA(storage);
        }
        // Attached after ConvertToRGBA, so that this texture is the target when ConvertColorSpace
        // draws, whatever the earlier conversion attached for itself.
        storage.FBO().Attach(input->FrameData()->GetFirstTexture());
        ConvertColorSpace(*picture, record(src->GetColorSpace(), space), storage);
    }
    FramePtr output = dst;
    if (!(dst->GetColorSpace() == space)) {
        output = Frame::CreateIntermediate(space, PixFmt::RGBAHalf, dst->GetFrameInfo());
    }
    Processing(output, input, time, progress, storage, cache);
    // The frames differ when an intermediate was made above. If dst was in the target space
    // already, Processing was handed dst itself and there is nothing to convert back.
    if (output != dst) {
        storage.FBO().Attach(dst->GetFirstTexture());
        ConvertColorSpace(*output, record(space, dst->GetColorSpace()), storage);
    }
}

// A Processing override can call this first without endless recursion: the nested Processing gets
// an input already in the wanted space, so the second call returns false and the effect draws.
// Testing src is enough for frames from the default CreateDst, which gives dst the source's colour
// space.
bool OneInputEffectAlgorithm::ProcessedInColorSpace(const Conf::ColorSpace& space, FramePtr& dst, DataVideoPtr& src,
                                                    double time, double progress, const ShaderStorage& storage,
                                                    OglCache* cache) {
    if (src->GetColorSpace() == space) {
        return false;
    }
    ProcessInColorSpace(Proc::SettingsColorSpaceConverter(space), dst, src, time, progress, storage, cache);
    return true;
}

void TwoInputEffectAlgorithm::AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) {
    format->SetPixelFormat(PixFmt::RGBA);
}

// Compares width, height and colour space and nothing else: 1920x1080 with 1920x1088 throws, while
// a difference in pixel format passes.
void TwoInputEffectAlgorithm::CheckInputFrames(const DataVideoPtr& first, const DataVideoPtr& second) {
    const Conf::FrameInfo a = first->GetFrameInfo();
    const Conf::FrameInfo b = second->GetFrameInfo();
    if (a.width != b.width || a.height != b.height) {
        THROW_EFFECT_EXCEPTION("Both frames must have the same size to operate");
    }
    if (!(first->GetColorSpace() == second->GetColorSpace())) {
        THROW_EFFECT_EXCEPTION("Both frames must have the same color space to operate");
    }
}

DataVideoPtr TwoInputEffectAlgorithm::CreateDst(const DataVideoPtr& first, const DataVideoPtr& second,
                                                double /*progress*/) {
    CheckInputFrames(first, second);
    return DataVideoOGL::Create(first->GetColorSpace(), PixFmt::RGBA, first->GetFrameInfo());
}

void VarInputEffectAlgorithm::AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) {
    format->SetPixelFormat(OutputFormat(HasAlpha(format->GetPixelFormat())));
}

// One input with alpha is enough: RGB, RGBA, RGB gives RGBA. Sizes are not compared; the output
// takes its frame info from the first input, so the list's order matters.
DataVideoPtr VarInputEffectAlgorithm::CreateDst(const std::vector<DataVideoPtr>& inputs, double /*progress*/) {
    if (inputs.empty()) {
        THROW_EFFECT_EXCEPTION("All frames data must be present");
    }
    const Conf::ColorSpace space = inputs.front()->GetColorSpace();
    bool alpha = false;
    for (const auto& input : inputs) {
        if (!(input->GetColorSpace() == space)) {
            THROW_EFFECT_EXCEPTION("All frames must have the same color space to operate");
        }
        alpha = alpha || HasAlpha(input->GetPixelFormat());
    }
    return DataVideoOGL::Create(space, OutputFormat(alpha), inputs.front()->GetFrameInfo());
}

}  // namespace Kelpin::Ogl
