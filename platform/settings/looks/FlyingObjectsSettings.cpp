#include "settings/looks/FlyingObjectsSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace Kelpin::Proc {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDegree = std::numbers::pi / 180;
/// The narrowest reference frame the layout allows, as width over height.
constexpr double kNarrowestAspect = 1e-3;
/// Each object's speed lies between these factors of its size-scaled mean.
constexpr double kSlowest = 0.8;
constexpr double kSpeedSpread = 0.4;
/// Swings a second of the sideways sway, the slowest and the spread above it.
constexpr double kSwayRate = 0.15;
constexpr double kSwayRateSpread = 0.25;
/// Turning speeds run from half to one and a half times `spin`.
constexpr double kSlowestSpin = 0.5;

/// Eight numbers in [0, 1) drawn from the index alone (splitmix64 steps).
std::array<double, 8> Draws(uint64_t index) {
    uint64_t state = index * 0x2545F4914F6CDD1DULL + 0x6B656C70696EULL;
    std::array<double, 8> draws{};
    for (double& draw : draws) {
        state += 0x9E3779B97F4A7C15ULL;
        uint64_t value = state;
        value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
        value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
        value ^= value >> 31;
        draw = static_cast<double>(value >> 11) * 0x1.0p-53;
    }
    return draws;
}

/// `value` brought into [low, high) by whole periods, so that what leaves one side enters the other.
double Wrap(double value, double low, double high) {
    const double period = high - low;
    if (!(period > 0) || !std::isfinite(value)) {
        return low;
    }
    const double offset = std::fmod(value - low, period);
    return low + (offset < 0 ? offset + period : offset);
}

}  // namespace

SettingsEffectFlyingObjects::ObjectDescription SettingsEffectFlyingObjects::GetDescription(uint64_t index, double time,
                                                                                           double diagonal) const {
    const auto [startX, startY, sizeDraw, speedDraw, swayRateDraw, phaseDraw, spinDraw, turnDraw] = Draws(index);
    // Lengths below are in frame heights, y pointing up; the reference frame spans 0..aspect by 0..1.
    const double aspect = std::sqrt(std::max(diagonal * diagonal - 1, kNarrowestAspect * kNarrowestAspect));
    const double scale = std::max(0.0, 1 + sizeVariation * (2 * sizeDraw - 1));
    const double objectSize = size * scale;
    const double halfSide = objectSize * aspect / 2;
    // Far enough out that a turned object has left the frame before it comes back on the far side.
    const double margin = halfSide * std::numbers::sqrt2;

    const double travelled = speed * diagonal * scale * (kSlowest + kSpeedSpread * speedDraw) * time;
    const double swayRate = kSwayRate + kSwayRateSpread * swayRateDraw;
    const double swing = sway * 2 * halfSide * std::sin(kTwoPi * (swayRate * time + phaseDraw));
    const double heading = direction * kDegree;
    const double x = startX * aspect + travelled * std::cos(heading) - swing * std::sin(heading);
    const double y = startY + travelled * std::sin(heading) + swing * std::cos(heading);

    const double turns = spin * (kSlowestSpin + spinDraw) * (turnDraw < 0.5 ? -1 : 1) * time;
    return {Wrap(x, -margin, aspect + margin) / aspect, Wrap(y, -margin, 1 + margin),
            kTwoPi * (phaseDraw + Wrap(turns, 0, 1)), objectSize};
}

}  // namespace Kelpin::Proc
