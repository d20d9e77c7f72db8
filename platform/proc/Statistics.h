#pragma once
// Per-effect statistics as the application collects them.

#include <cstdint>
#include <string>

#include "foundation/Property.h"

namespace Kelpin::Proc::Statistics {

struct StatisticInfo {
    std::string name;
    uint64_t processingTimeNs = 0;
    uint64_t frameCount = 0;
    uint32_t effectKind = 0;
    uint32_t version = 1;
    std::string implName;
};

Core::Property MakeStatistics(const StatisticInfo& info);

}  // namespace Kelpin::Proc::Statistics

namespace Kelpin::Proc {

/// Effect kinds in statistics.
enum class EffectKind : uint32_t { Effect = 7, Transition = 8 };

}  // namespace Kelpin::Proc
