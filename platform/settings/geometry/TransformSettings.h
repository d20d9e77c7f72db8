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

/// Moves, scales, turns and fades the picture, fixed or from a start to an end over the clip.
struct SettingsEffectTransform : SettingsOf<SettingsEffectTransform> {
    static inline const std::string CLASS_ID = "EffectTransform";

    double positionX = 0;
    double positionY = 0;
    double scaleX = 1;
    double scaleY = 1;
    double rotation = 0;
    double opacity = 1;
    bool animated = false;
    double endPositionX = 0;
    double endPositionY = 0;
    double endScaleX = 1;
    double endScaleY = 1;
    double endRotation = 0;
    double endOpacity = 1;

    bool IsEmpty() const override {
        const bool still =
            positionX == 0 && positionY == 0 && scaleX == 1 && scaleY == 1 && rotation == 0 && opacity == 1;
        const bool endStill = endPositionX == 0 && endPositionY == 0 && endScaleX == 1 && endScaleY == 1 &&
                              endRotation == 0 && endOpacity == 1;
        return still && (!animated || endStill);
    }
    static auto Fields() {
        using S = SettingsEffectTransform;
        constexpr Range kPosition{-4, 4};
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
            Field{"endOpacity", &S::endOpacity, kOpacity, "opacity at the end"}};
    }
};

/// Quarter turns and diagonal mirrors; those that turn by a quarter swap the frame's sides.
struct SettingsEffectTranspose : SettingsOf<SettingsEffectTranspose> {
    static inline const std::string CLASS_ID = "EffectTranspose";

    enum class Type : int32_t {
        None = 0,
        Clockwise = 1,
        CounterClockwise = 2,
        HalfTurn = 3,
        MainDiagonal = 4,
        AntiDiagonal = 5
    };

    Type type = Type::None;

    bool IsEmpty() const override { return type == Type::None; }
    static auto Fields() {
        return std::tuple{
            Field{"type", &SettingsEffectTranspose::type,
                  "turn a quarter clockwise or counter-clockwise, or half; or mirror across the diagonal from the "
                  "top left to the bottom right (mainDiagonal) or from the top right to the bottom left"}};
    }
};

constexpr std::array kTransposeTypeNames{EnumName{SettingsEffectTranspose::Type::None, "none"},
                                         EnumName{SettingsEffectTranspose::Type::Clockwise, "clockwise"},
                                         EnumName{SettingsEffectTranspose::Type::CounterClockwise, "counterClockwise"},
                                         EnumName{SettingsEffectTranspose::Type::HalfTurn, "halfTurn"},
                                         EnumName{SettingsEffectTranspose::Type::MainDiagonal, "mainDiagonal"},
                                         EnumName{SettingsEffectTranspose::Type::AntiDiagonal, "antiDiagonal"}};
constexpr auto EnumNames(SettingsEffectTranspose::Type /*unused*/) {
    return std::span(kTransposeTypeNames);
}

/// Mirrors the picture left to right and/or top to bottom.
struct SettingsEffectFlip : SettingsOf<SettingsEffectFlip> {
    static inline const std::string CLASS_ID = "EffectFlip";

    bool horizontal = false;
    bool vertical = false;

    bool IsEmpty() const override { return !horizontal && !vertical; }
    static auto Fields() {
        using S = SettingsEffectFlip;
        return std::tuple{Field{"horizontal", &S::horizontal, "swap left and right"},
                          Field{"vertical", &S::vertical, "swap top and bottom"}};
    }
};

/// Shows the picture as a container's display matrix asks: a point (x, y), x to the right and y
/// down from the centre, goes to (a x + c y, b x + d y). Matrices that turn by a quarter swap the
/// frame's sides.
struct SettingsEffectDisplayMatrix : SettingsOf<SettingsEffectDisplayMatrix> {
    static inline const std::string CLASS_ID = "EffectDisplayMatrix";

    std::array<double, 4> matrix{1, 0, 0, 1};

    bool IsEmpty() const override { return matrix == std::array<double, 4>{1, 0, 0, 1}; }
    static auto Fields() {
        return std::tuple{Field{"matrix",
                                &SettingsEffectDisplayMatrix::matrix,
                                {-1, 1},
                                "a, b, c, d of the container's matrix: 0, 1, -1, 0 turns a quarter clockwise, "
                                "-1, 0, 0, 1 mirrors left to right"}};
    }
};

}  // namespace Kelpin::Proc
