#pragma once
// The effects that judge each pixel by how close its chroma lies to a key colour. Both work in
// BT.709; other inputs go through ProcessInColorSpace.

#include "effects/color/KeyGeometry.h"
#include "framework/EffectAlgorithm.h"
#include "framework/Pass.h"
#include "settings/color/KeySettings.h"

namespace Kelpin::Ogl {

/// Keys out the pixels near the key colour; its output always has alpha.
class EffectChromakey final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectChromakey> {
public:
    KELPIN_ALGORITHM_NAME("EffectChromakey")
    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) override;
    DataVideoPtr CreateDst(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
                           double progress) override;
    KELPIN_ONE_INPUT_PROCESSING;
};

/// Keeps the colours near the key colour and greys the rest.
class EffectColorSelect final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectColorSelect> {
public:
    KELPIN_ALGORITHM_NAME("EffectColorSelect")
    KELPIN_ONE_INPUT_PROCESSING;
};

/// What both programs start with: the cone's uniforms (set by SetKeyCone) and OutsideCone, Hiper
/// and AcrossEdge, which judge a chroma against it.
extern const char* const kKeyConeGlsl;

/// Sets the cone of `geometry` and the bounds of closeness, in the settings' units, on `pass`.
Pass& SetKeyCone(Pass& pass, const KeyGeometry& geometry, double lowerBound, double upperBound);

}  // namespace Kelpin::Ogl
