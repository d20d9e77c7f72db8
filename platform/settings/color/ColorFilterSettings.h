/*
 * Describes one colour filter choice through two linked numbers, channel factors and a blend
 * strength. Fields() ties each member to its key and range, and Field::Read refuses a value
 * outside that range, while direct assignment and AssignUnchecked skip the check.
 */
#pragma once
// Settings of the numbered colour filters.

#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// One of 146 colour filters: 36 looks, 100 channel-factor filters and 10 grey filters.
struct SettingsEffectColorFilter : SettingsOf<SettingsEffectColorFilter> {
    static inline const std::string CLASS_ID = "EffectColorFilter";

    /// The filter number that selects a factor filter by `factorFilterNumber`.
    static constexpr int32_t kFactorFilters = 36;

    int32_t filterNumber = 4;
    int32_t factorFilterNumber = 36;
    float rFactor = 1;
    float gFactor = 1;
    float bFactor = 1;
    float colorFactor = 1;
    float intensity = 1;

    // Only the strength decides: factors that are all 1 still count as work, because a look may be
    // selected.
    bool IsEmpty() const override { return intensity == 0; }
    static auto Fields() {
        using S = SettingsEffectColorFilter;
        // A tuple, since int32_t and float members give different Field types.
        return std::tuple{
            Field{"filterNumber",
                  &S::filterNumber,
                  {0, 36},
                  "1 to 35 pick a look (0 a faded one with a faint magenta cast, 35 a toned grey); 36 uses "
                  "the filter of factorFilterNumber"},
            Field{"factorFilterNumber",
                  &S::factorFilterNumber,
                  {36, 145},
                  "with filter number 36: 36 to 135 multiply red, green and blue by their factors; 136 to 145 give "
                  "grey, the factor-weighted sum of the channels times the colour factor"},
            Field{"rFactor", &S::rFactor, {0, 4}, "factor (or grey weight) of red"},
            Field{"gFactor", &S::gFactor, {0, 4}, "factor (or grey weight) of green"},
            Field{"bFactor", &S::bFactor, {0, 4}, "factor (or grey weight) of blue"},
            Field{"colorFactor", &S::colorFactor, {0, 4}, "brightness of the grey filters"},
            Field{"intensity", &S::intensity, {0, 1}, "1 gives the filter alone, 0 the input"}};
    }
};

}  // namespace Kelpin::Proc
