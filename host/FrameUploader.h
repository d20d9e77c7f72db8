#pragma once
// Frames on the CPU, and the application's frame uploader, which brings them to the GPU.

#include <cstdint>
#include <vector>

#include "proc/Effect.h"

namespace Kelpin::Host {

/// A picture in memory: rows tightly packed, row 0 at the top. Formats 2 and 26 hold bytes, 207
/// half floats.
class CpuFrame final : public RefCounted<Proc::DataVideoBase<Proc::IDataVideo>> {
public:
    CpuFrame(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
             std::vector<uint8_t> pixels);

    Conf::ColorSpace GetColorSpace() const override { return colorSpace_; }
    PixFmt GetPixelFormat() const override { return format_; }
    Conf::FrameInfo GetFrameInfo() const override { return info_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

private:
    Conf::ColorSpace colorSpace_;
    PixFmt format_;
    Conf::FrameInfo info_;
    std::vector<uint8_t> pixels_;
};

/// Replaces a CpuFrame by a GPU frame holding its picture; GPU frames pass unchanged.
boost::intrusive_ptr<Proc::IOneInputEffectVideo> MakeFrameUploader();

}  // namespace Kelpin::Host
