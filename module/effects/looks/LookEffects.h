#pragma once
// The stylised looks: one-input effects that restyle the whole picture. Settings and frames arrive
// on the application's threads; Processing runs on the OpenGL thread.

#include "effects/filters/EffectGaussianBlur.h"
#include "framework/EffectAlgorithm.h"
#include "settings/looks/GlitchSettings.h"
#include "settings/looks/StylisationSettings.h"
#include "settings/looks/VignetteSettings.h"

namespace Kelpin::Ogl {

/// Darkens or tints towards the edges with a program generated for the chosen shape and falloff.
class EffectVignetteFilter final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectVignetteFilter> {
public:
    KELPIN_ALGORITHM_NAME("EffectVignetteFilter")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;

    class CacheImpl;
};

/// A dot screen in two colours, one pass.
class EffectHalfTone final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectHalfTone> {
public:
    KELPIN_ALGORITHM_NAME("EffectHalfTone")
    KELPIN_ONE_INPUT_PROCESSING;
};

/// Tiles of one colour: the frame reduced to a pixel a tile, then enlarged.
class EffectMosaic final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectMosaic> {
public:
    KELPIN_ALGORITHM_NAME("EffectMosaic")
    KELPIN_ONE_INPUT_PROCESSING;
};

/// The picture refracted through curved glass tiles, one pass.
class EffectGlassMosaic final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectGlassMosaic> {
public:
    KELPIN_ALGORITHM_NAME("EffectGlassMosaic")
    KELPIN_ONE_INPUT_PROCESSING;
};

/// Horizontal bands, blended back over the input by the intensity.
class EffectStripes final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectStripes> {
public:
    KELPIN_ALGORITHM_NAME("EffectStripes")
    KELPIN_ONE_INPUT_PROCESSING;
};

/// A swaying, zooming trail of seven samples over the picture, driven by the frame time.
class EffectVertigo final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectVertigo> {
public:
    KELPIN_ALGORITHM_NAME("EffectVertigo")
    KELPIN_ONE_INPUT_PROCESSING;
};

/// Tiles of the slightly blurred picture in flat bands of stepping hues. Its cache is the inner
/// blur's; the output grows or shrinks so that each tile keeps the input's shape.
class EffectPopArt final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectPopArt> {
public:
    KELPIN_ALGORITHM_NAME("EffectPopArt")
    OglCache* CreateCache() override { return blur_.CreateCache(); }
    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) override;
    DataVideoPtr CreateDst(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
                           double progress) override;
    KELPIN_ONE_INPUT_PROCESSING;

private:
    EffectGaussianBlur blur_;
};

/// The output size of the pop art for an input of `info`: each of tilesAcross x tilesDown tiles
/// keeps the input's shape, the frame enlarged or shrunk to hold them; at least 1 x 1.
Conf::FrameInfo PopArtFrameInfo(const Conf::FrameInfo& info, int tilesDown, int tilesAcross, bool enlarge);

/// Waves and noise of a failing surveillance camera, animated by its own clock.
class EffectGlitchSecurityCam final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectGlitchSecurityCam> {
public:
    KELPIN_ALGORITHM_NAME("EffectGlitchSecurityCam")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;
};

/// An old television set, animated by its own clock.
class EffectTelevision70s final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectTelevision70s> {
public:
    KELPIN_ALGORITHM_NAME("EffectTelevision70s")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;
};

/// Red and blue pulled apart by an amount that pulses with its own clock.
class EffectChromaticAberration final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectChromaticAberration> {
public:
    KELPIN_ALGORITHM_NAME("EffectChromaticAberration")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;
};

/// Blocks of a damaged compressed stream, chosen by a noise texture and the frame time. The glitch
/// transition drives one directly inside its own task.
class EffectGlitchMpeg final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectGlitchMpeg> {
public:
    KELPIN_ALGORITHM_NAME("EffectGlitchMpeg")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;
};

/// A worn tape: rolling picture, wobbling bands and black bars, driven by the frame time. The
/// glitch transition drives one directly inside its own task.
class EffectVHS final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectVHS> {
public:
    KELPIN_ALGORITHM_NAME("EffectVHS")
    KELPIN_ONE_INPUT_PROCESSING;
};

}  // namespace Kelpin::Ogl
