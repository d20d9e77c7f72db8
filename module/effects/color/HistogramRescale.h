#pragma once
// The GPU side of the histogram-driven corrections: 256-level histograms of one component of a
// texture, measured on a reduced copy for large frames, and the stretch of a texture through a
// 256-entry table when the measurement asks for one. OpenGL thread, inside an effect's Processing.

#include <cstdint>
#include <vector>

#include "framework/OglCache.h"
#include "helpers/Histogram.h"
#include "ogl/ShaderStorage.h"
#include "ogl/Texture.h"

namespace Kelpin::Ogl {

struct Histogram {
    Proc::HistogramBins bins = Proc::HistogramBins(Proc::kHistogramLevels);
    uint64_t total = 0;
};

/// RGB stretches components 0, 1 and 2 of an RGB(A) texture; Y stretches component 0 and keeps
/// the others.
enum class RescaleMode : uint32_t { RGB = 0, Y = 1 };

/// The stretch table of one effect, allocated on first use and rewritten by every stretch.
class HistogramRescaleOglCache : public OglCache {
public:
    bool lutAllocated = false;
    TexturePtr lut;
};

/// The downscale of a texture whose longest side is `longest` before it is counted: 1, 2 or 3.
int HistogramDownscale(int longest);

Histogram CalcHistogram(Texture& texture, int component, const ShaderStorage& storage);

/// Fills `channelRanges` with the levels each channel occupies and returns the quantiles.
std::vector<Proc::LevelRange> CalcChannelRanges(Texture& source, RescaleMode mode, const Proc::Thresholds& thresholds,
                                                std::vector<Proc::LevelRange>& channelRanges,
                                                const ShaderStorage& storage);

/// Measures `source`, widens `range` by what it found, and stretches `source` into `destination`
/// onto `range`. False, with nothing drawn, when the thresholds or textures do not fit or there is
/// nothing to stretch; the caller then copies the source itself.
bool RescaleHistogram(const Texture& destination, Texture& source, RescaleMode mode, const Proc::Thresholds& thresholds,
                      Proc::LevelRange& range, const ShaderStorage& storage, HistogramRescaleOglCache& cache);

bool ApplyRescale(const Texture& destination, Texture& source, RescaleMode mode,
                  const std::vector<Proc::LevelRange>& quantiles, const Proc::LevelRange& range,
                  const ShaderStorage& storage, HistogramRescaleOglCache& cache);

}  // namespace Kelpin::Ogl
