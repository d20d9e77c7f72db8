/*
 * Declares the settings of five transitions, each a struct with its defaults and a Fields() list
 * that gives names, ranges and help for its members. Next to each struct that has an enumeration
 * stand the table of its spellings and the EnumNames overload that returns it. The snake has
 * whole-number settings only and so needs no table. The structs are independent of each other,
 * although several use the same names for their enumerations and members.
 */
#pragma once
// Settings of the transitions that uncover the incoming picture through a growing shape.

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// A circle about the centre that opens on the incoming picture or closes on the outgoing one.
struct SettingsTransitionCircle : SettingsOf<SettingsTransitionCircle> {
    static inline const std::string CLASS_ID = "TransitionCircle";
    // Close is 0 and Open is 1, while the default below is Open, so a zeroed value is not the
    // default one.
    enum class Directions : int32_t { Close = 0, Open = 1 };

    Directions direction = Directions::Open;

    Directions GetDirection() const { return direction; }

    static auto Fields() {
        return std::tuple{Field{"direction", &SettingsTransitionCircle::direction,
                                "open: the incoming picture grows out of the centre; close: the outgoing one "
                                "shrinks into it"}};
    }
};

constexpr std::array kCircleDirectionNames{EnumName{SettingsTransitionCircle::Directions::Close, "close"},
                                           EnumName{SettingsTransitionCircle::Directions::Open, "open"}};
// Three other structs here name their enumeration Directions or Type as well; the qualified
// parameter type keeps the overloads apart.
constexpr auto EnumNames(SettingsTransitionCircle::Directions /*unused*/) {
    return std::span(kCircleDirectionNames);
}

/// A hand that sweeps round the centre, starting straight up.
struct SettingsTransitionRadial : SettingsOf<SettingsTransitionRadial> {
    static inline const std::string CLASS_ID = "TransitionRadial";
    // The same two words as for the spin's direction, but a separate type with a table of its own.
    enum class Directions : int32_t { Clockwise = 0, CounterClockwise = 1 };

    Directions direction = Directions::Clockwise;

    Directions GetDirection() const { return direction; }

    static auto Fields() {
        return std::tuple{Field{"direction", &SettingsTransitionRadial::direction,
                                "sense in which the incoming picture sweeps in from straight above the centre"}};
    }
};

constexpr std::array kRadialDirectionNames{
    EnumName{SettingsTransitionRadial::Directions::Clockwise, "clockwise"},
    EnumName{SettingsTransitionRadial::Directions::CounterClockwise, "counterClockwise"}};
constexpr auto EnumNames(SettingsTransitionRadial::Directions /*unused*/) {
    return std::span(kRadialDirectionNames);
}

/// A straight, diagonal or arrow-shaped front with a soft edge.
struct SettingsTransitionWipe : SettingsOf<SettingsTransitionWipe> {
    static inline const std::string CLASS_ID = "TransitionWipe";
    // Grouped by the shape of the front: 0 to 3 are the edges, 4 to 7 the corners and 8 and 9 the
    // arrows.
    enum class Type : int32_t {
        FromBottom = 0,
        FromTop = 1,
        FromRight = 2,
        FromLeft = 3,
        FromBottomRight = 4,
        FromTopRight = 5,
        FromBottomLeft = 6,
        FromTopLeft = 7,
        ArrowFromLeft = 8,
        ArrowFromRight = 9,
    };

    // The top of the range in Fields(). By the formula given there, level 20 makes a front of 21
    // fifths, 4.2 times the frame.
    static constexpr int32_t kMaxWidthLevel = 20;

    // Level 1 gives a front of two fifths of the frame. Level 0 still gives one fifth, so no level
    // makes a hard edge.
    int32_t wipeWidthLevel = 1;
    Type wipeType = Type::FromLeft;

