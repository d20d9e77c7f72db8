#pragma once
// The display aspect that shaders and CPU geometry of the module work with. Any thread.

#include <cmath>

#include "conf/ColorSpace.h"

namespace Kelpin::Ogl {

/// Width over height as the viewer sees them; square pixels where the frame gives no usable aspect.
inline float DisplayAspect(const Conf::FrameInfo& info) {
    const auto aspect = static_cast<float>(info.DisplayAspect());
    return std::isfinite(aspect) && aspect > 0 ? aspect : 1.0F;
}

}  // namespace Kelpin::Ogl
