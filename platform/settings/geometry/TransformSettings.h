/*
 * Describes one picture transform as plain numbers and lists them as keyed, ranged fields.
 * SettingsEffectTransform holds all the data and decides in IsEmpty whether it would change the
 * picture; the three narrower classes derive from it, add no data and replace only the class id
 * and the field list. A transform member that a narrower class doesn't list keeps its neutral
 * default unless code sets it directly, so the inherited IsEmpty still gives the right answer
 * there.
 */
#pragma once
// Settings of the transform effect, and of the flips, quarter turns and display matrices that it
// also renders.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

enum class TransposeType : int32_t {
    None = 0,
    Clockwise = 1,
    CounterClockwise = 2,
    HalfTurn = 3,
    MainDiagonal = 4,
    AntiDiagonal = 5
};
// Each entry pairs a value with its text, so the order here is free. The array's length comes from
// its entries and not from the enum, so a new TransposeType value must be added by hand.
constexpr std::array kTransposeTypeNames{EnumName{TransposeType::None, "none"},
                                         EnumName{TransposeType::Clockwise, "clockwise"},
                                         EnumName{TransposeType::CounterClockwise, "counterClockwise"},
                                         EnumName{TransposeType::HalfTurn, "halfTurn"},
                                         EnumName{TransposeType::MainDiagonal, "mainDiagonal"},
                                         EnumName{TransposeType::AntiDiagonal, "antiDiagonal"}};
// Only the argument's type matters: it picks this overload among the enums' EnumNames functions.
// The span stays valid because the array it points to has static storage.
constexpr auto EnumNames(TransposeType /*unused*/) {
    return std::span(kTransposeTypeNames);
}

using DisplayMatrix = std::array<double, 4>;
// In the order a, b, c, d this sends (x, y) to (1x + 0y, 0x + 1y), the same point.
inline constexpr DisplayMatrix kIdentityMatrix{1, 0, 0, 1};

namespace TransformFields {
inline const char* const kHorizontal = "swap left and right";
inline const char* const kVertical = "swap top and bottom";
inline const char* const kType =
    "turn a quarter clockwise or counter-clockwise, or half; or mirror across the diagonal from the top left to "
    "the bottom right (mainDiagonal) or from the top right to the bottom left; quarter turns swap the frame's sides";
// Traced for 0, 1, -1, 0: the point (1, 0) on the right goes to (0, 1), which is below the centre
// because y points down, hence clockwise.
inline const char* const kMatrix =
    "a, b, c, d of a container's display matrix: a point (x, y), x to the right and y down from the centre, goes "
    "to (a x + c y, b x + d y); 0, 1, -1, 0 turns a quarter clockwise and swaps the frame's sides, -1, 0, 0, 1 "
    "mirrors left to right";
}  // namespace TransformFields

/// Moves, scales, turns and fades the picture, fixed or from a start to an end over the clip,
/// after mirroring it, turning it by quarters and applying a display matrix. The flip, transpose
/// and display-matrix settings are this class with fewer keys.
struct SettingsEffectTransform : SettingsOf<SettingsEffectTransform> {
    static inline const std::string CLASS_ID = "EffectTransform";

    // The start values, which hold for the whole clip unless `animated` is set.
    double positionX = 0;
    double positionY = 0;
    double scaleX = 1;
    double scaleY = 1;
    double rotation = 0;
    double opacity = 1;
    bool animated = false;
    // The end values rest at the neutral pose and don't follow the start values: with `animated`
    // on and only scaleX set to 2, the width factor runs from 2 back to 1.
    double endPositionX = 0;
    double endPositionY = 0;
    double endScaleX = 1;
    double endScaleY = 1;
    double endRotation = 0;
    double endOpacity = 1;
    // From here on the members have no end counterpart, so they stay fixed even when `animated` is
    // set.
    bool horizontal = false;
    bool vertical = false;
    TransposeType type = TransposeType::None;
    DisplayMatrix matrix = kIdentityMatrix;

