#include <algorithm>
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "effects/filters/EffectGaussianBlur.h"
#include "effects/geometry/BackgroundEffects.h"
#include "framework/GaussianBlur.h"
#include "framework/Pass.h"
#include "framework/Quads.h"

namespace Kelpin::Ogl {
namespace {

constexpr double kSameAspect = 1e-7;
constexpr double kBlurShare = 0.05;

// A pass of the bars' blur drawn through the band mesh, which reads the frame between texels along
// both axes: with linear filtering each tap is a mix of two neighbours with the same fraction, so
// the sum is the same mix of the dense blur at the two texels either side, which the reduction
// gives. Along the other axis the first pass lands on texel centres (its target has the frame's
// size and the mesh spans it); the second pass mixes two rows or columns there as well.
std::string BandText(BlurAxis axis, bool between) {
    const char along = axis == BlurAxis::Across ? 'x' : 'y';
    const char other = axis == BlurAxis::Across ? 'y' : 'x';
    return AxisReduction::SampleText(axis) +
           fmt::format(R"glsl(
varying vec2 TexCoord0;
uniform ivec2 size;

vec4 mixedAlong(int other) {{
    float position = TexCoord0.{0} * float(size.{0}) - 0.5;
    float base = floor(position);
    int below = clamp(int(base), 0, size.{0} - 1);
    int above = clamp(int(base) + 1, 0, size.{0} - 1);
    return mix(blurredAt(below, other), blurredAt(above, other), position - base);
}}

void main() {{
    {2}
}}
)glsl",
                       along, other,
                       between ? fmt::format(R"glsl(float across = TexCoord0.{0} * float(size.{0}) - 0.5;
    float first = floor(across);
    int before = clamp(int(first), 0, size.{0} - 1);
    int after = clamp(int(first) + 1, 0, size.{0} - 1);
    gl_FragColor = mix(mixedAlong(before), mixedAlong(after), across - first);)glsl",
                                             other)
                               : fmt::format("gl_FragColor = mixedAlong(int(gl_FragCoord.{0}));", other));
}

const ShaderSourceKeeper bandAcrossFirst{"EffectFixVertVideo_bandAcrossFirst", VShader::Id::FullFrame,
                                         [] { return BandText(BlurAxis::Across, false); }, "EffectFixVertVideo"};
const ShaderSourceKeeper bandDownFirst{"EffectFixVertVideo_bandDownFirst", VShader::Id::FullFrame,
                                       [] { return BandText(BlurAxis::Down, false); }, "EffectFixVertVideo"};
const ShaderSourceKeeper bandAcrossSecond{"EffectFixVertVideo_bandAcrossSecond", VShader::Id::FullFrame,
                                          [] { return BandText(BlurAxis::Across, true); }, "EffectFixVertVideo"};
const ShaderSourceKeeper bandDownSecond{"EffectFixVertVideo_bandDownSecond", VShader::Id::FullFrame,
                                        [] { return BandText(BlurAxis::Down, true); }, "EffectFixVertVideo"};

class CacheImpl final : public OglCache {
public:
    double lastOutputAspect = -1.0;
    double lastInputAspect = -1.0;
    float lastOverlap = 0;
    std::unique_ptr<Quad> bandMesh;
    std::unique_ptr<Quad> fittedMesh;
    // The frame between the bars' two passes, and the two reductions, kept for frames of one size.
    FramePtr between = Frame::Create();
    AxisReduction first;
    AxisReduction second;

    void Update(double outputAspect, double inputAspect, float overlap) {
        if (std::abs(lastOutputAspect - outputAspect) < kSameAspect &&
            std::abs(lastInputAspect - inputAspect) < kSameAspect && std::abs(lastOverlap - overlap) < kSameAspect) {
            return;
        }
        const FixVertMeshes meshes = MakeFixVertMeshes(outputAspect, inputAspect, overlap);
        fittedMesh = std::make_unique<Quad>(PackedMesh{meshes.fittedVertices, meshes.fittedIndices}, GL_STATIC_DRAW);
        bandMesh = std::make_unique<Quad>(PackedMesh{meshes.bandVertices, meshes.bandIndices}, GL_STATIC_DRAW);
        lastOutputAspect = outputAspect;
        lastInputAspect = inputAspect;
        lastOverlap = overlap;
    }
};

}  // namespace

FixVertMeshes MakeFixVertMeshes(double outputAspect, double inputAspect, float overlap) {
    FixVertMeshes meshes;
    uint32_t fittedNext = 0;
    uint32_t bandNext = 0;
    const float c = overlap;
    if (outputAspect > inputAspect) {
        // Bars left and right.
        const auto r = static_cast<float>(inputAspect / outputAspect);
        AppendQuad(0, 0, -r, -1, 1, 1, r, 1, meshes.fittedVertices, meshes.fittedIndices, fittedNext);
        AppendQuad(0, 0, -1, -1, (1 - r) / 2, 1, c - r, 1, meshes.bandVertices, meshes.bandIndices, bandNext);
        AppendQuad((1 + r) / 2, 0, r - c, -1, 1, 1, 1, 1, meshes.bandVertices, meshes.bandIndices, bandNext);
    } else {
        // Bars above and below.
        const auto r = static_cast<float>(outputAspect / inputAspect);
        AppendQuad(0, 0, -1, -r, 1, 1, 1, r, meshes.fittedVertices, meshes.fittedIndices, fittedNext);
        AppendQuad(0, 0, -1, -1, 1, (1 - r) / 2, 1, c - r, meshes.bandVertices, meshes.bandIndices, bandNext);
        AppendQuad(0, (1 + r) / 2, -1, r - c, 1, 1, 1, 1, meshes.bandVertices, meshes.bandIndices, bandNext);
    }
    return meshes;
}

