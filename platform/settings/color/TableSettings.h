#pragma once
// Settings of the effects that map colours through tables: tone curves and 3-D lookup tables. The
// tables are shared, read-only, between settings objects, so that copying settings copies no
// table and an effect can tell by identity whether it has uploaded one already.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "proc/Settings.h"

namespace Kelpin::Proc {

namespace Curve {

/// Output values sampled evenly over the input domain [low, high].
struct CurvePoints {
    std::array<float, 2> domain{0, 1};
    std::vector<float> values;
    bool operator==(const CurvePoints&) const = default;
};

}  // namespace Curve

namespace LUT {

/// size x size x size RGB entries; entry (r, g, b) is number r + size x g + size x size x b.
struct LUTTable {
    uint32_t size = 0;
    std::vector<std::array<float, 3>> entries;
    bool operator==(const LUTTable&) const = default;
};

}  // namespace LUT

/// Tone curves: one for each of red, green and blue, then a master curve for all three.
struct SettingsEffectColorCurves;

enum class CurveType : int32_t { Rgb = 0, Red = 1, Green = 2, Blue = 3 };
constexpr std::array kCurveTypeNames{EnumName{CurveType::Rgb, "rgb"}, EnumName{CurveType::Red, "red"},
                                     EnumName{CurveType::Green, "green"}, EnumName{CurveType::Blue, "blue"}};
constexpr auto EnumNames(CurveType /*unused*/) {
    return std::span(kCurveTypeNames);
}

using CurveMap = std::map<CurveType, std::shared_ptr<const Curve::CurvePoints>>;
using LUTTablePtr = std::shared_ptr<const LUT::LUTTable>;

template <>
struct ValueTraits<CurveMap> {
    static constexpr const char* kType = "curves";
    static Json Write(const CurveMap& curves);
    static std::optional<CurveMap> Read(const Json& json);
    static std::string Accepts() {
        return "an object from \"rgb\", \"red\", \"green\" or \"blue\" to {\"domain\": [low, high], \"values\": "
               "[one or more numbers]} with low below high";
    }
    static Json Example() { return Json::parse(R"({"rgb": {"domain": [0, 1], "values": [0, 0.625, 1]}})"); }
};

/// The largest table per axis that is accepted from a file.
constexpr uint32_t kMaxLutSize = 129;

template <>
struct ValueTraits<LUTTablePtr> {
    static constexpr const char* kType = "table";
    static Json Write(const LUTTablePtr& table);
    static std::optional<LUTTablePtr> Read(const Json& json);
    static std::string Accepts() {
        return "null or {\"size\": n, \"entries\": [[r, g, b], ...]} with n from 2 to 129 and n x n x n entries, red "
               "fastest";
    }
    static Json Example() {
        return Json::parse(R"({"size": 2, "entries": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0],
                                                      [0, 0, 1], [1, 0, 1], [0, 1, 1], [1, 1, 1]]})");
    }
};

/// Why a table cannot be used, or an empty text when it can.
std::string CheckLutTable(const LUT::LUTTable& table);
/// Why a curve cannot be used, or an empty text when it can.
std::string CheckCurve(int32_t type, const Curve::CurvePoints* points);

struct SettingsEffectColorCurves : SettingsOf<SettingsEffectColorCurves> {
    static inline const std::string CLASS_ID = "EffectColorCurves";

    CurveMap curves;

    const CurveMap& GetCurves() const { return curves; }
    bool IsEmpty() const override { return curves.empty(); }
    static auto Fields() {
        return std::tuple{Field{"curves", &SettingsEffectColorCurves::curves,
                                "the curves, each an evenly sampled table of outputs over its input domain; red, "
                                "green and blue go through their own curve first, then through rgb"}};
    }
};

enum class LUTInterpolation : int32_t { Nearest = 0, Trilinear = 1, Tetrahedral = 2 };
constexpr std::array kLUTInterpolationNames{EnumName{LUTInterpolation::Nearest, "nearest"},
                                            EnumName{LUTInterpolation::Trilinear, "trilinear"},
                                            EnumName{LUTInterpolation::Tetrahedral, "tetrahedral"}};
constexpr auto EnumNames(LUTInterpolation /*unused*/) {
    return std::span(kLUTInterpolationNames);
}

/// Maps every colour through a 3-D lookup table.
struct SettingsEffectLUT : SettingsOf<SettingsEffectLUT> {
    static inline const std::string CLASS_ID = "EffectLUT";

    LUTTablePtr table;
    LUTInterpolation interpolation = LUTInterpolation::Trilinear;
    float intensity = 1;

    const LUTTablePtr& GetTable() const { return table; }
    bool IsEmpty() const override { return !table || intensity == 0; }
    static auto Fields() {
        using S = SettingsEffectLUT;
        return std::tuple{
            Field{"table", &S::table, "the lookup table; without one the picture passes unchanged"},
            Field{"interpolation", &S::interpolation,
                  "between entries: the nearest entry, or a blend of the eight around the colour (trilinear) or of "
                  "four of them (tetrahedral)"},
            Field{"intensity", &S::intensity, {0, 1}, "1 gives the table's colours, 0 the input"}};
    }
};

}  // namespace Kelpin::Proc
