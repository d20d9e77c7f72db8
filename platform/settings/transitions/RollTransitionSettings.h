/*
 * Holds the settings of one transition as a plain struct whose member initialisers are the
 * defaults. Fields() ties each member to its text name and help line, and the EnumNames overloads
 * give the spellings of the two enumerations. Nothing here draws; the struct only carries data.
 */
#pragma once
// Settings of the transition that rolls the outgoing picture up like a sheet of paper.

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// The outgoing picture rolls up onto a travelling cylinder, or the incoming one unrolls over it.
struct SettingsTransitionRoll : SettingsOf<SettingsTransitionRoll> {
    static inline const std::string CLASS_ID = "TransitionRoll";
    enum class Direction : int32_t { Left = 0, Right = 1, Up = 2, Down = 3 };
    enum class Type : int32_t { Roll = 0, Unroll = 1 };

    Direction dir = Direction::Right;
    Type type = Type::Roll;
    // The default lies half way along the range 0 to 600 that Fields() declares.
    uint32_t size = 300;

    Direction GetDir() const { return dir; }
    Type GetType() const { return type; }
    uint32_t GetSize() const { return size; }

    static auto Fields() {
        using S = SettingsTransitionRoll;
        return std::tuple{
            Field{"dir", &S::dir, "the way the roll travels across the frame"},
            Field{"type", &S::type, "roll: the outgoing picture rolls up; unroll: the incoming one unrolls over it"},
            Field{"size", &S::size, {0, 600}, "thickness of the roll; 0 is a straight wipe"}};
    }
};

constexpr std::array kRollDirectionNames{EnumName{SettingsTransitionRoll::Direction::Left, "left"},
                                         EnumName{SettingsTransitionRoll::Direction::Right, "right"},
                                         EnumName{SettingsTransitionRoll::Direction::Up, "up"},
                                         EnumName{SettingsTransitionRoll::Direction::Down, "down"}};
// The argument is a tag: its type picks the overload and its value is ignored. The span points
// into the constant array above, which lives as long as the program, so it may be returned and
// kept.
constexpr auto EnumNames(SettingsTransitionRoll::Direction /*unused*/) {
    return std::span(kRollDirectionNames);
}

constexpr std::array kRollTypeNames{EnumName{SettingsTransitionRoll::Type::Roll, "roll"},
                                    EnumName{SettingsTransitionRoll::Type::Unroll, "unroll"}};
constexpr auto EnumNames(SettingsTransitionRoll::Type /*unused*/) {
    return std::span(kRollTypeNames);
}

}  // namespace Kelpin::Proc
