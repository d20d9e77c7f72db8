/*
 * Holds a video effect's output format as three independent values behind a reference-counted
 * interface, and defines two shared name strings. The class is local, so other code gets one
 * through the factory and changes it through the interface.
 */
#include "conf/FormatCodecVideo.h"

namespace Kelpin::Conf {
namespace {

class FormatCodecVideo final : public RefCounted<IFormatCodecVideo> {
public:
    FormatCodecVideo(PixFmt format, const ColorSpace& colorSpace, const FrameInfo& info)
        : format_(format), colorSpace_(colorSpace), info_(info) {}

    PixFmt GetPixelFormat() const override { return format_; }
    void SetPixelFormat(PixFmt format) override { format_ = format; }
    // Worked out from the current format on each call, so it follows SetPixelFormat. The qualified
    // name is needed because this member hides the free function.
    bool HasAlpha() const override { return Kelpin::HasAlpha(format_); }
    ColorSpace GetColorSpace() const override { return colorSpace_; }
    void SetColorSpace(const ColorSpace& colorSpace) override { colorSpace_ = colorSpace; }
    FrameInfo GetFrameInfo() const override { return info_; }
    void SetFrameInfo(const FrameInfo& info) override { info_ = info; }

private:
    PixFmt format_;
    ColorSpace colorSpace_;
    FrameInfo info_;
};

}  // namespace

boost::intrusive_ptr<IFormatCodecVideo> MakeFormatCodecVideo(PixFmt format, const ColorSpace& colorSpace,
                                                             const FrameInfo& info) {
    // The conversion to intrusive_ptr adds a reference for the caller.
    return new FormatCodecVideo(format, colorSpace, info);
}

const std::string IPreset::KEY_TYPE_ID = "typeId";

}  // namespace Kelpin::Conf

namespace Kelpin::Proc {

const std::string ImplNames::OGL = "OGL";

}  // namespace Kelpin::Proc
