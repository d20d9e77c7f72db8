#pragma once
// Settings of the transitions that cut a picture into rectangular pieces and move them.

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// The outer pieces of a 3 x 3 grid of the incoming picture fly in from outside and fade in.
struct SettingsTransitionPieces : SettingsOf<SettingsTransitionPieces> {
    static inline const std::string CLASS_ID = "TransitionPieces";

    static auto Fields() { return std::tuple{}; }
};

/// Pieces of the incoming picture slide in one after another.
struct SettingsTransitionPuzzle : SettingsOf<SettingsTransitionPuzzle> {
    static inline const std::string CLASS_ID = "TransitionPuzzle";
    enum class Type : int32_t { ColumnsRightFirst = 0, ColumnsLeftFirst = 1, Rows = 2, Blocks = 3 };

    Type type = Type::Blocks;

    Type GetType() const { return type; }

    static auto Fields() {
        return std::tuple{Field{"type", &SettingsTransitionPuzzle::type,
                                "columnsRightFirst: the right third from the right, the middle from the top, the "
                                "left third from the left; columnsLeftFirst: the mirror order, the middle from the "
                                "bottom; rows: three bands from alternate sides; blocks: five blocks in turn"}};
    }
};

constexpr std::array kPuzzleTypeNames{EnumName{SettingsTransitionPuzzle::Type::ColumnsRightFirst, "columnsRightFirst"},
                                      EnumName{SettingsTransitionPuzzle::Type::ColumnsLeftFirst, "columnsLeftFirst"},
                                      EnumName{SettingsTransitionPuzzle::Type::Rows, "rows"},
                                      EnumName{SettingsTransitionPuzzle::Type::Blocks, "blocks"}};
constexpr auto EnumNames(SettingsTransitionPuzzle::Type /*unused*/) {
    return std::span(kPuzzleTypeNames);
}

/// The outgoing picture breaks into small tiles that shrink and fly apart.
struct SettingsTransitionDisintegrate : SettingsOf<SettingsTransitionDisintegrate> {
    static inline const std::string CLASS_ID = "TransitionDisintegrate";

    uint32_t num = 3;

    uint32_t GetNum() const { return num; }

    static auto Fields() {
        return std::tuple{Field{
            "num", &SettingsTransitionDisintegrate::num, {1, 100}, "half the number of tiles across the shorter side"}};
    }
};

}  // namespace Kelpin::Proc
