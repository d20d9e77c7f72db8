/*
 * Describes the adjustable options of these transitions as plain data, with no drawing code. Each
 * struct passes itself to SettingsOf, carries a CLASS_ID string and lists its options in Fields()
 * as a tuple that pairs a name and a help text with a pointer to the member. Options that are
 * enums also have a constexpr table of names after their struct, reached through an EnumNames
 * overload chosen by the enum's type. The member initialisers hold the defaults, and the getters
 * return the stored value unchanged.
 */
#pragma once
// Settings of the transitions that move rectangles or triangles of one picture over the other.

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// Doors of one picture that open on the other or close over it.
struct SettingsTransitionBarnDoor : SettingsOf<SettingsTransitionBarnDoor> {
    static inline const std::string CLASS_ID = "TransitionBarnDoor";
    // Even values close and odd values open, while value / 2 gives the split: 5 is odd and 5 / 2 =
    // 2, so the quarters open. Closing moves parts of the incoming picture, opening moves parts of
    // the outgoing one.
    enum class Directions : int32_t {
        CloseTopBottom = 0,
        OpenTopBottom = 1,
        CloseLeftRight = 2,
        OpenLeftRight = 3,
        CloseQuarters = 4,
        OpenQuarters = 5,
    };

    Directions direction = Directions::OpenLeftRight;

    Directions GetDirection() const { return direction; }

    // The base SettingsOf is instantiated while this struct is still incomplete, so it can use
    // Fields() only from code instantiated later, such as its member function bodies.
    static auto Fields() {
        return std::tuple{Field{"direction", &SettingsTransitionBarnDoor::direction,
                                "which doors move: the outgoing picture's top and bottom halves, left and right "
                                "halves or quarters open, or the incoming picture's close"}};
    }
};

// The array takes its length from the initialisers, so the compiler does not notice an enumerator
// without an entry; a new direction has to be added here by hand. Each entry carries its own
// enumerator, so position does not link name and value.
constexpr std::array kBarnDoorDirectionNames{
    EnumName{SettingsTransitionBarnDoor::Directions::CloseTopBottom, "closeTopBottom"},
    EnumName{SettingsTransitionBarnDoor::Directions::OpenTopBottom, "openTopBottom"},
    EnumName{SettingsTransitionBarnDoor::Directions::CloseLeftRight, "closeLeftRight"},
    EnumName{SettingsTransitionBarnDoor::Directions::OpenLeftRight, "openLeftRight"},
    EnumName{SettingsTransitionBarnDoor::Directions::CloseQuarters, "closeQuarters"},
    EnumName{SettingsTransitionBarnDoor::Directions::OpenQuarters, "openQuarters"}};
// Only the argument's type matters, so any value of the enum selects this table. The overload
// stays in the enum's namespace, where argument-dependent lookup finds it.
constexpr auto EnumNames(SettingsTransitionBarnDoor::Directions /*unused*/) {
    // The span does not own the entries; it stays valid because the table has static storage
    // duration.
    return std::span(kBarnDoorDirectionNames);
}

/// Four strips of the outgoing picture, each uncovered from its top edge downwards.
struct SettingsTransitionBlinds : SettingsOf<SettingsTransitionBlinds> {
    static inline const std::string CLASS_ID = "TransitionBlinds";
    // An empty tuple means there is nothing to set: the strip count is not an option.
    static auto Fields() { return std::tuple{}; }
};

/// The incoming picture slides in over the outgoing one.
struct SettingsTransitionSlide : SettingsOf<SettingsTransitionSlide> {
    static inline const std::string CLASS_ID = "TransitionSlide";
    // Values 0 to 3 are edges and 4 to 7 are corners. The numbering differs from that of
    // SettingsTransitionPush::Direction: 0 is left here but right there, and 2 is bottom here but
    // top there, so a number cannot be carried from one enum to the other.
    enum class Directions : int32_t {
        FromLeft = 0,
        FromRight = 1,
        FromBottom = 2,
        FromTop = 3,
        FromTopLeft = 4,
        FromTopRight = 5,
        FromBottomLeft = 6,
        FromBottomRight = 7,
    };