    // True when the settings leave the picture as it is. The comparisons are exact, which suits
    // defaults of 0 and 1, so a rotation of 360 counts as a change. Opacity 0 does too, since it
    // hides the picture.
    bool IsEmpty() const override {
        const bool still =
            positionX == 0 && positionY == 0 && scaleX == 1 && scaleY == 1 && rotation == 0 && opacity == 1;
        const bool endStill = endPositionX == 0 && endPositionY == 0 && endScaleX == 1 && endScaleY == 1 &&
                              endRotation == 0 && endOpacity == 1;
        // End values count only when `animated` is set: endScaleX 2 without it is still empty.
        // Each part is tested alone, so both mirrors plus HalfTurn, which cancel out, are not
        // empty.
        return still && (!animated || endStill) && !horizontal && !vertical && type == TransposeType::None &&
               matrix == kIdentityMatrix;
    }
    static auto Fields() {
        using S = SettingsEffectTransform;
        constexpr Range kPosition{-4, 4};
        // Begins at 0, so mirroring is asked for through `horizontal` and `vertical` and not
        // through a negative factor.
        constexpr Range kScale{0, 16};
        constexpr Range kDegrees{-3600, 3600};
        constexpr Range kOpacity{0, 1};
        return std::tuple{
            Field{"positionX", &S::positionX, kPosition, "shift to the right, in frame widths"},
            Field{"positionY", &S::positionY, kPosition, "shift down, in frame heights"},
            Field{"scaleX", &S::scaleX, kScale, "width factor; 1 fills the frame as the picture does"},
            Field{"scaleY", &S::scaleY, kScale, "height factor"},
            Field{"rotation", &S::rotation, kDegrees, "turn about the picture's centre, in degrees clockwise"},
            Field{"opacity", &S::opacity, kOpacity, "1 opaque, 0 invisible"},
            Field{"animated", &S::animated, "move from the values above at the start to the end values below"},
            Field{"endPositionX", &S::endPositionX, kPosition, "shift to the right at the end"},
            Field{"endPositionY", &S::endPositionY, kPosition, "shift down at the end"},
            Field{"endScaleX", &S::endScaleX, kScale, "width factor at the end"},
            Field{"endScaleY", &S::endScaleY, kScale, "height factor at the end"},
            Field{"endRotation", &S::endRotation, kDegrees, "turn in degrees clockwise at the end"},
            Field{"endOpacity", &S::endOpacity, kOpacity, "opacity at the end"},
            Field{"horizontal", &S::horizontal, TransformFields::kHorizontal},
            Field{"vertical", &S::vertical, TransformFields::kVertical},
            Field{"type", &S::type, TransformFields::kType},
            Field{"matrix", &S::matrix, {-1, 1}, TransformFields::kMatrix}};
    }
};

/// Quarter turns and diagonal mirrors.
struct SettingsEffectTranspose : SettingsOf<SettingsEffectTranspose, SettingsEffectTransform> {
    static inline const std::string CLASS_ID = "EffectTranspose";
    // Hides the longer list of the base, leaving `type` as the one key, while the value is still
    // stored in the inherited member.
    static auto Fields() { return std::tuple{Field{"type", &SettingsEffectTransform::type, TransformFields::kType}}; }
};

/// Mirrors the picture left to right and/or top to bottom.
struct SettingsEffectFlip : SettingsOf<SettingsEffectFlip, SettingsEffectTransform> {
    static inline const std::string CLASS_ID = "EffectFlip";
    // Both keys together amount to a half turn.
    static auto Fields() {
        return std::tuple{Field{"horizontal", &SettingsEffectTransform::horizontal, TransformFields::kHorizontal},
                          Field{"vertical", &SettingsEffectTransform::vertical, TransformFields::kVertical}};
    }
};

/// Shows the picture as a container's display matrix asks.
struct SettingsEffectDisplayMatrix : SettingsOf<SettingsEffectDisplayMatrix, SettingsEffectTransform> {
    static inline const std::string CLASS_ID = "EffectDisplayMatrix";
    // The range of -1 to 1 is enough for turns and mirrors, whose four numbers are sines and
    // cosines; an enlarging matrix such as 2, 0, 0, 2 lies outside it.
    static auto Fields() {
        return std::tuple{Field{"matrix", &SettingsEffectTransform::matrix, {-1, 1}, TransformFields::kMatrix}};
    }
};

}  // namespace Kelpin::Proc
