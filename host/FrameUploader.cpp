/*
 * Holds pictures in CPU memory and uploads them to the GPU through the one-input effect interface.
 * CpuFrame checks its size against its pixel format when it is made, so the uploader can pass the
 * bytes on without measuring them again.
 */
#include "FrameUploader.h"

#include <stdexcept>

#include <fmt/format.h>

#include "ogl/DataVideoOGL.h"
#include "proc/Statistics.h"
#include "settings/framework/FrameworkSettings.h"

namespace Kelpin::Host {
namespace {

// Half floats take two bytes each, hence 8 for four channels. Any other format throws, so no
// CpuFrame of it can be made.
std::size_t BytesPerPixel(PixFmt format) {
    switch (format) {
        case PixFmt::RGB:
            return 3;
        case PixFmt::RGBA:
            return 4;
        case PixFmt::RGBAHalf:
            return 8;
        default:
            throw std::invalid_argument(
                fmt::format("Frames of pixel format {} cannot be uploaded", static_cast<int>(format)));
    }
}

class FrameUploader final : public RefCounted<Proc::IOneInputEffectVideo> {
public:
    using Proc::IOneInputEffectVideo::SetSettings;
    void SetSettings(const Proc::Settings& settings) override {
        // Casting to a reference throws std::bad_cast for settings of another class; the old
        // settings then stay.
        settings_ = dynamic_cast<const Proc::SettingsFrameUploader&>(settings);
    }
    const Proc::Settings& GetSettings() const override { return settings_; }
    void ReleaseResources() override {}
    Proc::FrameAllocType GetFrameAllocType() const override { return Proc::FrameAllocType::GpuOutput; }
    Core::Property GetStatistic() const override {
        return Proc::Statistics::MakeStatistics({"FrameUploader", 0, frames_, 7, 1, Proc::ImplNames::OGL});
    }
    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& /*format*/) override {}

    void Process(boost::intrusive_ptr<Proc::IDataVideo>& data) override {
        const auto* frame = dynamic_cast<const CpuFrame*>(data.get());
        // An empty pointer also ends up here and is left as it is.
        if (frame == nullptr) {
            return;
        }
        auto uploaded = Ogl::DataVideoOGL::Upload(frame->GetColorSpace(), frame->GetPixelFormat(),
                                                  frame->GetFrameInfo(), frame->Pixels());
        // Upload is given only the picture and its format, so timing and the transparency flag are
        // copied separately.
        uploaded->SetTimeStamp(frame->GetTimeStamp());
        uploaded->SetDuration(frame->GetDuration());
        uploaded->SetEmptyTransparentFrameFlag(frame->IsEmptyTransparentFrame());
        // This may release the last reference to the CPU frame, so everything read from it must
        // come before.
        data = uploaded;
        ++frames_;
    }

private:
    Proc::SettingsFrameUploader settings_;
    uint64_t frames_ = 0;
};

}  // namespace

CpuFrame::CpuFrame(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
                   std::vector<uint8_t> pixels)
    : colorSpace_(colorSpace), format_(format), info_(info), pixels_(std::move(pixels)) {
    // Widening the width first keeps the product out of int arithmetic: 1920x1080 RGBA needs
    // 8294400 bytes.
    const std::size_t expected = static_cast<std::size_t>(info.width) * info.height * BytesPerPixel(format);
    // The parameter has been moved from by now, so the size is taken from the member.
    if (info.width < 1 || info.height < 1 || pixels_.size() != expected) {
        throw std::invalid_argument(fmt::format("A {}x{} frame of pixel format {} needs {} bytes, not {}", info.width,
                                                info.height, static_cast<int>(format), expected, pixels_.size()));
    }
}

boost::intrusive_ptr<Proc::IOneInputEffectVideo> MakeFrameUploader() {
    return new FrameUploader();
}

}  // namespace Kelpin::Host
