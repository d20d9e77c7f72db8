#pragma once
// The looks that lay light or film over the picture. Settings and frames arrive on the
// application's threads; Processing runs on the OpenGL thread.

#include "framework/EffectAlgorithm.h"
#include "settings/looks/FlyingObjectsSettings.h"
#include "settings/looks/OverlaySettings.h"

namespace Kelpin::Ogl {

/// Slowly moving coloured light, with a program generated for each preset.
class EffectLightLeaks final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectLightLeaks> {
public:
    KELPIN_ALGORITHM_NAME("EffectLightLeaks")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;

    class CacheImpl;
};

/// Ghost discs of a light in the lens, rendered once and turned about the centre, or a sun with
/// glare rings drawn every frame.
class EffectLensFlare final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectLensFlare> {
public:
    KELPIN_ALGORITHM_NAME("EffectLensFlare")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;

    class CacheImpl;
};

/// The picture's shape glowing like a neon tube: three blurs of growing width in linear light,
/// added back and tone-mapped.
class EffectNeonLamp final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectNeonLamp> {
public:
    KELPIN_ALGORITHM_NAME("EffectNeonLamp")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;
};

/// The frame and reduced copies of the frames before it in a grid of tiles; the history lives in
/// the cache.
class EffectFilmStrip final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectFilmStrip> {
public:
    KELPIN_ALGORITHM_NAME("EffectFilmStrip")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;

    class CacheImpl;
};

/// Lines, dust and scratches of an old film, drawn from the module's random numbers.
class EffectRetroArtefacts final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectRetroArtefacts> {
public:
    KELPIN_ALGORITHM_NAME("EffectRetroArtefacts")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;

    class CacheImpl;
};

/// Copies of one picture flying over the frame, drawn as one mesh of quads rebuilt every frame.
class EffectFlyingObjects final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectFlyingObjects> {
public:
    KELPIN_ALGORITHM_NAME("EffectFlyingObjects")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;

    class CacheImpl;
};

}  // namespace Kelpin::Ogl