    Directions direction = Directions::FromLeft;

    Directions GetDirection() const { return direction; }

    static auto Fields() {
        return std::tuple{Field{"direction", &SettingsTransitionSlide::direction,
                                "edge or corner from which the incoming picture slides in"}};
    }
};

constexpr std::array kSlideDirectionNames{
    EnumName{SettingsTransitionSlide::Directions::FromLeft, "fromLeft"},
    EnumName{SettingsTransitionSlide::Directions::FromRight, "fromRight"},
    EnumName{SettingsTransitionSlide::Directions::FromBottom, "fromBottom"},
    EnumName{SettingsTransitionSlide::Directions::FromTop, "fromTop"},
    EnumName{SettingsTransitionSlide::Directions::FromTopLeft, "fromTopLeft"},
    EnumName{SettingsTransitionSlide::Directions::FromTopRight, "fromTopRight"},
    EnumName{SettingsTransitionSlide::Directions::FromBottomLeft, "fromBottomLeft"},
    EnumName{SettingsTransitionSlide::Directions::FromBottomRight, "fromBottomRight"}};
constexpr auto EnumNames(SettingsTransitionSlide::Directions /*unused*/) {
    return std::span(kSlideDirectionNames);
}

/// The incoming picture pushes the outgoing one out of the frame.
struct SettingsTransitionPush : SettingsOf<SettingsTransitionPush> {
    static inline const std::string CLASS_ID = "TransitionPush";
    // Names the side where the incoming picture enters; the outgoing one leaves on the opposite
    // side, so FromRight drives it out to the left.
    enum class Direction : int32_t { FromRight = 0, FromLeft = 1, FromTop = 2, FromBottom = 3 };

    Direction dir = Direction::FromRight;

    Direction GetDir() const { return dir; }

    static auto Fields() {
        return std::tuple{Field{"dir", &SettingsTransitionPush::dir, "edge from which the incoming picture pushes in"}};
    }
};

constexpr std::array kPushDirectionNames{EnumName{SettingsTransitionPush::Direction::FromRight, "fromRight"},
                                         EnumName{SettingsTransitionPush::Direction::FromLeft, "fromLeft"},
                                         EnumName{SettingsTransitionPush::Direction::FromTop, "fromTop"},
                                         EnumName{SettingsTransitionPush::Direction::FromBottom, "fromBottom"}};
constexpr auto EnumNames(SettingsTransitionPush::Direction /*unused*/) {
    return std::span(kPushDirectionNames);
}

/// One picture scaled about the centre over the other.
struct SettingsTransitionScale : SettingsOf<SettingsTransitionScale> {
    static inline const std::string CLASS_ID = "TransitionScale";
    // The choice also decides which picture lies on top: the incoming one when it grows, the
    // outgoing one when it shrinks.
    enum class Type : int32_t { GrowIncoming = 0, ShrinkOutgoing = 1 };

    Type type = Type::GrowIncoming;

    Type GetType() const { return type; }

    static auto Fields() {
        return std::tuple{Field{"type", &SettingsTransitionScale::type,
                                "grow the incoming picture out of the centre, or shrink the outgoing one into it"}};
    }
};

constexpr std::array kScaleTypeNames{EnumName{SettingsTransitionScale::Type::GrowIncoming, "growIncoming"},
                                     EnumName{SettingsTransitionScale::Type::ShrinkOutgoing, "shrinkOutgoing"}};
constexpr auto EnumNames(SettingsTransitionScale::Type /*unused*/) {
    return std::span(kScaleTypeNames);
}

/// The outgoing picture, cut along its diagonals, parts in four triangles.
struct SettingsTransitionCross : SettingsOf<SettingsTransitionCross> {
    static inline const std::string CLASS_ID = "TransitionCross";

    // A bool has just two states, so it needs no name table or EnumNames overload.
    bool cross2 = false;

    bool GetCross2() const { return cross2; }

    static auto Fields() {
        return std::tuple{Field{"cross2", &SettingsTransitionCross::cross2,
                                "the incoming picture scrolls down by a frame behind the triangles and comes to rest "
                                "at the end"}};
    }
};

}  // namespace Kelpin::Proc
