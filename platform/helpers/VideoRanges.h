#pragma once
// Code-value ranges of 8-bit video, as half-open intervals [lower, upper).

#include <utility>

namespace Kelpin::Proc {

/// Full range.
inline constexpr std::pair<unsigned, unsigned> JPEG_RANGE{0, 256};
/// Limited ("studio") range of luma: black at 16, white at 235.
inline constexpr std::pair<unsigned, unsigned> MPEG_I_RANGE{16, 236};

}  // namespace Kelpin::Proc
