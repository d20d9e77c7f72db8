#pragma once
// The detail filters and the blurs built on other effects: erosion, sharpen, edge finding,
// censoring, diffuse, added noise, oil paint, denoise, the motion-blur accumulator and tilt-shift.
// Settings arrive on the application's threads; Processing runs on the OpenGL thread.

#include "effects/filters/EffectGaussianBlur.h"
#include "framework/EffectAlgorithm.h"
#include "settings/filters/BlurSettings.h"
#include "settings/filters/DetailSettings.h"

namespace Kelpin::Ogl {

class EffectErosion final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectErosion> {
public:
    KELPIN_ALGORITHM_NAME("EffectErosion")
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectSharpen final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectSharpen> {
public:
    KELPIN_ALGORITHM_NAME("EffectSharpen")
    KELPIN_ONE_INPUT_PROCESSING;
};

/// Taps on each side of the centre of the sharpening filter for a frame of that size: 1 to 3.
int SharpenReach(int width, int height);

/// Held by value inside the colour brush, which drives it through Processing directly.
class EffectFindEdges final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectFindEdges> {
public:
    KELPIN_ALGORITHM_NAME("EffectFindEdges")
    KELPIN_ONE_INPUT_PROCESSING;
};

/// Held by value inside the shape masks, which drive it through Processing directly.
class EffectCensored final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectCensored> {
public:
    KELPIN_ALGORITHM_NAME("EffectCensored")
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectDiffuse final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectDiffuse> {
public:
    EffectDiffuse();
    ~EffectDiffuse() override;
    KELPIN_ALGORITHM_NAME("EffectDiffuse")
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectAddNoize final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectAddNoize> {
public:
    EffectAddNoize();
    ~EffectAddNoize() override;
    KELPIN_ALGORITHM_NAME("EffectAddNoize")
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectOilPaint final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectOilPaint> {
public:
    KELPIN_ALGORITHM_NAME("EffectOilPaint")
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectDenoiseNLM final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectDenoiseNLM> {
public:
    EffectDenoiseNLM();
    ~EffectDenoiseNLM() override;
    KELPIN_ALGORITHM_NAME("EffectDenoiseNLM")
    KELPIN_ONE_INPUT_PROCESSING;
};

/// Keeps an accumulator frame in its cache; every call blends the input into it and copies it to
/// the output. The motion transitions hold one and feed it several times a frame.
class EffectMotionBlur final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectMotionBlur> {
public:
    class CacheImpl;

    KELPIN_ALGORITHM_NAME("EffectMotionBlur")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;
};

/// The whole frame blurred by an inner Gaussian blur, whose cache is this effect's cache, and a
/// sharp band between two lines.
class EffectTiltShift final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectTiltShiftZep> {
public:
    KELPIN_ALGORITHM_NAME("EffectTiltShift")
    OglCache* CreateCache() override { return blur_.CreateCache(); }
    KELPIN_ONE_INPUT_PROCESSING;

private:
    EffectGaussianBlur blur_;
};

}  // namespace Kelpin::Ogl
