#pragma once
// RelativePoint: a place in the picture as fractions of its width and height from the top left,
// the way settings hold it; written in JSON as [x, y]. A value; any thread.

#include <optional>
#include <string>
#include <utility>

#include "proc/SettingsFields.h"

namespace Kelpin::Proc {

struct RelativePoint {
    double x = 0.5;
    double y = 0.5;

    /// The point in texture units: u across from the left, v down from the top.
    std::pair<double, double> GetCenter() const { return {x, y}; }
    bool operator==(const RelativePoint&) const = default;
};

template <>
struct ValueTraits<RelativePoint> {
    static constexpr const char* kType = "point";
    static constexpr Range kRange{0, 1};
    static Json Write(const RelativePoint& point) { return Json::array({point.x, point.y}); }
    static std::optional<RelativePoint> Read(const Json& json) {
        if (!json.is_array() || json.size() != 2 || !json[0].is_number() || !json[1].is_number()) {
            return std::nullopt;
        }
        const RelativePoint point{json[0].get<double>(), json[1].get<double>()};
        if (!(point.x >= 0 && point.x <= 1 && point.y >= 0 && point.y <= 1)) {
            return std::nullopt;
        }
        return point;
    }
    static std::string Accepts() { return "a point [x, y], each from 0 to 1 across and down from the top left corner"; }
    static Json Example() { return Json::array({0.5, 0.25}); }
};

}  // namespace Kelpin::Proc
