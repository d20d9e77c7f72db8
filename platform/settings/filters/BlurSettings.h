/*
 * Holds the parameters of the blurs as plain values with defaults, each struct listing its members
 * with key, range and help text in Fields(). Sizes are shares of the frame rather than pixels, so
 * a setting looks alike at different resolutions. Constructors and setters store what they are
 * given without checking it against those ranges. The bokeh blur is the one that also needs a
 * picture, and it counts as empty until it has a valid one.
 */
#pragma once
// Settings of the blurs: Gaussian, motion, tilt-shift and bokeh.

#include <array>
#include <string>
#include <tuple>
#include <utility>

#include "proc/ImageHandler.h"
#include "proc/Settings.h"

namespace Kelpin::Proc {

/// A Gaussian blur of colour; alpha is kept.
struct SettingsEffectBlurGaussian : SettingsOf<SettingsEffectBlurGaussian> {
    static inline const std::string CLASS_ID = "EffectBlurGaussian";

    // Has to be spelled out, because the constructor below would otherwise suppress it and the
    // settings could not be created without a radius.
    SettingsEffectBlurGaussian() = default;
    // Explicit, so that a bare number never turns into blur settings by accident. The fast variant
    // stays off.
    explicit SettingsEffectBlurGaussian(const double& blurRadius) : radius(blurRadius) {}

    // On a 1920 by 1080 frame the default of 0.01 is a radius of 19.2 pixels.
    double radius = 0.01;
    bool fastImpl = false;

    // Sets the flag rather than flipping it: two calls with true leave it on.
    void SwitchFastImpl(bool fast) { fastImpl = fast; }

    static auto Fields() {
        using S = SettingsEffectBlurGaussian;
        return std::tuple{Field{"radius", &S::radius, {0, 1}, "blur radius as a share of the longer side of the frame"},
                          Field{"fastImpl", &S::fastImpl, "half the taps, three times as wide: softer and faster"}};
    }
};

/// Trails of moving things: each output is the new frame blended over the outputs before it.
struct SettingsEffectMotionBlur : SettingsOf<SettingsEffectMotionBlur> {
    static inline const std::string CLASS_ID = "EffectMotionBlur";

    // With 0.6 a new frame enters at a weight of 0.4 and fades by that factor with each later
    // output: 0.24, then 0.144. Values near 1 therefore leave very long trails.
    double scale = 0.6;

    void SetScale(double weight) { scale = weight; }

    static auto Fields() {
        return std::tuple{Field{"scale",
                                &SettingsEffectMotionBlur::scale,
                                {0, 1},
                                "weight of the past frames in each output: 0 shows the current frame only, 1 holds "
                                "the first frame"}};
    }
};

/// The miniature look: a sharp band between two lines, the rest blurred.
struct SettingsEffectTiltShiftZep : SettingsOf<SettingsEffectTiltShiftZep> {
    static inline const std::string CLASS_ID = "EffectTiltShiftZep";

    using Line = std::array<double, 3>;

    // With a = 0 and b = 1 the line is level and the test becomes y - 0.42 > 0, so the sharp band
    // begins 42% down the frame.
    Line upperLine{0, 1, -0.42};
    // Here the band needs y - 0.62 < 0. A point at y = 0.5 gives 0.08 for the upper line and -0.12
    // for this one, so it is sharp; with the two lines swapped, no point would pass both tests.
    Line lowerLine{0, 1, -0.62};
    double transitionWidth = 0.12;
    double blurStrength = 0.4;

    // Points at the three coefficients inside this object, so the pointer must not outlive the
    // settings and shows later changes to the line.
    const double* GetUpperLine() const { return upperLine.data(); }
    const double* GetLowerLine() const { return lowerLine.data(); }

    static auto Fields() {
        using S = SettingsEffectTiltShiftZep;
        return std::tuple{
            Field{"upperLine",
                  &S::upperLine,
                  {-10, 10},
                  "[a, b, c] of the line a x + b y + c = 0, x from the left and y from the top, both 0 to 1: the sharp "
                  "band lies where a x + b y + c is positive"},
            Field{"lowerLine",
                  &S::lowerLine,
                  {-10, 10},
                  "[a, b, c] of the second line: the sharp band lies where a x + b y + c is negative"},
            Field{"transitionWidth",
                  &S::transitionWidth,
                  {0, 1},
                  "distance over which the band fades into the blur, as a share of the frame"},
            Field{"blurStrength",
                  &S::blurStrength,
                  {0, 4},
                  "blur outside the band: 1 is a radius of 5% of the longer side"}};
    }
};

/// Out-of-focus lens blur: highlights are boosted, then the frame is spread into the shape of an
/// aperture picture, and the sharp frame is mixed back by the strength.
struct SettingsEffectBokehBlur : SettingsOf<SettingsEffectBokehBlur> {
    static inline const std::string CLASS_ID = "EffectBokehBlur";

    // On a 1920 by 1080 frame 0.05 gives a shape 54 pixels long at full strength. On a frame 40
    // pixels high it would be 2 pixels, so the minimum of 3 applies.
    double size = 0.05;
    double highlightGain = 3;
    double highlightThreshold = 0.1;
    ImagePtr image;
    // Acts twice, on the size of the shape and on the mix with the sharp frame. IsEmpty looks at
    // the picture alone, so an intensity of 0 does not make the settings empty.
    float intensity = 1;

    // Returns a reference to the member, which a later SetImage changes; copy the pointer to keep
    // the present picture.
    const ImagePtr& GetImage() const { return image; }
    // Taken by value and moved in, so a caller can hand over its pointer or keep a copy. Passing
    // null removes the aperture and makes the settings empty.
    void SetImage(ImagePtr kernel) { image = std::move(kernel); }

    /// Without an aperture picture there is nothing to spread the frame into.
    bool IsEmpty() const override { return !image || !image->IsValid(); }
    static auto Fields() {
        using S = SettingsEffectBokehBlur;
        // The image entry names its template arguments, while the other entries have them deduced.
        return std::tuple{
            Field{"size",
                  &S::size,
                  {0, 1},
                  "the blur shape's longer side at full strength, as a share of the frame's shorter side, at least 3 "
                  "pixels; a round aperture stays round. A flat picture keeps its brightness at every size"},
            Field{"highlightGain", &S::highlightGain, {0, 20}, "how much brighter highlights shine through the blur"},
            Field{"highlightThreshold",
                  &S::highlightThreshold,
                  {0, 1},
                  "how much brighter than its surroundings a pixel must be to count as a highlight"},
            Field<S, ImagePtr>{"image", &S::image,
                               "the aperture: a picture whose red channel is the blur shape as it appears, light on "
                               "black; null for none, which leaves the frame unchanged"},
            Field{"intensity",
                  &S::intensity,
                  {0, 1},
                  "strength: scales the blur shape, and 0 shows the sharp frame, 1 the blur alone"}};
    }
};

}  // namespace Kelpin::Proc
