#include "effects/geometry/EffectImageResizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/EffectAlgorithm.h"
#include "framework/EffectWrapper.h"
#include "framework/Errors.h"
#include "framework/ModuleObject.h"
#include "framework/Pass.h"
#include "ogl/Gl.h"

namespace Kelpin::Proc {
namespace {

using namespace Ogl;  // NOLINT(google-build-using-namespace): the drawing side of this file

// A Lanczos-windowed sinc over the source texels within the kernel's reach of the output point.
// The sample grid starts at the output point, one texel apart; points outside the texture are
// left out and the weights renormalised. The taps are counted, not stepped through in float, so
// that rounding never adds one at the very edge of the reach.
//
// The window is a product of one across and one down, and so is the part of it that falls inside
// the texture, so it is drawn as two passes: across, into a buffer as wide as the output and as
// high as the source, then down that buffer. Each loop is then one window wide, which keeps it far
// below the driver's limit on a shader's rounds even for a 16384-texel source; the two nested
// loops of a thumbnail's window would pass it. Where one direction keeps one tap, the other pass
// alone gives the picture, straight from the source.
constexpr const char* kLanczosWindow = R"glsl(
const float kTaylorLimit1 = 0.0000001;
const float kTaylorLimit2 = 0.000316228;
const float kTaylorLimit3 = 0.017782794;

float sinc(float x) {
    float magnitude = abs(x);
    if (magnitude >= kTaylorLimit3) {
        return sin(x) / x;
    }
    if (magnitude < kTaylorLimit1) {
        return 1.0;
    }
    float square = x * x;
    if (magnitude < kTaylorLimit2) {
        return 1.0 - square / 6.0;
    }
    return 1.0 - square / 6.0 + square * square / 120.0;
}

float lanczos(float distance, float reach) {
    if (abs(distance) >= reach) {
        return 0.0;
    }
    return sinc(distance) * sinc(distance / reach);
}
)glsl";

// One direction of the window: across, each source row at the output columns' points, into the
// buffer; down, the buffer (each output column read at its own texel's centre) or the source at
// the output rows' points. The taps' weights are renormalised over those that lie inside the
// texture; a point with none gives transparent black, as the whole window would.
const ShaderSourceKeeper lanczosProgram{"LanczosResizeShader", VShader::Id::FullFrame,
                                        std::string(kLanczosWindow) + R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform vec2 axis;
uniform float step;
uniform float reach;
uniform int taps;

void main() {
    float at = dot(TexCoord0, axis);
    vec2 line = TexCoord0 - axis * at;
    float first = at - reach;
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int tap = 1; tap <= taps; ++tap) {
        float position = first + float(tap) * step;
        if (position >= 0.0 && position < 1.0) {
            float weight = lanczos(at - position, reach);
            sum += texture2D(tex, line + axis * position) * weight;
            total += weight;
        }
    }
    gl_FragColor = total > 0.0 ? sum / total : vec4(0.0);
}
)glsl",
                                        "EffectImageResizer"};

constexpr float kFilterShape = 0.9F;
constexpr uint8_t kOpaque = 255;

/// The taps one texel apart, from the first beyond the reach's near end, that lie strictly within
/// a reach of `ratio` texels either side (at least one): 2 x reach - 1, rounded up.
int TapsWithin(float ratio) {
    return static_cast<int>(std::ceil(2 * std::max(ratio, 1.0F))) - 1;
}

// A quad's corners hold texture u, v and clip x, y each; corners 0 and 1 are the top ones.
constexpr std::size_t kCornerFloats = 4;
constexpr std::size_t kCorners = 4;

/// The quad of `vertices` stretched down over every row of the source and of the target, its
/// columns kept: where the pass across draws.
std::array<float, 16> EveryRow(std::array<float, 16> vertices) {
    for (std::size_t corner = 0; corner < kCorners; ++corner) {
        const bool top = corner < 2;
        vertices[corner * kCornerFloats + 1] = top ? 0.0F : 1.0F;
        vertices[corner * kCornerFloats + 3] = top ? -1.0F : 1.0F;
    }
    return vertices;
}

/// The quad of `vertices` reading across the target's own columns: where the pass down reads the
/// buffer of the pass across, which is as wide as the target.
std::array<float, 16> OwnColumns(std::array<float, 16> vertices) {
    for (std::size_t corner = 0; corner < kCorners; ++corner) {
        vertices[corner * kCornerFloats] = (vertices[corner * kCornerFloats + 2] + 1.0F) / 2.0F;
    }
    return vertices;
}

