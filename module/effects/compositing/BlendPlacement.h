#pragma once
// Where the compositor's top picture lands in its destination. Plain arithmetic, any thread.
//
// Both pictures are measured in units of a pixel times the pixel-aspect term of its axis, so that a
// top of another pixel aspect keeps its display proportions. A positive offset counts destination
// pixels, a negative one top pixels cut off.

#include <cstdint>

#include <glm/glm.hpp>

#include "conf/ColorSpace.h"

namespace Kelpin::Ogl {

struct BlendPlacement {
    int64_t destinationWidth = 0;   ///< W = width x aspect numerator
    int64_t destinationHeight = 0;  ///< H = height x aspect denominator
    int64_t topWidth = 0;           ///< TW
    int64_t topHeight = 0;          ///< TH
    int64_t x0 = 0;                 ///< where the visible part starts in the destination
    int64_t y0 = 0;
    int64_t tx0 = 0;  ///< how much of the top lies before the destination's origin
    int64_t ty0 = 0;
    int64_t width = 0;  ///< the visible part
    int64_t height = 0;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool CoversDestination() const {
        return x0 == 0 && y0 == 0 && width == destinationWidth && height == destinationHeight;
    }
    /// Maps the top's texture coordinates to the bottom's at the same destination point: scale in
    /// xy, offset in zw. Holds also for a top clipped by an edge.
    glm::vec4 BottomScaleOffset() const;
};

BlendPlacement PlaceTop(const Conf::FrameInfo& destination, const Conf::FrameInfo& top, int32_t x, int32_t y);

}  // namespace Kelpin::Ogl
