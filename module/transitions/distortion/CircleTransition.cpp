/*
 * Works out the geometry of a circle growing from a point and draws a circle program with it, over
 * the full frame or a given mesh.
 */
#include <algorithm>
#include <cmath>

#include "framework/Pass.h"
#include "transitions/distortion/DistortionTransitions.h"

namespace Kelpin::Ogl {

CircleOrigin MakeCircleOrigin(const glm::vec2& point, int width, int height) {
    // The farther edge on each axis leads to the farthest corner: from (0, 0) the distance is
    // about 1.414, from the centre about 0.707.
    const float across = std::max(point.x, 1 - point.x);
    const float down = std::max(point.y, 1 - point.y);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // The shorter side is scaled down, so 1920 x 1080 gives (1, 0.5625).
    return {point, std::sqrt(across * across + down * down), {w < h ? w / h : 1.0F, h < w ? h / w : 1.0F}};
}

void DrawCircleTransition(const ShaderSourceKeeper& circleProgram, const CircleOrigin& origin, FramePtr& dst,
                          const DataVideoPtr& first, const DataVideoPtr& second, double progress,
                          const ShaderStorage& storage) {
    DrawCircleTransition(circleProgram, origin, dst, first, second, progress, storage, storage.Quad());
}

void DrawCircleTransition(const ShaderSourceKeeper& circleProgram, const CircleOrigin& origin, FramePtr& dst,
                          const DataVideoPtr& first, const DataVideoPtr& second, double progress,
                          const ShaderStorage& storage, const Quad& mesh) {
    // The outgoing picture is read at displaced points and so needs filtering; the incoming one is
    // read at the pixel's own place.
    Pass(storage, circleProgram)
        .Sampled("tex_top", first)
        .PerPixel("tex_bot", second)
        .Uniform("v_src", origin.point)
        .Uniform("aspect", origin.aspect)
        .Uniform("t", static_cast<float>(progress))
        .Uniform("biggest_side", origin.biggestSide)
        .DrawInto(*dst, mesh);
}

}  // namespace Kelpin::Ogl