PixFmt OutputFormat(const SettingsResizer& settings, PixFmt input) {
    return settings.backgroundColor.a != kOpaque || HasAlpha(input) ? PixFmt::RGBA : PixFmt::RGB;
}

class EffectResizer final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, SettingsResizer> {
public:
    KELPIN_ALGORITHM_NAME("EffectResizer")

    class CacheImpl final : public OglCache {
    public:
        CropInfo firstCrop;
        CropInfo secondCrop;
        Conf::FrameInfo source{0, 0, 0, 0};
        Conf::FrameInfo roi{0, 0, 0, 0};
        glm::vec2 step{0, 0};
        bool downscale = false;
        glm::vec2 kernelSize{0, 0};
        glm::ivec2 taps{0, 0};
        std::unique_ptr<Quad> quad;
        std::unique_ptr<Quad> acrossQuad;
        std::unique_ptr<Quad> downQuad;

        void Update(const SettingsResizer& settings, const Conf::FrameInfo& input) {
            CropInfo c1;
            CropInfo c2;
            const Conf::FrameInfo r = settings.GetROI(input, c1, c2);
            if (quad && c1 == firstCrop && c2 == secondCrop && input == source && r == roi) {
                return;
            }
            if (!quad) {
                quad = std::make_unique<Quad>(PackedMesh::OneQuad(std::vector<float>(16, 0.0F)), GL_DYNAMIC_DRAW);
                acrossQuad = std::make_unique<Quad>(PackedMesh::OneQuad(std::vector<float>(16, 0.0F)), GL_DYNAMIC_DRAW);
                downQuad = std::make_unique<Quad>(PackedMesh::OneQuad(std::vector<float>(16, 0.0F)), GL_DYNAMIC_DRAW);
            }
            const std::array<float, 16> vertices = settings.CalculateCoordBuffer(input);
            quad->UpdateVertices(vertices.data(), sizeof(vertices), 0);
            acrossQuad->UpdateVertices(EveryRow(vertices).data(), sizeof(vertices), 0);
            downQuad->UpdateVertices(OwnColumns(vertices).data(), sizeof(vertices), 0);
            firstCrop = c1;
            secondCrop = c2;
            source = input;
            roi = r;
            step = {1.0F / static_cast<float>(input.width), 1.0F / static_cast<float>(input.height)};
            // The sizes differ only when the crops leave something, which CreateDst checks.
            const float rx = std::pow(
                static_cast<float>(input.width - c1.Horizontal()) / static_cast<float>(r.width - c2.Horizontal()),
                kFilterShape);
            const float ry = std::pow(
                static_cast<float>(input.height - c1.Vertical()) / static_cast<float>(r.height - c2.Vertical()),
                kFilterShape);
            downscale = rx > 1 || ry > 1;
            kernelSize = {std::max(rx, 1.0F) * step.x, std::max(ry, 1.0F) * step.y};
            taps = {TapsWithin(rx), TapsWithin(ry)};
        }
    };

    OglCache* CreateCache() override { return new CacheImpl(); }

    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) override {
        format->SetPixelFormat(OutputFormat(CopySettings(), format->GetPixelFormat()));
    }

    DataVideoPtr CreateDst(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
                           double /*progress*/) override {
        const auto settings = CopySettings();
        if (!settings.KeepsSomethingOf(info)) {
            THROW_EFFECT_EXCEPTION("The crops leave nothing of the picture");
        }
        return DataVideoOGL::Create(colorSpace, OutputFormat(settings, format), settings.GetOutputFrameSize(info));
    }

    void Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                    const ShaderStorage& storage, OglCache* cache) override {
        const auto settings = CopySettings();
        const FramePtr& input = src->FrameData();
        auto& resizerCache = GetCache<CacheImpl>(cache);
        resizerCache.Update(settings, input->GetFrameInfo());

        storage.FBO().Attach(dst->GetFirstTexture());
        const Proc::ColorF background = settings.backgroundColor.ToColorF();
        glClearColor(background.r, background.g, background.b, background.a);
        glClear(GL_COLOR_BUFFER_BIT);

        if (settings.resizeMethod == ResizeMethods::Lanczos && resizerCache.downscale) {
            const FramePtr rgba = input->ConvertToRGBA(storage);
            // Draws one direction of the window: 0 across, 1 down.
            const auto along = [&](const auto& source, int direction, const auto& target, const Quad& mesh) {
                const glm::vec2 axis = direction == 0 ? glm::vec2{1, 0} : glm::vec2{0, 1};
                Pass(storage, lanczosProgram)
                    .Sampled("tex", source)
                    .Uniform("axis", axis)
                    .Uniform("step", resizerCache.step[direction])
                    .Uniform("reach", resizerCache.kernelSize[direction])
                    .Uniform("taps", resizerCache.taps[direction])
                    .DrawInto(target, mesh);
            };
            if (resizerCache.taps.y == 1) {
                along(rgba, 0, *dst, *resizerCache.quad);
            } else if (resizerCache.taps.x == 1) {
                along(rgba, 1, *dst, *resizerCache.quad);
            } else {
                const TexturePtr rows = Texture::Create(static_cast<int>(dst->GetFrameInfo().width),
                                                        static_cast<int>(rgba->GetFrameInfo().height), GL_RGBA16F);
                along(rgba, 0, *rows, *resizerCache.acrossQuad);
                along(rows, 1, *dst, *resizerCache.downQuad);
            }
        } else {
            input->Draw(*resizerCache.quad, storage);
        }
    }
};

