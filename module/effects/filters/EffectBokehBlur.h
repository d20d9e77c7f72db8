#pragma once
// Lens blur with an aperture picture: highlights are boosted and the frame is convolved with the
// aperture through texture transforms, then the sharp frame is mixed back by the strength.
// Settings arrive on the application's threads; Processing runs on the OpenGL thread.

#include <glm/vec2.hpp>

#include "effects/filters/TextureFft.h"
#include "framework/EffectAlgorithm.h"
#include "settings/filters/BlurSettings.h"

namespace Kelpin::Ogl {

class EffectBokehBlur final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectBokehBlur> {
public:
    class CacheImpl;

    KELPIN_ALGORITHM_NAME("EffectBokehBlur")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;
};

/// What depends only on the frame size, the aperture and the kernel size, kept between frames.
class EffectBokehBlur::CacheImpl final : public OglCache {
public:
    TexturePtr down;
    TexturePtr light;
    TexturePtr kernel;
    TexturePtr rowTable;
    TexturePtr columnTable;
    TexturePtr spectrum;
    TexturePtr spectrumScratch;
    TexturePtr kernelSpectrum;
    // Held after the textures, so that it goes first.
    Proc::ImagePtr image;
    FftSize rows;
    FftSize columns;
    int kernelSize = 0;
    int width = 0;
    int height = 0;
    float norm = 0;
    glm::vec2 kernelExtent{0, 0};
    /// How often the kernel spectrum was made: once per aperture, kernel size and frame size.
    int kernelBuilds = 0;
};

/// The kernel's side in pixels for a frame whose shorter side is `shorterSide`: at least 3 and at
/// most that side.
int BokehKernelSize(int shorterSide, float intensity, double size);

}  // namespace Kelpin::Ogl
