#include <algorithm>

#include "effects/geometry/BackgroundEffects.h"
#include "framework/GaussianBlur.h"
#include "framework/Pass.h"
#include "framework/Quads.h"

namespace Kelpin::Ogl {
void EffectFillBlurredBackground::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                             const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    const Conf::FrameInfo& info = rgba->GetFrameInfo();

    // The chosen rectangle stretched over the whole frame.
    const FramePtr background = rgba->AllocateIntermediate();
    {
        const auto [a, b, c, d] = settings.backgroundRect;
        PackedMesh mesh;
        uint32_t next = 0;
        AppendQuad(static_cast<float>(a), static_cast<float>(b), -1, -1, static_cast<float>(c), static_cast<float>(d),
                   1, 1, mesh.vertices, mesh.indices, next);
        const Quad quad(mesh, GL_STREAM_DRAW);
        storage.FBO().Attach(background->GetFirstTexture());
        rgba->Draw(quad, storage);
    }

    // A negative size blurs as little as 0; beyond the range the taps would only cost time.
    const int k = std::clamp(settings.kernelSize, 0, Proc::SettingsEffectFillBlurredBackground::kMaxKernelSize);
    const GaussianKernel kernel = MakeGaussianKernel(k, static_cast<float>(k));

    // Taps one texel apart, every one on a texel centre; colour is blurred, alpha is the centre's.
    const FramePtr horizontal = rgba->AllocateIntermediate();
    GaussianPass(storage, kernel, BlurAxis::Across, 1.0F / static_cast<float>(info.width), BlurredChannels::Colour)
        .PerPixel("tex", background)
        .DrawInto(*horizontal);
    const FramePtr blurred = rgba->AllocateIntermediate();
    GaussianPass(storage, kernel, BlurAxis::Down, 1.0F / static_cast<float>(info.height), BlurredChannels::Colour)
        .PerPixel("tex", horizontal)
        .DrawInto(*blurred);

    Pass(storage, BuiltinProgram::Overlay)
        .PerPixel("texDst", blurred)
        .PerPixel("texSrc", rgba)
        .Uniform("scaleoffset", glm::vec4(1, 1, 0, 0))
        .Uniform("extAlpha", 1.0F)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
