#pragma once
// The record of one colour conversion, as the GL toolkit's converter reads it.

#include <array>
#include <cstdint>

#include "conf/ColorSpace.h"

namespace Kelpin::Proc {

struct ColorConversionInfo {
    /// How linear light is handed between the two transfers.
    enum class LinearMode : uint32_t { SceneReferred = 1 };
    /// What happens to light beyond the destination's range: 1 clips it.
    enum class ToneMapping : uint32_t { Clip = 1 };

    /// Primaries and transfer of one side; the matrix code plays no part in a conversion.
    struct Side {
        uint32_t primaries = 1;
        uint32_t transfer = 1;
        bool operator==(const Side&) const = default;
    };

    ColorConversionInfo(const Conf::ColorSpace& from, const Conf::ColorSpace& to)
        : source{from.primaries, from.transfer}, destination{to.primaries, to.transfer} {}

    Side source;
    Side destination;
    LinearMode linearMode = LinearMode::SceneReferred;
    ToneMapping toneMapping = ToneMapping::Clip;
    /// Gain, peak and mastering luminance of HDR sources, and the reference white, in nits.
    std::array<float, 4> parameters{1.0F, 1000.0F, 1000.0F, 203.0F};
};

}  // namespace Kelpin::Proc
