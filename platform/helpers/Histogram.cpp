/*
 * Turns pixel counts per level into level ranges, lookup tables that stretch those levels over an
 * output range, and chroma tables that scale colour. CalcRange finds the occupied levels, which
 * UpdateRange can merge into an output range; pairs such as CalcQuantiles returns are what
 * ValidQuantile, RescaleNeeded and CreateNormalizationTables test and map. They agree that a pair
 * spanning fewer than two levels is not stretched. CalcSaturation and PrepareUVTransTables work on
 * chroma around grey instead.
 */
#include "helpers/Histogram.h"

#include <algorithm>
#include <cmath>

namespace Kelpin::Proc {
namespace {

constexpr double kPercent = 100.0;
constexpr double kGrey = 128.0;
/// Chroma spread (root mean square distance from grey, in levels) of a typically colourful frame.
constexpr double kTypicalChroma = 40.0;
/// The most the automatic saturation lifts a dull frame.
constexpr double kMaxAutoSaturation = 1.8;

// A reversed pair counts as 0 levels instead of wrapping round in unsigned arithmetic.
// CalcQuantiles can return one, such as {256, 0} when total is not 0 but all 256 bins are.
std::size_t Span(const LevelRange& range) {
    return range.second > range.first ? range.second - range.first : 0;
}

}  // namespace

std::vector<LevelRange> CalcRange(const std::vector<HistogramBins>& histograms) {
    std::vector<LevelRange> ranges;
    for (const auto& bins : histograms) {
        LevelRange range{0, 0};
        const auto first = std::find_if(bins.begin(), bins.end(), [](uint64_t count) { return count > 0; });
        if (first != bins.end()) {
            const auto last = std::find_if(bins.rbegin(), bins.rend(), [](uint64_t count) { return count > 0; });
            // The distance from a reverse iterator to rend is its index plus one, already the
            // exclusive end: counts at levels 3 and 7 alone give {3, 8}.
            range = {static_cast<std::size_t>(first - bins.begin()), static_cast<std::size_t>(bins.rend() - last)};
        }
        ranges.push_back(range);
    }
    return ranges;
}

std::vector<LevelRange> CalcQuantiles(const std::vector<HistogramBins>& histograms, uint64_t total,
                                      const Thresholds& thresholds) {
    std::vector<LevelRange> quantiles;
    // For 1000 pixels and a threshold of 1 percent the limit is 10: the scan below stops at the
    // first level that takes the running count above 10.
    const double blackCount = static_cast<double>(total) * thresholds.first / kPercent;
    const double whiteCount = static_cast<double>(total) * thresholds.second / kPercent;
    for (const auto& bins : histograms) {
        if (total == 0) {
            quantiles.emplace_back(0, 0);
            continue;
        }
        std::size_t low = bins.size();
        uint64_t below = 0;
        for (std::size_t level = 0; level < bins.size(); ++level) {
            below += bins[level];
            if (static_cast<double>(below) > blackCount) {
                low = level;
                break;
            }
        }
        std::size_t highEnd = 0;
        uint64_t above = 0;
        for (std::size_t level = bins.size(); level-- > 0;) {
            above += bins[level];
            if (static_cast<double>(above) > whiteCount) {
                highEnd = level + 1;
                break;
            }
        }
        quantiles.emplace_back(low, highEnd);
    }
    return quantiles;
}

LevelRange UpdateRange(const LevelRange& range, const std::vector<LevelRange>& channelRanges) {
    LevelRange updated = range;
    for (const auto& channel : channelRanges) {
        // An empty channel's {0, 0} must stay out, or it would pull a lower bound of 16 down to 0.
        if (Span(channel) > 0) {
            updated.first = std::min(updated.first, channel.first);
            updated.second = std::max(updated.second, channel.second);
        }
    }
    return updated;
}

bool ValidQuantile(const std::vector<LevelRange>& quantiles, const LevelRange& range) {
    // An upper end of at most 256 keeps the output levels within the 8 bits of a table entry.
    if (Span(range) < 2 || range.second > kHistogramLevels) {
        return false;
    }
    return std::any_of(quantiles.begin(), quantiles.end(), [](const LevelRange& q) { return Span(q) >= 2; });
}

bool RescaleNeeded(const std::vector<LevelRange>& quantiles, const LevelRange& range) {
    return std::any_of(quantiles.begin(), quantiles.end(),
                       [&](const LevelRange& q) { return Span(q) >= 2 && q != range; });
}

std::vector<NormalizationTable> CreateNormalizationTables(const std::vector<LevelRange>& quantiles,
                                                          const LevelRange& range) {
    std::vector<NormalizationTable> tables;
    const auto outLow = static_cast<double>(range.first);
    // Used only after Span(range) has proved to be at least 2; for {0, 0} the subtraction wraps.
    const auto outHigh = static_cast<double>(range.second - 1);
    for (const auto& quantile : quantiles) {
        NormalizationTable table{};
        for (std::size_t level = 0; level < table.size(); ++level) {
            table[level] = static_cast<uint8_t>(level);
        }
        if (Span(quantile) >= 2 && Span(range) >= 2) {
            auto low = static_cast<double>(quantile.first);
            auto high = static_cast<double>(quantile.second - 1);
            // A narrow spread is widened around its middle, inside the range, to the widest stretch.
            const double minimumSpan = (outHigh - outLow) / kMaxGain;
            if (high - low < minimumSpan) {
                // For the range {16, 236} the minimum span is 219 / 8 = 27.375. The quantile {100,
                // 111} spans only 10, so it is widened around 105 to 91.3125..118.6875, and level
                // 105 maps to 125.5, stored as 126. The clamp shifts the window when the middle
                // lies near an end of the range, so that it never reaches outside.
                const double middle = std::clamp((low + high) / 2, outLow + minimumSpan / 2, outHigh - minimumSpan / 2);
                low = middle - minimumSpan / 2;
                high = middle + minimumSpan / 2;
            }
            for (std::size_t level = 0; level < table.size(); ++level) {
                const double stretched =
                    outLow + (static_cast<double>(level) - low) * (outHigh - outLow) / (high - low);
                table[level] = static_cast<uint8_t>(std::lround(std::clamp(stretched, outLow, outHigh)));
            }
        }
        tables.push_back(table);
    }
    return tables;
}

double CalcSaturation(const HistogramBins& binsU, const HistogramBins& binsV, uint64_t total) {
    if (total == 0) {
        return 1.0;
    }
    double spread = 0;
    for (const auto* bins : {&binsU, &binsV}) {
        for (std::size_t level = 0; level < bins->size(); ++level) {
            const double distance = static_cast<double>(level) - kGrey;
            spread += static_cast<double>((*bins)[level]) * distance * distance;
        }
    }
    // Both histograms count the same pixels, so dividing by total once gives the mean of du² +
    // dv². If all pixels have U 148 and V 128, chroma is 20 and the factor 40 / 20 = 2 is cut to
    // 1.8.
    const double chroma = std::sqrt(spread / static_cast<double>(total));
    // A grey frame has no colour to lift.
    if (chroma < 1.0) {
        return 1.0;
    }
    return std::clamp(kTypicalChroma / chroma, 1.0, kMaxAutoSaturation);
}

void PrepareUVTransTables(double saturation, uint8_t* tableU, uint8_t* tableV) {
    const double reach = kGrey - static_cast<double>(MPEG_C_RANGE.first);
    for (std::size_t v = 0; v < kHistogramLevels; ++v) {
        for (std::size_t u = 0; u < kHistogramLevels; ++u) {
            const double du = static_cast<double>(u) - kGrey;
            const double dv = static_cast<double>(v) - kGrey;
            double factor = std::max(saturation, 0.0);
            const double largest = std::max(std::abs(du), std::abs(dv));
            if (factor > 1.0 && largest > 0) {
                // Both components share one factor, which keeps their ratio. With a saturation of
                // 1.8 and a larger distance of 80, the factor stops at 112 / 80 = 1.4, which lands
                // on 240 or 16. Chroma already beyond 112 keeps a factor of 1 rather than being
                // pulled in.
                factor = std::max(1.0, std::min(factor, reach / largest));
            }
            const std::size_t entry = v * kHistogramLevels + u;
            tableU[entry] = static_cast<uint8_t>(std::lround(std::clamp(kGrey + du * factor, 0.0, 255.0)));
            tableV[entry] = static_cast<uint8_t>(std::lround(std::clamp(kGrey + dv * factor, 0.0, 255.0)));
        }
    }
}

}  // namespace Kelpin::Proc