/// The application's codes of the methods that come out as a plain linear draw; every other code
/// is filtered with the Lanczos window.
constexpr std::array kPlainlyDrawnMethodCodes{0, 1, 4, 5};

/// The methods the application may name, reduced to the two this resizer draws.
ResizeMethods DrawnMethod(ResizeMethods method) {
    const auto code = static_cast<int32_t>(method);
    return std::ranges::find(kPlainlyDrawnMethodCodes, code) != kPlainlyDrawnMethodCodes.end() ? ResizeMethods::Linear
                                                                                               : ResizeMethods::Lanczos;
}

class EffectImageResizer final : public RefCounted<IResize>, private Proc::ModuleObject {
public:
    explicit EffectImageResizer(boost::intrusive_ptr<IOneInputEffectVideo> wrapper) : wrapper_(std::move(wrapper)) {}

    /// The settings' tree, marked with the implementation that reads it back.
    Core::Property GetSettingsProperty() const override {
        const std::lock_guard lock(mutex_);
        return Proc::WithImplementationKey(Settings2Property(settings_));
    }

    void SetSettings(const Settings& settings) override {
        SetResizeSettings(dynamic_cast<const SettingsResizer&>(settings));
    }

    void SetSettings(const Core::Property& property) override {
        SetResizeSettings(Property2Settings(property, GetResizeSettings()));
    }

    const Settings& GetSettings() const override {
        const std::lock_guard lock(mutex_);
        return settings_;
    }

    void ReleaseResources() override {
        const std::lock_guard lock(mutex_);
        wrapper_->ReleaseResources();
    }

    const TimeToProgress& GetProgress() const override { return wrapper_->GetProgress(); }
    TimeToProgress& GetProgress() override { return wrapper_->GetProgress(); }
    void SetProgress(const TimeToProgress& progress) override { wrapper_->SetProgress(progress); }
    FrameAllocType GetFrameAllocType() const override { return wrapper_->GetFrameAllocType(); }

    Core::Property GetStatistic() const override {
        Core::Property statistics = wrapper_->GetStatistic();
        std::string method;
        {
            const std::lock_guard lock(mutex_);
            method = ResizeMethods2String(settings_.resizeMethod);
        }
        statistics.SetChild("Interpolation method", Core::Property(method));
        statistics.SetChild("Impl ID", Core::Property(ImplNames::OGL));
        return statistics;
    }

    void Process(boost::intrusive_ptr<IDataVideo>& data) override { wrapper_->Process(data); }

    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) override {
        const std::lock_guard lock(mutex_);
        format->SetFrameInfo(settings_.GetOutputFrameSize(format->GetFrameInfo()));
        wrapper_->AdjustOutputFormat(format);
    }

    void SetResizeSettings(const SettingsResizer& settings) override {
        const std::lock_guard lock(mutex_);
        settings_ = settings;
        settings_.resizeMethod = DrawnMethod(settings.resizeMethod);
        wrapper_->SetSettings(settings_);
    }

    const SettingsResizer& GetResizeSettings() const override {
        const std::lock_guard lock(mutex_);
        return settings_;
    }

private:
    mutable std::mutex mutex_;
    SettingsResizer settings_;
    boost::intrusive_ptr<IOneInputEffectVideo> wrapper_;
};

}  // namespace

boost::intrusive_ptr<IResize> MakeImageResizer(const boost::intrusive_ptr<IEffectFactory>& factory) {
    return new EffectImageResizer(MakeOneInputWrapper(factory, std::make_shared<EffectResizer>()));
}

}  // namespace Kelpin::Proc
