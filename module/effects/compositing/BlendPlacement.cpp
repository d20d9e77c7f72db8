/*
 * Works out which part of the top picture is visible in the destination, and how the shader finds
 * the bottom pixel under it. PlaceTop fills the fields in order, since the visible size depends on
 * the origins and cut-offs before it.
 */
#include "effects/compositing/BlendPlacement.h"

#include <algorithm>

namespace Kelpin::Ogl {

BlendPlacement PlaceTop(const Conf::FrameInfo& destination, const Conf::FrameInfo& top, int32_t x, int32_t y) {
    // 64 bits: a placement times an aspect term overflows 32.
    BlendPlacement place;
    place.destinationWidth = int64_t{destination.width} * destination.aspectNumerator;
    place.destinationHeight = int64_t{destination.height} * destination.aspectDenominator;
    place.topWidth = int64_t{top.width} * top.aspectNumerator;
    place.topHeight = int64_t{top.height} * top.aspectDenominator;
    place.x0 = std::max<int64_t>(int64_t{x} * destination.aspectNumerator, 0);
    place.y0 = std::max<int64_t>(int64_t{y} * destination.aspectDenominator, 0);
    // With square pixels, x = -10 gives x0 = 0 and tx0 = 10; a top 100 wide then shows 90.
    place.tx0 = std::max<int64_t>(-int64_t{x} * top.aspectNumerator, 0);
    place.ty0 = std::max<int64_t>(-int64_t{y} * top.aspectDenominator, 0);
    // Each remainder stops at zero, so a top wholly outside gives an empty part, not a negative
    // size.
    place.width = std::min(std::max<int64_t>(place.topWidth - place.tx0, 0),
                           std::max<int64_t>(place.destinationWidth - place.x0, 0));
    place.height = std::min(std::max<int64_t>(place.topHeight - place.ty0, 0),
                            std::max<int64_t>(place.destinationHeight - place.y0, 0));
    return place;
}

// Divides by the destination's size, which must not be zero.
glm::vec4 BlendPlacement::BottomScaleOffset() const {
    const auto w = static_cast<double>(destinationWidth);
    const auto h = static_cast<double>(destinationHeight);
    return {
        static_cast<float>(static_cast<double>(topWidth) / w), static_cast<float>(static_cast<double>(topHeight) / h),
        static_cast<float>(static_cast<double>(x0 - tx0) / w), static_cast<float>(static_cast<double>(y0 - ty0) / h)};
}

}  // namespace Kelpin::Ogl
