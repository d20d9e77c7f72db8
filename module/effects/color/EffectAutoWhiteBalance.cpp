#include <cmath>
#include <vector>

#include "effects/color/AutoEffects.h"
#include "framework/Pass.h"
#include "helpers/WhiteBalance.h"

namespace Kelpin::Ogl {
namespace {

// Each output texel holds the sum of a block of source texels; the blocks at the right and bottom
// edges are cut short by the source's size.
const ShaderSourceKeeper blockSum{"AverageColor", VShader::Id::FullFrame, R"glsl(
uniform sampler2D tex;
uniform int blockSize;
uniform ivec2 sourceSize;

void main() {
    ivec2 first = ivec2(gl_FragCoord.xy) * blockSize;
    ivec2 last = min(first + ivec2(blockSize), sourceSize);
    vec4 sum = vec4(0.0);
    for (int y = first.y; y < last.y; ++y) {
        for (int x = first.x; x < last.x; ++x) {
            sum += texelFetch(tex, ivec2(x, y), 0);
        }
    }
    gl_FragColor = sum;
}
)glsl",
                                  "EffectAutoWhiteBalance"};

const ShaderSourceKeeper program{"EffectAutoWhiteBalance", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform mat3 trans;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    gl_FragColor = vec4(clamp(trans * color.rgb, 0.0, 1.0), color.a);
}
)glsl",
                                 "EffectAutoWhiteBalance"};

// Blocks of 8 x 8 keep every partial sum small enough for single precision at any frame size.
constexpr int kBlockSize = 8;
constexpr double kLevels = 255.0;

/// The frame's average colour in 8-bit levels, alpha 0: summed in stages on the GPU so that no sum
/// grows past what a float holds exactly enough.
Proc::Color CalcAverageColor(const FramePtr& rgba, const ShaderStorage& storage) {
    const ShaderProgram& summing = storage.MakeShader(blockSum);
    summing.Use();
    summing.Uniform("tex", 0);
    summing.Uniform("blockSize", kBlockSize);
    TexturePtr source{&rgba->GetFirstTexture()};
    do {
        const int width = (source->Width() + kBlockSize - 1) / kBlockSize;
        const int height = (source->Height() + kBlockSize - 1) / kBlockSize;
        TexturePtr sums = Texture::Create(width, height, GL_RGBA32F);
        summing.Uniform("sourceSize", glm::ivec2(source->Width(), source->Height()));
        storage.FBO().Attach(*sums);
        source->Use(0);
        storage.Quad().Activate();
        storage.Quad().Draw(summing);
        source = sums;
    } while (source->Width() > 1 || source->Height() > 1);
    const std::vector<float> sum = source->DownloadRGBAFloat();
    const auto& info = rgba->GetFrameInfo();
    const double scale = kLevels / (static_cast<double>(info.width) * static_cast<double>(info.height));
    auto level = [&](float channel) { return static_cast<uint8_t>(std::lround(scale * channel)); };
    return {level(sum[0]), level(sum[1]), level(sum[2]), 0};
}

}  // namespace

void EffectAutoWhiteBalance::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                        const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    Proc::Color reference = settings.color;
    if (reference == Proc::SettingsEffectAutoWhiteBalance::kMeasure) {
        reference = CalcAverageColor(rgba, storage);
    }
    const auto rows = Proc::GetChromaticAdaptationTransformation(reference, settings.scalingMethod);
    glm::mat3 trans(1.0F);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            trans[column][row] = static_cast<float>(rows[row][column]);
        }
    }
    Pass(storage, program).PerPixel("tex", rgba).Uniform("trans", trans).DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
