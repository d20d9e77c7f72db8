/*
 * Converts GPU frames to a chosen colour space. Process builds an output frame and attaches a task
 * to it; the pixels are converted when that task's Run is called with the shader storage. Frames
 * that need no conversion, or are not OpenGL frames, pass through as the same object.
 */
#include "framework/ColorSpaceConverter.h"

#include "framework/EffectWrapper.h"
#include "framework/ModuleObject.h"
#include "ogl/ColorConversion.h"
#include "ogl/DataVideoOGL.h"
#include "settings/framework/FrameworkSettings.h"

namespace Kelpin::Proc {
namespace {

using Ogl::DataVideoPtr;

class ColorSpaceConverterTask final : public Ogl::IOglTask {
public:
    // Holds its own reference to the source and a copy of the conversion, so later SetSettings
    // calls do not alter a task already made.
    ColorSpaceConverterTask(DataVideoPtr source, const ColorConversionInfo& conversion)
        : IOglTask("ColorSpaceConverterTask"), source_(std::move(source)), conversion_(conversion) {}

    void Run(Ogl::OglManager& /*manager*/, const Ogl::ShaderStorage& storage) override {
        const Ogl::FramePtr picture = source_->FrameData()->ConvertToRGBA(storage);
        // ConvertColorSpace is not told the target, so the target's texture has to be attached to
        // the storage's FBO before the call. ConvertToRGBA receives the same storage and therefore
        // comes before the attachment.
        storage.FBO().Attach(Target()->GetFirstTexture());
        Ogl::ConvertColorSpace(*picture, conversion_, storage);
    }

private:
    DataVideoPtr source_;
    ColorConversionInfo conversion_;
};

class ColorSpaceConverter final : public RefCounted<IOneInputEffectVideo>, private ModuleObject {
public:
    using IOneInputEffectVideo::SetSettings;
    // Settings of another type make the reference cast throw std::bad_cast before the assignment,
    // leaving the old settings in place.
    void SetSettings(const Settings& settings) override {
        settings_ = dynamic_cast<const SettingsColorSpaceConverter&>(settings);
    }
    const Settings& GetSettings() const override { return settings_; }
    void ReleaseResources() override {}
    FrameAllocType GetFrameAllocType() const override { return FrameAllocType::GpuOutput; }

    Core::Property GetStatistic() const override {
        return Statistics::MakeStatistics({"`anonymous-namespace'::ColorSpaceConverter::GetStatistic", processingNs_,
                                           frameCount_, static_cast<uint32_t>(EffectKind::Effect), 1, ImplNames::OGL});
    }

    // Announces the same destination that Process gives its output frames; the two must agree.
    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) override {
        format->SetColorSpace(settings_.GetDestinationColorSpace());
    }

    void Process(boost::intrusive_ptr<IDataVideo>& data) override {
        if (!data) {
            return;
        }
        const Conf::ColorSpace destination = settings_.GetDestinationColorSpace();
        // Linear mode and tone mapping play no part in this test: a frame already in the
        // destination space skips them too.
        if (data->GetColorSpace() == destination) {
            return;
        }
        DataVideoPtr input(dynamic_cast<Ogl::DataVideoOGL*>(data.get()));
        if (!input) {
            return;
        }
        // Started after the early returns, so frames passed through add neither time nor count to
        // the statistics.
        const StatisticsTimer timer(processingNs_);
        DataVideoPtr output = Ogl::DataVideoOGL::Create(destination, input->GetPixelFormat(), input->GetFrameInfo());
        output->AddDependency(input);
        // Create receives only the colour space, pixel format and frame info, so the timing and
        // the empty-frame flag are copied across by hand.
        output->SetTimeStamp(input->GetTimeStamp());
        output->SetDuration(input->GetDuration());
        output->SetEmptyTransparentFrameFlag(input->IsEmptyTransparentFrame());
        ColorConversionInfo conversion(input->GetColorSpace(), destination);
        conversion.linearMode = settings_.GetLinearMode();
        conversion.toneMapping = settings_.GetToneMapping();
        output->AttachTask(new ColorSpaceConverterTask(input, conversion));
        // Replaces the caller's pointer; the input stays alive through the reference the task
        // holds.
        data = output;
        ++frameCount_;
    }

private:
    uint64_t processingNs_ = 0;
    uint64_t frameCount_ = 0;
    SettingsColorSpaceConverter settings_;
};

}  // namespace

boost::intrusive_ptr<IOneInputEffectVideo> MakeColorSpaceConverter(
    const boost::intrusive_ptr<IEffectFactory>& /*factory*/) {
    return new ColorSpaceConverter();
}

}  // namespace Kelpin::Proc
