/*
 * Declares three settings structs, each a bundle of defaults with accessors, and the tables that
 * spell their enumerations as text. In each struct Fields() lists the members by pointer, so it
 * can be called without an object, and EnumNames, overloaded on the enumeration, supplies the
 * words for the members that are enumerations. A new enumerator therefore needs both a value in
 * its enum and an entry in its name table. The structs hold neither the progress nor the state of
 * a running transition.
 */
#pragma once
// Settings of the transitions whose picture depends on the progress alone: the whipe, the half-turn
// spin and the slice transition, which plays either of them slice by slice.

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// The outgoing picture turns half a turn away with an angular blur while the incoming one turns
/// in, upside down at first.
struct SettingsTransitionModifiedMotionSpin : SettingsOf<SettingsTransitionModifiedMotionSpin> {
    static inline const std::string CLASS_ID = "TransitionModifiedMotionSpin";
    enum class Direction : int32_t { Clockwise = 0, CounterClockwise = 1 };

    Direction direction = Direction::Clockwise;
    double maxBlurScale = 0.1;
    // Added to the half turn, by the help text below: 0 leaves 180 degrees, 90 makes 270 and 180 a
    // full turn. The range admits negative angles too, and -180 cancels the half turn.
    double additionalSourceFrameRotateAngle = 0;
    double motionBoostPower = 2;
    double blurBoostPower = 1;

    Direction GetDirection() const { return direction; }
    double GetMaxBlurScale() const { return maxBlurScale; }
    double GetAdditionalSourceFrameRotateAngle() const { return additionalSourceFrameRotateAngle; }
    double GetMotionBoostPower() const { return motionBoostPower; }
    double GetBlurBoostPower() const { return blurBoostPower; }
    // The setters store what they are given. The ranges stand in Fields() alone, so code that sets
    // a member directly has to keep to them itself.
    void SetDirection(Direction value) { direction = value; }
    void SetMaxBlurScale(double value) { maxBlurScale = value; }
    void SetAdditionalSourceFrameRotateAngle(double value) { additionalSourceFrameRotateAngle = value; }
    void SetMotionBoostPower(double value) { motionBoostPower = value; }
    void SetBlurBoostPower(double value) { blurBoostPower = value; }

    // The order here is the order of the tuple, and each name repeats the member's own. The limits
    // in braces belong to the numeric fields; the enumeration has none, since its name table
    // already bounds it.
    static auto Fields() {
        using S = SettingsTransitionModifiedMotionSpin;
        return std::tuple{Field{"direction", &S::direction, "the way the pictures turn"},
                          Field{"maxBlurScale",
                                &S::maxBlurScale,
                                {0, 0.25},
                                "longest angular blur half way, as a share of half the longer side; 0 turns sharp"},
                          Field{"additionalSourceFrameRotateAngle",
                                &S::additionalSourceFrameRotateAngle,
                                {-360, 360},
                                "degrees the outgoing picture turns beyond the half turn"},
                          Field{"motionBoostPower",
                                &S::motionBoostPower,
                                {0.1, 10},
                                "how sharply the turn speeds up and slows down; 1 turns evenly"},
                          Field{"blurBoostPower",
                                &S::blurBoostPower,
                                {0.1, 10},
                                "how quickly the blur grows from the ends; higher keeps the ends sharper"}};
    }
};

constexpr std::array kModifiedSpinDirectionNames{
    EnumName{SettingsTransitionModifiedMotionSpin::Direction::Clockwise, "clockwise"},
    EnumName{SettingsTransitionModifiedMotionSpin::Direction::CounterClockwise, "counterClockwise"}};
// Chosen by the type of its argument alone, so the call works with any value of the enumeration, a
// default-made one included.
constexpr auto EnumNames(SettingsTransitionModifiedMotionSpin::Direction /*unused*/) {
    return std::span(kModifiedSpinDirectionNames);
}

/// Both pictures slide by two frames with a directional blur: the outgoing one out, mirrored,
/// and the incoming one in behind it.
struct SettingsTransitionWhipe : SettingsOf<SettingsTransitionWhipe> {
    static inline const std::string CLASS_ID = "TransitionWhipe";
    // The values are signs and not positions: left and right are opposite numbers and 0 means no
    // movement on this axis. Left is the positive one here, as up is for the vertical axis, so
    // renumbering from 0 would change what SetDirection makes of its arguments.
    enum class hDirection : int32_t { Right = -1, None = 0, Left = 1 };
    enum class vDirection : int32_t { Down = -1, None = 0, Up = 1 };

    // By default the slide runs along one axis only: left, with nothing up or down.
    hDirection horizontal = hDirection::Left;
    vDirection vertical = vDirection::None;
    double maxBlurScale = 0.1;
    double blurBoostPower = 1;
    double motionBoostPower = 2;

