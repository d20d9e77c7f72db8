#pragma once
// Code-value ranges of 8-bit video, as half-open intervals [lower, upper).

#include <cstddef>
#include <utility>

namespace Kelpin::Proc {

using LevelRange = std::pair<std::size_t, std::size_t>;

/// Full range.
inline constexpr LevelRange JPEG_RANGE{0, 256};
/// Limited ("studio") range of luma: black at 16, white at 235.
inline constexpr LevelRange MPEG_I_RANGE{16, 236};
/// Limited range of chroma: 16 to 240 around 128.
inline constexpr LevelRange MPEG_C_RANGE{16, 241};

}  // namespace Kelpin::Proc
