#pragma once
// The effects that make, scale or combine alpha. None keeps state between frames.

#include "framework/EffectAlgorithm.h"
#include "settings/compositing/AlphaSettings.h"

namespace Kelpin::Ogl {

/// Scales alpha by a curve of the progress that rises to mid-clip and falls again; the output
/// always has alpha.
class EffectAlphaChannelModifier final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectAlphaChannelModifier> {
public:
    KELPIN_ALGORITHM_NAME("EffectAlphaChannelModifier")
    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) override;
    DataVideoPtr CreateDst(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
                           double progress) override;
    KELPIN_ONE_INPUT_PROCESSING;
};

/// Fades by the progress: alpha where the destination has alpha, else the colour towards black.
/// The fade-in/fade-out transition draws with its Processing, passing its own factor as the
/// progress; the cache is not used and may be null.
class EffectAlphaEnvelope final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectVideoAlphaEnvelope> {
public:
    KELPIN_ALGORITHM_NAME("EffectAlphaEnvelope")
    KELPIN_ONE_INPUT_PROCESSING;
};

/// The colour of the first input with its alpha multiplied by the mean RGB of the second.
class EffectAlphaInserter final
    : public EffectAlgorithmWithSettings<TwoInputEffectAlgorithm, Proc::SettingsEffectAlphaInserter> {
public:
    KELPIN_ALGORITHM_NAME("EffectAlphaInserter")
    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) override;
    KELPIN_TWO_INPUT_PROCESSING;
};

/// Mixes input 0 and input 1 channel by channel by the colour of input 2; always opaque.
class EffectMaskedMix final
    : public EffectAlgorithmWithSettings<VarInputEffectAlgorithm, Proc::SettingsEffectMaskedMix> {
public:
    KELPIN_ALGORITHM_NAME("EffectMixByMask")
    DataVideoPtr CreateDst(const std::vector<DataVideoPtr>& inputs, double progress) override;
    void Processing(FramePtr& dst, std::vector<DataVideoPtr>& inputs, double time, double progress,
                    const ShaderStorage& storage, OglCache* cache) override;
};

/// Multiplies alpha by a constant; the output always has alpha.
class EffectOpacity final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectOpacity> {
public:
    KELPIN_ALGORITHM_NAME("EffectOpacity")
    DataVideoPtr CreateDst(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
                           double progress) override;
    KELPIN_ONE_INPUT_PROCESSING;
};

}  // namespace Kelpin::Ogl
