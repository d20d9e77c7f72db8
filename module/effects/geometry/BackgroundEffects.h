#pragma once
// The effects that fill empty parts of the frame with a blurred copy of the picture. Settings
// arrive on the application's threads; Processing runs on the OpenGL thread.

#include "framework/EffectAlgorithm.h"
#include "settings/geometry/BackgroundSettings.h"

namespace Kelpin::Ogl {

class EffectFillBlurredBackground final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectFillBlurredBackground> {
public:
    KELPIN_ALGORITHM_NAME("EffectFillBlurredBackground")
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectFixVertVideo final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectFixVertVideo> {
public:
    KELPIN_ALGORITHM_NAME("EffectFixVertVideo")
    OglCache* CreateCache() override;
    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) override;
    DataVideoPtr CreateDst(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
                           double progress) override;
    KELPIN_ONE_INPUT_PROCESSING;
};

/// The meshes of the vertical-video fix for output and input display aspects and an overlap (in
/// clip units) by which the bars reach under the fitted picture: one quad for the picture, two
/// for the bars, each as (u, v, x, y) vertices and indices.
struct FixVertMeshes {
    std::vector<float> fittedVertices;
    std::vector<uint32_t> fittedIndices;
    std::vector<float> bandVertices;
    std::vector<uint32_t> bandIndices;
};
FixVertMeshes MakeFixVertMeshes(double outputAspect, double inputAspect, float overlap);

}  // namespace Kelpin::Ogl
