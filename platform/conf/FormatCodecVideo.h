#pragma once
// The output format of a video effect, which the application asks an effect to adjust.

#include <string>

#include "conf/ColorSpace.h"
#include "conf/PixFmt.h"
#include "foundation/RefCount.h"

namespace Kelpin::Conf {

class IFormatCodecVideo : public IRefCountable {
public:
    virtual PixFmt GetPixelFormat() const = 0;
    virtual void SetPixelFormat(PixFmt format) = 0;
    virtual bool HasAlpha() const = 0;
    virtual ColorSpace GetColorSpace() const = 0;
    virtual void SetColorSpace(const ColorSpace& colorSpace) = 0;
    virtual FrameInfo GetFrameInfo() const = 0;
    virtual void SetFrameInfo(const FrameInfo& info) = 0;
};

boost::intrusive_ptr<IFormatCodecVideo> MakeFormatCodecVideo(PixFmt format, const ColorSpace& colorSpace,
                                                             const FrameInfo& info);

struct IPreset {
    /// The key under which a preset's property tree names the implementation it was made for.
    static const std::string KEY_TYPE_ID;
};

}  // namespace Kelpin::Conf

namespace Kelpin::Proc {

struct ImplNames {
    /// The implementation name of the OpenGL effects.
    static const std::string OGL;
};

}  // namespace Kelpin::Proc