    hDirection GetHDirection() const { return horizontal; }
    vDirection GetVDirection() const { return vertical; }
    double GetMaxBlurScale() const { return maxBlurScale; }
    double GetBlurBoostPower() const { return blurBoostPower; }
    double GetMotionBoostPower() const { return motionBoostPower; }
    // Takes the signs as plain numbers and replaces both axes together: SetDirection(0, 1) turns
    // the default slide to the left into one straight up, where changing the vertical member alone
    // would leave the left in place. The casts check nothing, so a number other than -1, 0 or 1
    // would be stored as a value without a name.
    void SetDirection(int32_t h, int32_t v) {
        horizontal = static_cast<hDirection>(h);
        vertical = static_cast<vDirection>(v);
    }
    void SetMaxBlurScale(double value) { maxBlurScale = value; }
    void SetBlurBoostPower(double value) { blurBoostPower = value; }
    void SetMotionBoostPower(double value) { motionBoostPower = value; }

    static auto Fields() {
        using S = SettingsTransitionWhipe;
        return std::tuple{
            Field{"horizontal", &S::horizontal, "the way the pictures slide across; none for a vertical slide"},
            Field{"vertical", &S::vertical, "the way the pictures slide up or down; none for a sideways slide"},
            Field{"maxBlurScale",
                  &S::maxBlurScale,
                  {0, 0.25},
                  "longest motion blur half way, as a share of the shorter side; 0 slides sharp"},
            Field{"blurBoostPower",
                  &S::blurBoostPower,
                  {0.1, 10},
                  "how quickly the blur grows from the ends; higher keeps the ends sharper"},
            Field{"motionBoostPower",
                  &S::motionBoostPower,
                  {0.1, 10},
                  "how sharply the slide speeds up and slows down; 1 slides evenly"}};
    }
};

// Listed by rising value, -1, 0, 1, so a value is not its own index here: Right is -1 and stands
// first. A lookup has to compare the values held in the entries.
constexpr std::array kWhipeHorizontalNames{EnumName{SettingsTransitionWhipe::hDirection::Right, "right"},
                                           EnumName{SettingsTransitionWhipe::hDirection::None, "none"},
                                           EnumName{SettingsTransitionWhipe::hDirection::Left, "left"}};
constexpr auto EnumNames(SettingsTransitionWhipe::hDirection /*unused*/) {
    return std::span(kWhipeHorizontalNames);
}
// The word "none" occurs in both axis tables, which do not clash because each belongs to an
// enumeration of its own.
constexpr std::array kWhipeVerticalNames{EnumName{SettingsTransitionWhipe::vDirection::Down, "down"},
                                         EnumName{SettingsTransitionWhipe::vDirection::None, "none"},
                                         EnumName{SettingsTransitionWhipe::vDirection::Up, "up"}};
constexpr auto EnumNames(SettingsTransitionWhipe::vDirection /*unused*/) {
    return std::span(kWhipeVerticalNames);
}

/// The whipe or the half-turn spin played slice by slice, each slice a little later than the one
/// before.
struct SettingsTransitionSlice : SettingsOf<SettingsTransitionSlice> {
    static inline const std::string CLASS_ID = "TransitionSlice";
    enum class BaseTransitionType : int32_t { Whipe = 0, MotionSpin = 1 };
    // The numbers are written out so that inserting a shape in the middle does not shift the
    // values of those after it.
    enum class SlicesType : int32_t {
        Rings = 0,
        Rows = 1,
        Columns = 2,
        SlopedRows = 3,
        SlopedColumns = 4,
        Grid = 5,
        GridByColumns = 6,
        DiagonalHalves = 7,
        AntiDiagonalHalves = 8,
        Spiral = 9,
        SpiralByColumns = 10
    };
    enum class SlicesDirectionRule : int32_t { Same = 0, Reversed = 1, Alternating = 2, FourWays = 3 };
    enum class SlicesNumberingRule : int32_t { Forward = 0, Backward = 1 };

    BaseTransitionType baseTransitionType = BaseTransitionType::Whipe;
    // For rows, the default shape, this is simply eight rows. For a grid the help text rounds the
    // count down to a square, so the same 8 gives 4 cells, two by two, and 9 gives three by three.
    int32_t slicesCount = 8;
    SlicesType slicesType = SlicesType::Rows;
    SlicesDirectionRule slicesDirectionRule = SlicesDirectionRule::Alternating;
    SlicesNumberingRule slicesNumberingRule = SlicesNumberingRule::Forward;
    // A fraction from 0 to 1 in spite of its name: the default of a half is 0.5, not 50.
    double percentOfSlicesTimeShift = 0.5;
    double motionBoostPower = 2;
    double blurBoostPower = 1;
    // Half the default blur of the whipe and of the spin when they are played whole.
    double maxBlurScale = 0.05;

    BaseTransitionType GetBaseTransitionType() const { return baseTransitionType; }
    int32_t GetSlicesCount() const { return slicesCount; }
    SlicesType GetSlicesType() const { return slicesType; }
    SlicesDirectionRule GetSlicesDirectionRule() const { return slicesDirectionRule; }
    SlicesNumberingRule GetSlicesNumberingRule() const { return slicesNumberingRule; }
    double GetPercentOfSlicesTimeShift() const { return percentOfSlicesTimeShift; }
    double GetMotionBoostPower() const { return motionBoostPower; }
    double GetBlurBoostPower() const { return blurBoostPower; }
    double GetMaxBlurScale() const { return maxBlurScale; }

