#pragma once
// Settings of the Gaussian blur.

#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// A Gaussian blur of colour; alpha is kept.
struct SettingsEffectBlurGaussian : SettingsOf<SettingsEffectBlurGaussian> {
    static inline const std::string CLASS_ID = "EffectBlurGaussian";

    SettingsEffectBlurGaussian() = default;
    explicit SettingsEffectBlurGaussian(const double& blurRadius) : radius(blurRadius) {}

    double radius = 0.01;
    bool fastImpl = false;

    void SwitchFastImpl(bool fast) { fastImpl = fast; }

    static auto Fields() {
        using S = SettingsEffectBlurGaussian;
        return std::tuple{Field{"radius", &S::radius, {0, 1}, "blur radius as a share of the longer side of the frame"},
                          Field{"fastImpl", &S::fastImpl, "half the taps, three times as wide: softer and faster"}};
    }
};

}  // namespace Kelpin::Proc
