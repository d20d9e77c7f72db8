/*
 * Shakes the picture by drawing it through a quad whose corners are shifted and turned by noise.
 * Processing samples three noise channels at one scaled time, weighs each by the strength and its
 * own setting, and lets ShakenCorners turn the results into corners for the draw.
 */
#include <numbers>

#include "effects/geometry/GeometryEffects.h"
#include "effects/geometry/GeometryQuads.h"

namespace Kelpin::Ogl {
namespace {

constexpr int kNoiseOctaves = 8;
constexpr double kTimeScale = 5.0;
constexpr double kShiftScale = 0.1;
// 18 degrees in radians, the turn for a noise value of 1 at full strength and rotation.
constexpr double kTurnScale = std::numbers::pi / 10;

}  // namespace

void EffectCameraShake::Processing(FramePtr& dst, DataVideoPtr& src, double time, double /*progress*/,
                                   const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const Conf::FrameInfo info = src->GetFrameInfo();
    // The cast keeps this from being an integer division, which would give 0 for 1920 x 1080
    // instead of 0.5625.
    const double ratio = static_cast<double>(info.height) / info.width;
    const double tau = settings.speed * kTimeScale * time;
    const double persistence = settings.noiseParameter * 0.5;
    const double k = settings.strength;
    const double dx = k * settings.shiftX * kShiftScale * settings.GetNoizeX(tau, kNoiseOctaves, persistence);
    // Vertical shifts are scaled by the height over the width: a wide frame shakes less up and down
    // than sideways.
    const double dy = k * settings.shiftY * (ratio * kShiftScale) * settings.GetNoizeY(tau, kNoiseOctaves, persistence);
    const double angle = k * settings.rotation * kTurnScale * settings.GetNoizeR(tau, kNoiseOctaves, persistence);
    const auto corners = ShakenCorners(dx, dy, angle, ratio);
    const auto f = [](double value) { return static_cast<float>(value); };
    // Each shaken corner is paired with a fixed corner of the -1 to 1 square, counter-clockwise
    // from (-1, -1).
    const QuadVertices vertices{f(corners[0][0]), f(corners[0][1]), -1, -1, f(corners[1][0]), f(corners[1][1]), 1,  -1,
                                f(corners[2][0]), f(corners[2][1]), 1,  1,  f(corners[3][0]), f(corners[3][1]), -1, 1};
    storage.FBO().Attach(dst->GetFirstTexture());
    DynamicQuad quad;
    quad.Draw(src, vertices, storage);
}

}  // namespace Kelpin::Ogl
