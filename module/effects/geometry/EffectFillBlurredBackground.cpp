#include <algorithm>
#include <cmath>

#include "effects/geometry/BackgroundEffects.h"
#include "framework/Pass.h"
#include "framework/Quads.h"

namespace Kelpin::Ogl {
namespace {

// Taps one texel apart; colour is blurred, alpha is the centre's.
const ShaderSourceKeeper blurProgram{"EffectFillBackground_Blur", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform int kernelSize;
uniform float sigma;
uniform float normalization;
uniform vec2 direction;

void main() {
    vec4 sum = texture2D(tex, TexCoord0);
    for (int i = 1; i <= kernelSize; ++i) {
        float weight = exp(sigma * float(i * i));
        vec2 offset = direction * float(i);
        sum.rgb += (texture2D(tex, TexCoord0 + offset).rgb + texture2D(tex, TexCoord0 - offset).rgb) * weight;
    }
    gl_FragColor = vec4(sum.rgb * normalization, sum.a);
}
)glsl",
                                     "EffectFillBlurredBackground"};

}  // namespace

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
    const float sigma = -0.5F / static_cast<float>(static_cast<uint32_t>(k) * static_cast<uint32_t>(k));
    float sum = 1;
    for (int i = 1; i <= k; ++i) {
        sum += 2 * std::exp(sigma * static_cast<float>(i * i));
    }
    const float normalization = 1.0F / sum;

    // Every tap lies on a texel centre.
    const FramePtr horizontal = rgba->AllocateIntermediate();
    Pass(storage, blurProgram)
        .PerPixel("tex", background)
        .Uniform("kernelSize", k)
        .Uniform("sigma", sigma)
        .Uniform("normalization", normalization)
        .Uniform("direction", glm::vec2(1.0F / static_cast<float>(info.width), 0.0F))
        .DrawInto(*horizontal);
    const FramePtr blurred = rgba->AllocateIntermediate();
    Pass(storage, blurProgram)
        .PerPixel("tex", horizontal)
        .Uniform("direction", glm::vec2(0.0F, 1.0F / static_cast<float>(info.height)))
        .DrawInto(*blurred);

    Pass(storage, BuiltinProgram::Overlay)
        .PerPixel("texDst", blurred)
        .PerPixel("texSrc", rgba)
        .Uniform("scaleoffset", glm::vec4(1, 1, 0, 0))
        .Uniform("extAlpha", 1.0F)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
