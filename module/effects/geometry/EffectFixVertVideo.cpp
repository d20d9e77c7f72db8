#include <algorithm>
#include <cmath>
#include <memory>

#include "effects/geometry/BackgroundEffects.h"
#include "framework/GaussianBlur.h"
#include "framework/Pass.h"
#include "framework/Quads.h"

namespace Kelpin::Ogl {
namespace {

constexpr double kSameAspect = 1e-7;
constexpr double kBlurShare = 0.05;

class CacheImpl final : public OglCache {
public:
    double lastOutputAspect = -1.0;
    double lastInputAspect = -1.0;
    float lastOverlap = 0;
    std::unique_ptr<Quad> bandMesh;
    std::unique_ptr<Quad> fittedMesh;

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
    const GaussianKernel kernel = MakeGaussianKernel(size, static_cast<float>(size) * 0.333333F);

    // Along the bars' short side first, in the input's resolution; then along their long side
    // while stretching into the output. The first pass covers the whole input, not only the
    // strips: the second one's taps and filtering reach past them and must find the blur there,
    // not what the pooled texture held before.
    const BlurAxis first = barsAboveAndBelow ? BlurAxis::Down : BlurAxis::Across;
    const BlurAxis second = barsAboveAndBelow ? BlurAxis::Across : BlurAxis::Down;
    const auto spacing = [w, h](BlurAxis axis) { return 2.0F / static_cast<float>(axis == BlurAxis::Across ? w : h); };
    const FramePtr tmp = rgba->AllocateIntermediate();
    // Taps two texels apart; all four channels are blurred, so translucent edges stay soft.
    GaussianPass(storage, kernel, first, spacing(first), BlurredChannels::ColourAndAlpha)
        .Sampled("tex", rgba)
        .DrawInto(*tmp);
    GaussianPass(storage, kernel, second, spacing(second), BlurredChannels::ColourAndAlpha)
        .Sampled("tex", tmp)
        .DrawInto(*dst, *meshes.bandMesh);

    storage.FBO().Attach(dst->GetFirstTexture());
    rgba->Draw(*meshes.fittedMesh, storage);
}

}  // namespace Kelpin::Ogl
