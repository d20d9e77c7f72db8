#pragma once
// The arithmetic behind the histogram-driven corrections: where a channel's levels lie, which
// levels to stretch between, the tables that do it, and the chroma tables of the saturation
// correction. Plain functions of any thread.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "helpers/VideoRanges.h"

namespace Kelpin::Proc {

inline constexpr std::size_t kHistogramLevels = 256;

/// The pixel count of each level of one channel.
using HistogramBins = std::vector<uint64_t>;
/// Percentages of the pixels that may saturate at the dark and at the bright end.
using Thresholds = std::pair<float, float>;
using NormalizationTable = std::array<uint8_t, kHistogramLevels>;

/// For each channel the levels it occupies, [darkest, brightest + 1); {0, 0} for no pixels.
std::vector<LevelRange> CalcRange(const std::vector<HistogramBins>& histograms);

/// For each channel the levels to stretch between, [low, high + 1): below low lie at most
/// `thresholds.first` percent of the pixels, above high at most `thresholds.second` percent.
std::vector<LevelRange> CalcQuantiles(const std::vector<HistogramBins>& histograms, uint64_t total,
                                      const Thresholds& thresholds);

/// The output range widened to take in levels the pictures have used, so that no frame is
/// squeezed into a narrower range than its own.
LevelRange UpdateRange(const LevelRange& range, const std::vector<LevelRange>& channelRanges);

/// True when some channel spreads over two or more levels and the range can take a stretch.
bool ValidQuantile(const std::vector<LevelRange>& quantiles, const LevelRange& range);

/// True when stretching would move some level.
bool RescaleNeeded(const std::vector<LevelRange>& quantiles, const LevelRange& range);

/// For each channel the table that maps its quantile onto the range. A channel on one level keeps
/// its levels; no channel is stretched more than kMaxGain times.
std::vector<NormalizationTable> CreateNormalizationTables(const std::vector<LevelRange>& quantiles,
                                                          const LevelRange& range);

/// The largest stretch, so that noise in a nearly flat frame is not blown up.
inline constexpr double kMaxGain = 8.0;

/// The saturation factor for a frame whose limited-range chroma levels are counted in `binsU` and
/// `binsV`: a dull frame is lifted towards a typical colourfulness, a colourful one left at 1.
double CalcSaturation(const HistogramBins& binsU, const HistogramBins& binsV, uint64_t total);

/// Fills two 256 x 256 tables, entry v x 256 + u, with the new U and the new V of the chroma (u,
/// v) scaled by `saturation` around grey. A lift stops where the first of U and V would leave the
/// video range, so that hue is kept.
void PrepareUVTransTables(double saturation, uint8_t* tableU, uint8_t* tableV);

}  // namespace Kelpin::Proc