OglCache* EffectFixVertVideo::CreateCache() {
    return new CacheImpl();
}

void EffectFixVertVideo::AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) {
    format->SetFrameInfo(CopySettings().outputFrameInfo);
    // The pixel format follows the input as CreateDst makes it, half floats included.
    OneInputEffectAlgorithm::AdjustOutputFormat(format);
}

DataVideoPtr EffectFixVertVideo::CreateDst(const Conf::ColorSpace& colorSpace, PixFmt format,
                                           const Conf::FrameInfo& /*info*/, double /*progress*/) {
    return DataVideoOGL::Create(colorSpace, HasAlpha(format) ? PixFmt::RGBA : PixFmt::RGB,
                                CopySettings().outputFrameInfo);
}

void EffectFixVertVideo::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                    const ShaderStorage& storage, OglCache* cache) {
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    const int w = rgba->GetFrameInfo().width;
    const int h = rgba->GetFrameInfo().height;
    // The output's geometry is the one it was made with, whatever the settings say now.
    const double outputAspect = dst->GetFrameInfo().DisplayAspect();
    const double inputAspect = src->GetFrameInfo().DisplayAspect();
    auto& meshes = GetCache<CacheImpl>(cache);
    const bool barsAboveAndBelow = inputAspect > outputAspect;
    const float overlap = barsAboveAndBelow ? 1.0F / static_cast<float>(h) : 1.0F / static_cast<float>(w);
    meshes.Update(outputAspect, inputAspect, overlap);

    const int n = std::max(w, h);
    const float deviation = std::max(static_cast<float>(n * kBlurShare / 3.0), kMinimumGaussianDeviation);
    const auto size = static_cast<int>(std::trunc(deviation * 3.0));
    const float kernelDeviation = static_cast<float>(size) * 0.333333F;
    const GaussianKernel kernel = MakeGaussianKernel(size, kernelDeviation);
    const CoarseGaussian coarse = MakeCoarseGaussian(size, kernelDeviation);

    // Along the bars' short side first, in the input's resolution, through the band mesh; then
    // along their long side while stretching into the output. Both passes read between texels, all
    // four channels, so translucent edges stay soft. The frame between is cleared first, so that
    // the second pass's filtering just beyond the bands finds transparent black rather than what
    // the pooled texture held before.
    const BlurAxis firstAxis = barsAboveAndBelow ? BlurAxis::Down : BlurAxis::Across;
    const BlurAxis secondAxis = barsAboveAndBelow ? BlurAxis::Across : BlurAxis::Down;
    meshes.between->Allocate(rgba->GetColorSpace(), rgba->GetPixelFormat(), rgba->GetFrameInfo());
    const FramePtr& tmp = meshes.between;
    storage.FBO().Attach(tmp->GetFirstTexture());
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const glm::ivec2 inputSize(w, h);
    if (coarse.levels == 0) {
        const auto spacing = [w, h](BlurAxis axis) {
            return 2.0F / static_cast<float>(axis == BlurAxis::Across ? w : h);
        };
        GaussianPass(storage, kernel, firstAxis, spacing(firstAxis), BlurredChannels::ColourAndAlpha)
            .Sampled("tex", rgba)
            .DrawInto(*tmp, *meshes.bandMesh);
        GaussianPass(storage, kernel, secondAxis, spacing(secondAxis), BlurredChannels::ColourAndAlpha)
            .Sampled("tex", tmp)
            .DrawInto(*dst, *meshes.bandMesh);
    } else {
        meshes.first.Run(*rgba, firstAxis, coarse, storage);
        Pass firstPass(storage, firstAxis == BlurAxis::Across ? bandAcrossFirst : bandDownFirst);
        meshes.first.Bind(firstPass, "coarse").Uniform("size", inputSize).DrawInto(*tmp, *meshes.bandMesh);
        meshes.second.Run(*tmp, secondAxis, coarse, storage);
        Pass secondPass(storage, secondAxis == BlurAxis::Across ? bandAcrossSecond : bandDownSecond);
        meshes.second.Bind(secondPass, "coarse").Uniform("size", inputSize).DrawInto(*dst, *meshes.bandMesh);
    }

    storage.FBO().Attach(dst->GetFirstTexture());
    rgba->Draw(*meshes.fittedMesh, storage);
}

}  // namespace Kelpin::Ogl
