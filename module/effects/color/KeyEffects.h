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
inline constexpr const char* kKeyConeGlsl = R"glsl(
uniform vec2 ortU;
uniform vec2 ortV;
uniform float cos_alpha;
uniform float ctg_alpha;
uniform float lBound;
uniform float uBound;

const float kGreyChroma = 0.004;
const float kSmallestEdge = 1e-6;

// Chroma too grey to judge, or outside the cone around the key's direction.
bool OutsideCone(vec2 uv, float along) {
    float uvLen = length(uv);
    return uvLen < kGreyChroma || along < uvLen * cos_alpha;
}

// Grows from 0 on the cone's surface towards its axis.
float Hiper(float along, float across) {
    return along * along - ctg_alpha * ctg_alpha * across * across;
}

// How far `distance` reaches across the edge between the bounds, from 0 to 1.
float AcrossEdge(float distance) {
    // Equal bounds leave a zero-width edge.
    return clamp(distance / max(uBound - lBound, kSmallestEdge), 0.0, 1.0);
}
)glsl";

/// Sets the cone of `geometry` and the bounds of closeness, in the settings' units, on `pass`.
Pass& SetKeyCone(Pass& pass, const KeyGeometry& geometry, double lowerBound, double upperBound);

}  // namespace Kelpin::Ogl
