/*
 * Blends a top picture over a bottom one, or over a solid colour, by attaching a drawing task to a
 * newly created output frame. Process handles one pair and puts the output in its first argument;
 * ProcessData folds a list, each output serving as the bottom of the next round. The settings sit
 * behind a shared pointer to a constant object that the tasks hold too, so new settings replace
 * the object and leave attached tasks as they were. SetSettings has to succeed once before frames
 * are processed or settings read, because those paths dereference the pointer unchecked.
 */
#include "effects/compositing/EffectColorBlender.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "effects/compositing/BlendPlacement.h"
#include "effects/compositing/BlendShaders.h"
#include "framework/EffectWrapper.h"
#include "framework/Errors.h"
#include "framework/ModuleObject.h"
#include "framework/Pass.h"
#include "ogl/DataVideoOGL.h"
#include "ogl/EnableState.h"
#include "ogl/ShaderStorage.h"
#include "settings/framework/FrameworkSettings.h"

namespace Kelpin::Ogl {
namespace {

using Proc::SettingsEffectColorBlender;
using Proc::SettingsEffectImageBlender;
using SettingsPtr = std::shared_ptr<const SettingsEffectColorBlender>;

/// Cleared where the top lies wholly outside the destination, so that a lost layer is seen.
constexpr Proc::ColorF kOutsideColor{1, 0, 0, 1};

// glClear ignores the viewport but obeys the scissor box, so the same call fills one strip while
// the scissor test is on and the whole target otherwise.
void ClearTo(const Proc::ColorF& color) {
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

/// The rectangles (x, y, width, height) of the destination above, below, left and right of the
/// given one, leaving out those of no area.
std::vector<std::array<GLint, 4>> StripsAround(const Conf::FrameInfo& info, GLint x, GLint y, GLsizei width,
                                               GLsizei height) {
    const auto frameWidth = static_cast<GLint>(info.width);
    const auto frameHeight = static_cast<GLint>(info.height);
    // Clamping both edges lets the rectangle hang over the frame. In a 100 x 80 frame, x = -10, y
    // = 20, width = 60 and height = 30 give left 0, right 50, bottom 20 and top 50.
    const GLint right = std::clamp(x + width, 0, frameWidth);
    const GLint top = std::clamp(y + height, 0, frameHeight);
    const GLint left = std::clamp(x, 0, frameWidth);
    const GLint bottom = std::clamp(y, 0, frameHeight);
    // The first two strips take the full width and the side ones only the rows between, so none
    // overlap. The example above yields {0, 0, 100, 20}, {0, 50, 100, 30} and {50, 20, 50, 30};
    // the left strip has no width and is dropped.
    const std::array<std::array<GLint, 4>, 4> strips{{{0, 0, frameWidth, bottom},
                                                      {0, top, frameWidth, frameHeight - top},
                                                      {0, bottom, left, top - bottom},
                                                      {right, bottom, frameWidth - right, top - bottom}}};
    std::vector<std::array<GLint, 4>> kept;
    for (const auto& strip : strips) {
        if (strip[2] > 0 && strip[3] > 0) {
            kept.push_back(strip);
        }
    }
    return kept;
}

/// Draws one blend of a top over a bottom picture, or over the settings' colour in colour mode.
class ColorBlenderTask final : public IOglTask {
public:
    // A null `bottom` makes `color` the background, and then `colorMode` must be true or GetShader
    // throws. With a bottom present the colour goes unused.
    ColorBlenderTask(DataVideoPtr bottom, DataVideoPtr top, SettingsPtr settings, const Proc::ColorF& color,
                     bool colorMode)
        : IOglTask("ColorBlenderTask"),
          bottom_(std::move(bottom)),
          top_(std::move(top)),
          settings_(std::move(settings)),
          color_(color),
          colorMode_(colorMode) {}

    void Run(OglManager& /*manager*/, const ShaderStorage& storage) override {
        const Conf::FrameInfo topInfo = top_->GetFrameInfo();
        const FramePtr bottomFrame = bottom_ ? bottom_->FrameData()->ConvertToRGBA(storage) : nullptr;
        const FramePtr topFrame = top_->FrameData()->ConvertToRGBA(storage);
        const Frame& target = *Target();
        const Conf::FrameInfo info = target.GetFrameInfo();
        storage.FBO().Attach(target.GetFirstTexture());

        const BlendPlacement place = PlaceTop(info, topInfo, settings_->x, settings_->y);
        // Nothing of the bottom is drawn in this case: the clear fills the target and the task
        // ends.
        if (place.IsEmpty()) {
            ClearTo(kOutsideColor);
            return;
        }
        // The placement is measured in units scaled by the aspect numbers, and dividing by them
        // gives target pixels. With a numerator of 2, x0 = 100 and width = 300 become a viewport
        // at 50, 150 pixels wide; fractions are dropped.
        const auto viewX = static_cast<GLint>(place.x0 / info.aspectNumerator);
        const auto viewY = static_cast<GLint>(place.y0 / info.aspectDenominator);
        const auto viewWidth = static_cast<GLsizei>(place.width / info.aspectNumerator);
        const auto viewHeight = static_cast<GLsizei>(place.height / info.aspectDenominator);
        if (!place.CoversDestination() && (bottomFrame || colorMode_)) {
            // Only the strips round the top keep the bottom: the blend draws over the rest.
            const EnableState scissor(GL_SCISSOR_TEST);
            if (bottomFrame) {
                SampleWholeTexels(bottomFrame->GetFirstTexture(), target.GetFirstTexture());
            }
            // The same draw or clear is repeated for each strip, and only the scissor box limits
            // what it changes.
            for (const auto& strip : StripsAround(info, viewX, viewY, viewWidth, viewHeight)) {
                glScissor(strip[0], strip[1], strip[2], strip[3]);
                if (bottomFrame) {
                    bottomFrame->Draw(storage.Quad(), storage);
                } else {
                    ClearTo(color_);
                }
            }
        }

        ShaderProgram& program = storage.MakeShader(GetShader());
        // The shader gets its background either as a texture on unit 0 or as a constant colour.
        // GetShader picks the variant by the same test, whether there is a bottom, so the uniforms
        // set here match the program.
        if (bottomFrame) {
            program.Uniform("scaleOffset", place.BottomScaleOffset());
            program.Uniform("tex0", 0);
            // The bottom has the destination's size and is read at its texel centres.
            bottomFrame->GetFirstTexture().Tweak(Texture::Params::Nearest());
            bottomFrame->GetFirstTexture().Use(0);
        } else {
            program.Uniform("color0", color_);
        }
        program.Uniform("tex1", 1);
        // With equal aspect numbers the top's texels fall one to one on target pixels, so nearest
        // sampling is exact. Otherwise the top is stretched, and its sampling parameters are left
        // alone.
        if (topInfo.aspectNumerator == info.aspectNumerator && topInfo.aspectDenominator == info.aspectDenominator) {
            topFrame->GetFirstTexture().Tweak(Texture::Params::Nearest());
        }
        topFrame->GetFirstTexture().Use(1);
        program.Uniform("intensity", settings_->intensity);

        // The viewport is just the visible part of the top, so the quad's corners at -1 and 1 meet
        // its edges and the blend stays off the strips drawn before.
        glViewport(viewX, viewY, viewWidth, viewHeight);
        const Quad mesh(TopQuad(place), GL_STREAM_DRAW);
        mesh.Activate();
        mesh.Draw(program);
    }

private:
    // Private, so a task can't live on the stack or be deleted directly by its creator.
    ~ColorBlenderTask() override = default;

    // Finds the program for the mode and the kind of background. Having neither a bottom nor
    // colour mode ends in the same exception as a mode with no program.
    const ShaderSourceKeeper& GetShader() const {
        const ShaderSourceKeeper* keeper = nullptr;
        if (bottom_ || colorMode_) {
            keeper = FindBlendProgram(settings_->blendMode, bottom_ != nullptr);
        }
        if (keeper == nullptr) {
            THROW_INVALID_ARGUMENT("Blending shader not found");
        }
        return *keeper;
    }

    /// The visible part of the top over the whole viewport.
    static PackedMesh TopQuad(const BlendPlacement& place) {
        // Texture coordinates are the visible part as a share of the whole top: tx0 = 100 and
        // width = 200 of a topWidth of 400 run from 0.25 to 0.75. The division is done in double
        // and narrowed afterwards.
        const auto u0 = static_cast<float>(static_cast<double>(place.tx0) / static_cast<double>(place.topWidth));
        const auto v0 = static_cast<float>(static_cast<double>(place.ty0) / static_cast<double>(place.topHeight));
        const auto u1 =
            static_cast<float>(static_cast<double>(place.tx0 + place.width) / static_cast<double>(place.topWidth));
        const auto v1 =
            static_cast<float>(static_cast<double>(place.ty0 + place.height) / static_cast<double>(place.topHeight));
        // Each corner is given as u, v, x, y.
        return PackedMesh::OneQuad({u0, v0, -1, -1, u1, v0, 1, -1, u1, v1, 1, 1, u0, v1, -1, 1});
    }

    DataVideoPtr bottom_;
    DataVideoPtr top_;
    SettingsPtr settings_;
    Proc::ColorF color_;
    bool colorMode_;
};

// A null pointer fails the cast just as a frame of another type does, so both throw and the result
// is never null.
DataVideoPtr AsGpuFrame(const boost::intrusive_ptr<Proc::IDataVideo>& data) {
    auto* frame = dynamic_cast<DataVideoOGL*>(data.get());
    if (frame == nullptr) {
        THROW_INVALID_ARGUMENT("The frame uploader did not bring the frame to the GPU");
    }
    return frame;
}

boost::intrusive_ptr<Proc::IDataVideo> AsVideo(const boost::intrusive_ptr<Proc::IData>& data) {
    auto* video = dynamic_cast<Proc::IDataVideo*>(data.get());
    if (video == nullptr) {
        THROW_INVALID_ARGUMENT_AS("Data is not video", "ProcessData");
    }
    return video;
}

PixFmt OutputFormat(bool alpha) {
    return alpha ? PixFmt::RGBA : PixFmt::RGB;
}

// Holds the current settings and the uploader and builds the tasks; it issues no drawing calls of
// its own.
class EffectColorBlender final : public RefCounted<Proc::IBlend>, private Proc::ModuleObject {
public:
    // Leaves the settings null; MakeColorBlender applies them before handing the object out.
    explicit EffectColorBlender(const boost::intrusive_ptr<Proc::IEffectFactory>& factory)
        : uploader_(
              factory->CreateOneInputEffect(Proc::SettingsFrameUploader::CLASS_ID, Proc::ImplNames::OGL, nullptr)) {}
    EffectColorBlender(const EffectColorBlender&) = delete;
    EffectColorBlender& operator=(const EffectColorBlender&) = delete;

    using Proc::IBlend::SetSettings;
    // Settings of an unrelated type make the reference cast throw std::bad_cast.
    void SetSettings(const Proc::Settings& settings) override {
        SetSettings(dynamic_cast<const SettingsEffectColorBlender&>(settings));
    }

    void SetSettings(const SettingsEffectColorBlender& settings) override {
        // The class is compared as well as the values, because image-blender settings derive from
        // colour-blender ones and may arrive through the same reference.
        if (settings_ && settings_->IsEqualTo(settings) && settings_->GetClassId() == settings.GetClassId()) {
            return;
        }
        // Checked before the held settings are touched, so a rejected mode leaves the previous
        // ones in force.
        if (FindBlendProgram(settings.blendMode, true) == nullptr) {
            THROW_INVALID_ARGUMENT("Invalid blending mode");
        }
        // Copied as the class they really are: a copy made through the base type would slice off
        // what the image-blender settings add.
        if (settings.GetClassId() == SettingsEffectColorBlender::CLASS_ID) {
            settings_ = std::make_shared<const SettingsEffectColorBlender>(settings);
        } else if (settings.GetClassId() == SettingsEffectImageBlender::CLASS_ID) {
            settings_ = std::make_shared<const SettingsEffectImageBlender>(
                dynamic_cast<const SettingsEffectImageBlender&>(settings));
        } else {
            THROW_INVALID_ARGUMENT("Invalid settings");
        }
    }

    /// The settings' tree, marked with the implementation that reads it back.
    Core::Property GetSettingsProperty() const override {
        return Proc::WithImplementationKey(Settings2Property(*settings_));
    }

    // Needs settings already held, since they are passed to the conversion. The result goes
    // through the typed overload and so meets the same checks.
    void SetSettings(const Core::Property& property) override {
        const auto settings = Property2Settings(property, *settings_);
        SetSettings(dynamic_cast<const SettingsEffectColorBlender&>(*settings));
    }

    // The reference is only sure to last until SetSettings replaces the held object.
    const Proc::Settings& GetSettings() const override { return *settings_; }
    const SettingsEffectColorBlender& GetBlendSettings() const override { return *settings_; }
    void ReleaseResources() override {}
    Proc::FrameAllocType GetFrameAllocType() const override { return Proc::FrameAllocType::GpuInputsAndOutput; }

    Core::Property GetStatistic() const override {
        Core::Property statistics = Proc::Statistics::MakeStatistics(
            {"Kelpin::Ogl::EffectColorBlender::GetStatistic", processingNs_, frameCount_,
             static_cast<uint32_t>(Proc::EffectKind::Effect), 1, Proc::ImplNames::OGL});
        // Beside the record rather than appended to it, which would turn the record into a list.
        if (uploader_) {
            statistics.SetChild("uploader", uploader_->GetStatistic());
        }
        return statistics;
    }

    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) override {
        format->SetPixelFormat(OutputFormat(HasAlpha(format->GetPixelFormat())));
    }

    // `first` is both input and result. It is replaced only at the end, so an exception on the way
    // leaves the caller's pointer as it was; at zero intensity it comes back untouched, without an
    // upload.
    void Process(boost::intrusive_ptr<Proc::IDataVideo>& first,
                 const boost::intrusive_ptr<Proc::IDataVideo>& second) override {
        if (!first && !second) {
            return;
        }
        if (!first || !second) {
            THROW_INVALID_ARGUMENT("Both frames data must be present or absent");
        }
        const SettingsPtr settings = settings_;
        if (settings->intensity == 0.0F) {
            return;
        }
        if (!(first->GetColorSpace() == second->GetColorSpace())) {
            THROW_INVALID_ARGUMENT("Both frames must have the same color space to operate");
        }
        const Proc::StatisticsTimer timer(processingNs_);
        const DataVideoPtr output =
            DataVideoOGL::Create(first->GetColorSpace(),
                                 OutputFormat(HasAlpha(first->GetPixelFormat()) || HasAlpha(second->GetPixelFormat())),
                                 first->GetFrameInfo());
        // Upload takes its pointer by reference and may change it, so it works on copies.
        boost::intrusive_ptr<Proc::IDataVideo> bottomData = first;
        boost::intrusive_ptr<Proc::IDataVideo> topData = second;
        DataVideoPtr bottom = Upload(bottomData);
        DataVideoPtr top = Upload(topData);
        // Dependencies and times are taken before the task is made, because the moves there empty
        // both pointers.
        output->AddDependency(bottom);
        output->AddDependency(top);
        output->SetTimeStamp(bottom->GetTimeStamp());
        output->SetDuration(bottom->GetDuration());
        output->AttachTask(new ColorBlenderTask(std::move(bottom), std::move(top), settings, {}, false));
        first = output;
        ++frameCount_;
    }

    // Folds the layers from first to last: for A, B, C it draws B over A, then C over that result.
    // The output keeps the size and times of the first layer. The solid colour is used only when
    // the list holds a single layer.
    boost::intrusive_ptr<Proc::IData> ProcessData(
        const std::vector<boost::intrusive_ptr<Proc::IData>>& layers) override {
        if (layers.empty()) {
            return nullptr;
        }
        const SettingsPtr settings = settings_;
        const Proc::ColorF color = settings->GetColor();
        bool colorMode = settings->colorMode;
        const bool off = settings->intensity == 0.0F;
        // Colour mode goes on even for one layer at zero intensity, since the background colour
        // still has to be drawn.
        if (!colorMode && (layers.size() == 1 || off)) {
            return layers.front();
        }
        boost::intrusive_ptr<Proc::IDataVideo> current = AsVideo(layers.front());
        std::size_t next = 1;
        for (;;) {
            const DataVideoPtr output =
                DataVideoOGL::Create(current->GetColorSpace(), PixFmt::RGBA, current->GetFrameInfo());
            DataVideoPtr below = Upload(current);
            DataVideoPtr bottom;
            DataVideoPtr top;
            // True only in the first round of a one-layer list: the loop returns as soon as `next`
            // reaches the size.
            if (colorMode && next == layers.size()) {
                top = below;
            } else {
                // Zero intensity gets this far only in colour mode with several layers. The answer
                // is then the first layer, uploaded, and the new output is discarded.
                if (off) {
                    return below;
                }
                boost::intrusive_ptr<Proc::IDataVideo> layer = AsVideo(layers[next++]);
                if (!(layer->GetColorSpace() == below->GetColorSpace())) {
                    THROW_INVALID_ARGUMENT("Both frames must have the same color space to operate");
                }
                top = Upload(layer);
                bottom = below;
                output->AddDependency(bottom);
            }
            output->AddDependency(top);
            output->SetTimeStamp(below->GetTimeStamp());
            output->SetDuration(below->GetDuration());
            output->AttachTask(new ColorBlenderTask(bottom, top, settings, color, colorMode));
            colorMode = false;
            current = output;
            if (next >= layers.size()) {
                return current;
            }
        }
    }
    using Proc::IBlend::ProcessData;

private:
    ~EffectColorBlender() override {
        settings_.reset();
        uploader_.reset();
    }

    // Without an uploader the frame must already be a DataVideoOGL, or AsGpuFrame throws.
    DataVideoPtr Upload(boost::intrusive_ptr<Proc::IDataVideo>& data) const {
        if (uploader_) {
            uploader_->Process(data);
        }
        return AsGpuFrame(data);
    }

    boost::intrusive_ptr<Proc::IOneInputEffectVideo> uploader_;
    // Process alone feeds these two counters; ProcessData leaves them unchanged.
    uint64_t processingNs_ = 0;
    uint64_t frameCount_ = 0;
    SettingsPtr settings_;
};

}  // namespace

boost::intrusive_ptr<Proc::ITwoInputEffectVideo> MakeColorBlender(
    const boost::intrusive_ptr<Proc::IEffectFactory>& factory, const Proc::SettingsEffectColorBlender& settings) {
    // The smart pointer owns the object before the settings are applied, so it is released if they
    // are rejected.
    boost::intrusive_ptr<EffectColorBlender> blender(new EffectColorBlender(factory));
    blender->SetSettings(static_cast<const Proc::Settings&>(settings));
    return blender;
}

}  // namespace Kelpin::Ogl