    // The slice transition carries its own blur and motion values and does not hold the settings
    // of the whipe or the spin. A field added to one of those structs does not appear here by
    // itself.
    static auto Fields() {
        using S = SettingsTransitionSlice;
        // The lower limit of 1 on the count keeps at least one slice, so code that divides by the
        // count has no zero to meet as long as the range is applied.
        return std::tuple{
            Field{"baseTransitionType", &S::baseTransitionType, "what plays in every slice: the whipe or the spin"},
            Field{"slicesCount",
                  &S::slicesCount,
                  {1, 65535},
                  "number of rings, rows or columns, or of grid cells (rounded down to a square); sloped bands "
                  "are always 3 and halves 2"},
            Field{"slicesType", &S::slicesType, "the shape of the slices"},
            Field{"slicesDirectionRule", &S::slicesDirectionRule,
                  "which way each slice moves: all alike, all reversed, alternating, or in four ways in turn"},
            Field{"slicesNumberingRule", &S::slicesNumberingRule, "which slice starts first: the first or the last"},
            Field{"percentOfSlicesTimeShift",
                  &S::percentOfSlicesTimeShift,
                  {0, 1},
                  "how far apart in time the first and the last slice change; 0 changes all at once"},
            Field{"motionBoostPower", &S::motionBoostPower, {0.1, 10}, "how sharply each slice speeds up and slows"},
            Field{"blurBoostPower", &S::blurBoostPower, {0.1, 10}, "how quickly the blur grows from the ends"},
            Field{"maxBlurScale", &S::maxBlurScale, {0, 0.25}, "longest motion blur half way; 0 moves sharp"}};
    }
};

// Pairs each base transition with its spelling; the words are part of the settings' text form, so
// renaming one changes what settings written as text must say.
constexpr std::array kSliceBaseNames{EnumName{SettingsTransitionSlice::BaseTransitionType::Whipe, "whipe"},
                                     EnumName{SettingsTransitionSlice::BaseTransitionType::MotionSpin, "motionSpin"}};
constexpr auto EnumNames(SettingsTransitionSlice::BaseTransitionType /*unused*/) {
    return std::span(kSliceBaseNames);
}
constexpr std::array kSlicesTypeNames{
    EnumName{SettingsTransitionSlice::SlicesType::Rings, "rings"},
    EnumName{SettingsTransitionSlice::SlicesType::Rows, "rows"},
    EnumName{SettingsTransitionSlice::SlicesType::Columns, "columns"},
    EnumName{SettingsTransitionSlice::SlicesType::SlopedRows, "slopedRows"},
    EnumName{SettingsTransitionSlice::SlicesType::SlopedColumns, "slopedColumns"},
    EnumName{SettingsTransitionSlice::SlicesType::Grid, "grid"},
    EnumName{SettingsTransitionSlice::SlicesType::GridByColumns, "gridByColumns"},
    EnumName{SettingsTransitionSlice::SlicesType::DiagonalHalves, "diagonalHalves"},
    EnumName{SettingsTransitionSlice::SlicesType::AntiDiagonalHalves, "antiDiagonalHalves"},
    EnumName{SettingsTransitionSlice::SlicesType::Spiral, "spiral"},
    EnumName{SettingsTransitionSlice::SlicesType::SpiralByColumns, "spiralByColumns"}};
// The overload for the slice shapes. The array deduces its length from its initialiser, so the
// span grows with the table and no count has to be kept in step.
constexpr auto EnumNames(SettingsTransitionSlice::SlicesType /*unused*/) {
    return std::span(kSlicesTypeNames);
}
constexpr std::array kSlicesDirectionRuleNames{
    EnumName{SettingsTransitionSlice::SlicesDirectionRule::Same, "same"},
    EnumName{SettingsTransitionSlice::SlicesDirectionRule::Reversed, "reversed"},
    EnumName{SettingsTransitionSlice::SlicesDirectionRule::Alternating, "alternating"},
    EnumName{SettingsTransitionSlice::SlicesDirectionRule::FourWays, "fourWays"}};
constexpr auto EnumNames(SettingsTransitionSlice::SlicesDirectionRule /*unused*/) {
    return std::span(kSlicesDirectionRuleNames);
}
constexpr std::array kSlicesNumberingRuleNames{
    EnumName{SettingsTransitionSlice::SlicesNumberingRule::Forward, "forward"},
    EnumName{SettingsTransitionSlice::SlicesNumberingRule::Backward, "backward"}};
// With this overload the four enumerations of the slice settings each have their names, as its
// four enumeration fields need.
constexpr auto EnumNames(SettingsTransitionSlice::SlicesNumberingRule /*unused*/) {
    return std::span(kSlicesNumberingRuleNames);
}

}  // namespace Kelpin::Proc
