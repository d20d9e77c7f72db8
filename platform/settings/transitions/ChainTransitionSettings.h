#pragma once
// Settings of the transition that plays another transition and then a chain of effects on its
// result.

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "proc/Settings.h"
#include "settings/transitions/MixingTransitionSettings.h"

namespace Kelpin::Proc {

/// An inner transition in the middle part of the time range, with a one-picture cut where there
/// is none, followed by a chain of effects; glitch effects in the chain are strongest half way.
struct SettingsTransitionWithEffects : SettingsOf<SettingsTransitionWithEffects> {
    static inline const std::string CLASS_ID = "TransitionWithEffects";

    NestedSettings transition{std::make_shared<SettingsTransitionCrossfade>()};
    std::vector<NestedSettings> effects;
    double transitionFilling = 0.5;
    double powerScale = 1;
    double intensityMultiplier = 1;

    const std::shared_ptr<Settings>& GetTransition() const { return transition.Get(); }
    const std::vector<NestedSettings>& GetEffects() const { return effects; }
    double GetTransitionFilling() const { return transitionFilling; }
    double GetPowerScale() const { return powerScale; }
    double GetIntensityMultiplier() const { return intensityMultiplier; }

    static auto Fields() {
        using S = SettingsTransitionWithEffects;
        return std::tuple{
            Field{"transition", &S::transition, "the transition played in the middle; null cuts half way"},
            Field{"effects", &S::effects, "one-picture effects run in this order on every frame of the result"},
            Field{"transitionFilling",
                  &S::transitionFilling,
                  {0, 1},
                  "share of the time range, about its middle, in which the transition plays"},
            Field{"powerScale",
                  &S::powerScale,
                  {0, 10},
                  "exponent of the glitch strength curve: higher keeps the glitches nearer the middle; 0 keeps "
                  "them even"},
            Field{"intensityMultiplier",
                  &S::intensityMultiplier,
                  {0, 10},
                  "glitch strength half way, as a factor of each glitch's own intensity (at most 1 in all)"}};
    }
};

}  // namespace Kelpin::Proc
