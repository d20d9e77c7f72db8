#pragma once
// Settings of the transitions drawn as meshes under a camera: cube, spin, page turn, the origami
// folds, tile mosaic and shatter.

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// A quarter turn of a cube from the outgoing picture's face to the incoming one's.
struct SettingsTransitionCube : SettingsOf<SettingsTransitionCube> {
    static inline const std::string CLASS_ID = "TransitionCube";
    static auto Fields() { return std::tuple{}; }
};

/// One picture turns and grows out of the centre, or turns and shrinks into it.
struct SettingsTransitionSpin : SettingsOf<SettingsTransitionSpin> {
    static inline const std::string CLASS_ID = "TransitionSpin";
    enum class Type : int32_t { SpinIn = 0, SpinOut = 1 };

    Type type = Type::SpinIn;

    Type GetType() const { return type; }

    static auto Fields() {
        return std::tuple{Field{"type", &SettingsTransitionSpin::type,
                                "spinIn: the incoming picture turns and grows out of the centre; spinOut: the "
                                "outgoing one turns and shrinks into it"}};
    }
};

constexpr std::array kSpinTypeNames{EnumName{SettingsTransitionSpin::Type::SpinIn, "spinIn"},
                                    EnumName{SettingsTransitionSpin::Type::SpinOut, "spinOut"}};
constexpr auto EnumNames(SettingsTransitionSpin::Type /*unused*/) {
    return std::span(kSpinTypeNames);
}

/// The outgoing picture is lifted from one corner like a page and turned away.
struct SettingsTransitionPageturn : SettingsOf<SettingsTransitionPageturn> {
    static inline const std::string CLASS_ID = "TransitionPageturn";
    enum class Direction : int32_t { FromBottomRight = 0, FromBottomLeft = 1, FromTopRight = 2, FromTopLeft = 3 };
    enum class Type : int32_t { Plain = 0, Framed = 1 };

    Direction dir = Direction::FromBottomRight;
    Type type = Type::Plain;

    Direction GetDir() const { return dir; }
    Type GetType() const { return type; }

    static auto Fields() {
        using S = SettingsTransitionPageturn;
        return std::tuple{Field{"dir", &S::dir, "corner of the picture that is lifted first"},
                          Field{"type", &S::type,
                                "plain: the page turns over the flat incoming picture; framed: the whole picture "
                                "shrinks and tilts while the page turns, with softly darkened edges"}};
    }
};

constexpr std::array kPageturnDirectionNames{
    EnumName{SettingsTransitionPageturn::Direction::FromBottomRight, "fromBottomRight"},
    EnumName{SettingsTransitionPageturn::Direction::FromBottomLeft, "fromBottomLeft"},
    EnumName{SettingsTransitionPageturn::Direction::FromTopRight, "fromTopRight"},
    EnumName{SettingsTransitionPageturn::Direction::FromTopLeft, "fromTopLeft"}};
constexpr auto EnumNames(SettingsTransitionPageturn::Direction /*unused*/) {
    return std::span(kPageturnDirectionNames);
}

constexpr std::array kPageturnTypeNames{EnumName{SettingsTransitionPageturn::Type::Plain, "plain"},
                                        EnumName{SettingsTransitionPageturn::Type::Framed, "framed"}};
constexpr auto EnumNames(SettingsTransitionPageturn::Type /*unused*/) {
    return std::span(kPageturnTypeNames);
}

/// Horizontal strips of the outgoing picture fold over one after the other, from the top strip
/// down, before the incoming picture takes over.
struct SettingsTransitionOrigamiFlips : SettingsOf<SettingsTransitionOrigamiFlips> {
    static inline const std::string CLASS_ID = "TransitionOrigamiFlips";

    uint32_t num = 4;

    uint32_t GetNum() const { return num; }

    static auto Fields() {
        return std::tuple{Field{"num", &SettingsTransitionOrigamiFlips::num, {2, 64}, "number of strips"}};
    }
};

/// The incoming picture unfolds like an accordion from one side and pushes the outgoing one out.
struct SettingsTransitionOrigamiPleats : SettingsOf<SettingsTransitionOrigamiPleats> {
    static inline const std::string CLASS_ID = "TransitionOrigamiPleats";
    enum class Direction : int32_t { FromRight = -1, FromLeft = 1 };

    uint32_t num = 6;
    Direction dir = Direction::FromLeft;

    uint32_t GetNum() const { return num; }
    int32_t GetDir() const { return static_cast<int32_t>(dir); }

    static auto Fields() {
        using S = SettingsTransitionOrigamiPleats;
        return std::tuple{Field{"num", &S::num, {1, 64}, "number of pleats"},
                          Field{"dir", &S::dir, "side from which the incoming picture unfolds"}};
    }
};

constexpr std::array kPleatsDirectionNames{EnumName{SettingsTransitionOrigamiPleats::Direction::FromRight, "fromRight"},
                                           EnumName{SettingsTransitionOrigamiPleats::Direction::FromLeft, "fromLeft"}};
constexpr auto EnumNames(SettingsTransitionOrigamiPleats::Direction /*unused*/) {
    return std::span(kPleatsDirectionNames);
}

/// The outgoing picture parts down the middle while the incoming one opens between its halves
/// like a book.
struct SettingsTransitionOrigamiValley : SettingsOf<SettingsTransitionOrigamiValley> {
    static inline const std::string CLASS_ID = "TransitionOrigamiValley";
    static auto Fields() { return std::tuple{}; }
};

/// A grid of 6 x 4 tiles that turn over one by one, at random moments, from the outgoing picture
/// to the incoming one.
struct SettingsTransitionMosaic : SettingsOf<SettingsTransitionMosaic> {
    static inline const std::string CLASS_ID = "TransitionMosaic";
    static auto Fields() { return std::tuple{}; }
};

/// The outgoing picture breaks into pieces that spin, drift and fade over the incoming one.
struct SettingsTransitionShatter : SettingsOf<SettingsTransitionShatter> {
    static inline const std::string CLASS_ID = "TransitionShatter";
    enum class Direction : int32_t { Burst = 0, Rise = 1, Fall = 2, SpinInPlace = 3 };

    uint32_t num = 6;
    Direction dir = Direction::Burst;

    uint32_t GetNum() const { return num; }
    Direction GetDir() const { return dir; }

    static auto Fields() {
        using S = SettingsTransitionShatter;
        return std::tuple{
            Field{"num", &S::num, {0, 64}, "half the number of pieces along the shorter side; 0 shows no pieces"},
            Field{"dir", &S::dir,
                  "burst: the pieces fly apart from the centre and grow; rise, fall: they drift up or down; "
                  "spinInPlace: they only turn"}};
    }
};

constexpr std::array kShatterDirectionNames{EnumName{SettingsTransitionShatter::Direction::Burst, "burst"},
                                            EnumName{SettingsTransitionShatter::Direction::Rise, "rise"},
                                            EnumName{SettingsTransitionShatter::Direction::Fall, "fall"},
                                            EnumName{SettingsTransitionShatter::Direction::SpinInPlace, "spinInPlace"}};
constexpr auto EnumNames(SettingsTransitionShatter::Direction /*unused*/) {
    return std::span(kShatterDirectionNames);
}

}  // namespace Kelpin::Proc
