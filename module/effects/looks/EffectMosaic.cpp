#include <algorithm>
#include <utility>

#include "effects/looks/LookEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Each output pixel takes its tile's pixel of the reduced frame, read at its centre: read at its
// corner, linear filtering would mix three neighbouring tiles into every tile.
const ShaderSourceKeeper upScale{"EffectMosaic_UpScale", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex1;
uniform vec2 amount;
uniform vec2 rAmount;

void main() {
    vec2 tile = floor(TexCoord0 * amount);
    gl_FragColor = texture2D(tex1, (tile + 0.5) * rAmount);
}
)glsl",
                                 "EffectMosaic"};

}  // namespace

void EffectMosaic::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                              const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    const Conf::FrameInfo& info = rgba->GetFrameInfo();
    Conf::FrameInfo smallInfo = info;
    smallInfo.width = std::clamp(settings.GetAmountHor(info.width), 1, info.width);
    smallInfo.height = std::clamp(settings.GetAmountVer(info.height), 1, info.height);
    const FramePtr small = Frame::Create();
    small->Allocate(dst->GetColorSpace(), dst->GetPixelFormat(), smallInfo);
    const glm::vec2 amount(smallInfo.width, smallInfo.height);

    if (settings.mode == Proc::MosaicMode::Resampled) {
        // Plain resampling: every tile is the input's pixel at its centre, enlarged without blur.
        for (const auto& [from, to] : {std::pair{rgba, small}, std::pair{small, dst}}) {
            from->GetFirstTexture().Tweak(Texture::Params::Nearest());
            storage.FBO().Attach(to->GetFirstTexture());
            from->Draw(storage.Quad(), storage);
        }
        return;
    }
    const glm::vec2 size(info.width, info.height);
    Pass(storage, BuiltinProgram::AreaAverage)
        .PerPixel("tex0", rgba)
        .Uniform("amount", amount)
        .Uniform("tile_av_size", size / amount)
        .Uniform("rFrameSize", 1.0F / size)
        .DrawInto(*small);
    Pass(storage, upScale)
        .PerPixel("tex1", small)
        .Uniform("amount", amount)
        .Uniform("rAmount", 1.0F / amount)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