    static auto Fields() {
        using S = SettingsTransitionWipe;
        return std::tuple{
            Field{"wipeWidthLevel",
                  &S::wipeWidthLevel,
                  {0, kMaxWidthLevel},
                  "softness of the front: (level + 1) fifths of the frame"},
            Field{"wipeType", &S::wipeType, "edge, corner or arrow point from which the incoming picture enters"}};
    }
};

// The order follows the enumerators, so the table can be checked against the enum line by line. An
// enumerator left out here would still compile but have no spelling.
constexpr std::array kWipeTypeNames{EnumName{SettingsTransitionWipe::Type::FromBottom, "fromBottom"},
                                    EnumName{SettingsTransitionWipe::Type::FromTop, "fromTop"},
                                    EnumName{SettingsTransitionWipe::Type::FromRight, "fromRight"},
                                    EnumName{SettingsTransitionWipe::Type::FromLeft, "fromLeft"},
                                    EnumName{SettingsTransitionWipe::Type::FromBottomRight, "fromBottomRight"},
                                    EnumName{SettingsTransitionWipe::Type::FromTopRight, "fromTopRight"},
                                    EnumName{SettingsTransitionWipe::Type::FromBottomLeft, "fromBottomLeft"},
                                    EnumName{SettingsTransitionWipe::Type::FromTopLeft, "fromTopLeft"},
                                    EnumName{SettingsTransitionWipe::Type::ArrowFromLeft, "arrowFromLeft"},
                                    EnumName{SettingsTransitionWipe::Type::ArrowFromRight, "arrowFromRight"}};
constexpr auto EnumNames(SettingsTransitionWipe::Type /*unused*/) {
    return std::span(kWipeTypeNames);
}

/// A door that dissolves open from the middle line, then lets the incoming picture through.
struct SettingsTransitionSlidingDoor : SettingsOf<SettingsTransitionSlidingDoor> {
    static inline const std::string CLASS_ID = "TransitionSlidingDoor";
    enum class Directions : int32_t { Horizontal = 0, Vertical = 1 };

    // Names the axis along which the door moves, not the way its middle line runs: horizontal
    // opens from a middle column.
    Directions direction = Directions::Horizontal;

    Directions GetDirection() const { return direction; }

    static auto Fields() {
        return std::tuple{Field{"direction", &SettingsTransitionSlidingDoor::direction,
                                "horizontal: the door opens sideways from the middle column; vertical: up and down "
                                "from the middle row"}};
    }
};

constexpr std::array kSlidingDoorDirectionNames{
    EnumName{SettingsTransitionSlidingDoor::Directions::Horizontal, "horizontal"},
    EnumName{SettingsTransitionSlidingDoor::Directions::Vertical, "vertical"}};
constexpr auto EnumNames(SettingsTransitionSlidingDoor::Directions /*unused*/) {
    return std::span(kSlidingDoorDirectionNames);
}

/// The incoming picture fills the frame band by band from the top, turning at each end.
struct SettingsTransitionSnake : SettingsOf<SettingsTransitionSnake> {
    static inline const std::string CLASS_ID = "TransitionSnake";

    // The number of bands is 2 doubled once for each level: the default 2 gives 2 x 2 x 2 = 8
    // bands, and the highest level, 8, gives 512.
    uint32_t snakeThicknessLevel = 2;
    // Counted in sevenths of a band, so the default 4 softens a little over half a band, 7 a whole
    // one and the highest, 70, ten bands.
    uint32_t snakeSmoothnessLevel = 4;

    // Both members are unsigned, and the ranges start at 0, which is a working value for each: two
    // bands, and a hard edge.
    static auto Fields() {
        using S = SettingsTransitionSnake;
        return std::tuple{Field{"snakeThicknessLevel",
                                &S::snakeThicknessLevel,
                                {0, 8},
                                "number of bands: 2 at level 0, doubling with each level"},
                          Field{"snakeSmoothnessLevel",
                                &S::snakeSmoothnessLevel,
                                {0, 70},
                                "length of the soft front in sevenths of a band; 0 is a hard edge"}};
    }
};

}  // namespace Kelpin::Proc
