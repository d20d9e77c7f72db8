/*
 * Checks curves and lookup tables and converts them to and from JSON. The two Read functions fail
 * in two ways: JSON of the wrong shape mostly gives nullopt, while a recognisable value that
 * cannot be used goes to ThrowSettingsError with a precise text. Both fill a fresh object, pass it
 * to CheckCurve or CheckLutTable, and then hand it out through a pointer to const, so changes must
 * happen before that point.
 */
#include "settings/color/TableSettings.h"

#include <fmt/format.h>

namespace Kelpin::Proc {
namespace {

// Must equal the highest CurveType value, Blue, and the last index of kCurveTypeNames, because
// CheckCurve uses a type that passes this limit as an index.
constexpr int32_t kLastCurveType = 3;

// Accepts JSON integers and fractions alike; strings, booleans, null and non-finite numbers give
// nullopt.
std::optional<float> Number(const Json& json) {
    if (!json.is_number() || !std::isfinite(json.get<double>())) {
        return std::nullopt;
    }
    return json.get<float>();
}

}  // namespace

std::string CheckCurve(int32_t type, const Curve::CurvePoints* points) {
    // Has to come first: the messages below index the name table with type, and operator[] does
    // not check its index.
    if (type < 0 || type > kLastCurveType) {
        return fmt::format("Curve type {} is none of rgb (0), red (1), green (2) and blue (3)", type);
    }
    if (points == nullptr || points->values.empty()) {
        return fmt::format("The {} curve has no values", kCurveTypeNames[static_cast<std::size_t>(type)].name);
    }
    // Written as a negated "less than" so that a NaN bound is refused too. A single value is a
    // constant and needs no width: domain [1, 1] passes with one value but fails with two.
    if (!(points->domain[0] < points->domain[1]) && points->values.size() > 1) {
        return fmt::format("The {} curve's domain runs from {} to {}; its low end must lie below its high end",
                           kCurveTypeNames[static_cast<std::size_t>(type)].name, points->domain[0], points->domain[1]);
    }
    return {};
}

std::string CheckLutTable(const LUT::LUTTable& table) {
    if (table.size < 2) {
        return fmt::format("A lookup table needs at least 2 entries a side, not {}", table.size);
    }
    // Widened before multiplying: in 32 bits a size of 2048 cubed would wrap to 0 and match an
    // empty table. A size of 33 needs 35937 entries.
    const auto size = static_cast<uint64_t>(table.size);
    if (table.entries.size() != size * size * size) {
        return fmt::format("A lookup table of size {} needs {} entries, not {}", table.size, size * size * size,
                           table.entries.size());
    }
    return {};
}

Json ValueTraits<CurveMap>::Write(const CurveMap& curves) {
    // Starts as an object so that an empty map is written as {}, which Read accepts, and not as
    // null, which it refuses.
    Json json = Json::object();
    for (const auto& [type, points] : curves) {
        const Json key = ValueTraits<CurveType>::Write(type);
        // A string is taken as it is, because dump() would put quotes inside the key; dump()
        // serves for a type written as something other than a string.
        const std::string name = key.is_string() ? key.get<std::string>() : key.dump();
        json[name] = points ? Json{{"domain", points->domain}, {"values", points->values}} : Json();
    }
    return json;
}

std::optional<CurveMap> ValueTraits<CurveMap>::Read(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    CurveMap curves;
    for (const auto& [name, curve] : json.items()) {
        const auto type = ValueTraits<CurveType>::Read(Json(name));
        if (!type || !curve.is_object()) {
            return std::nullopt;
        }
        // The domain starts as [0, 1], so a curve may leave it out. Missing values stay empty and
        // are caught by CheckCurve below.
        auto points = std::make_shared<Curve::CurvePoints>();
        for (const auto& [key, value] : curve.items()) {
            if (key == "domain") {
                const bool pair = value.is_array() && value.size() == 2;
                const auto low = pair ? Number(value[0]) : std::nullopt;
                const auto high = pair ? Number(value[1]) : std::nullopt;
                if (!low || !high) {
                    return std::nullopt;
                }
                points->domain = {*low, *high};
            } else if (key == "values") {
                if (!value.is_array()) {
                    return std::nullopt;
                }
                for (const auto& element : value) {
                    const auto number = Number(element);
                    if (!number) {
                        return std::nullopt;
                    }
                    points->values.push_back(*number);
                }
            } else {
                // An unknown key refuses the whole map, so a misspelt name does not pass
                // unnoticed.
                return std::nullopt;
            }
        }
        // Runs after the loop because it weighs the domain against the number of values, and both
        // must have been read by then.
        if (const auto problem = CheckCurve(static_cast<int32_t>(*type), points.get()); !problem.empty()) {
            ThrowSettingsError(fmt::format("\"curves\": {}", problem));
        }
        curves[*type] = std::move(points);
    }
    return curves;
}

Json ValueTraits<LUTTablePtr>::Write(const LUTTablePtr& table) {
    if (!table) {
        return nullptr;
    }
    return Json{{"size", table->size}, {"entries", table->entries}};
}

std::optional<LUTTablePtr> ValueTraits<LUTTablePtr>::Read(const Json& json) {
    if (json.is_null()) {
        // An optional that holds a null pointer, meaning "no table", which differs from the
        // nullopt returned for unreadable JSON.
        return LUTTablePtr{};
    }
    // Two members with both names present leaves no room for an unknown key. The contains() tests
    // come before the lookups, since operator[] on a const object requires the key to exist.
    if (!json.is_object() || !json.contains("size") || !json.contains("entries") || json.size() != 2 ||
        !json["size"].is_number_integer() || !json["entries"].is_array()) {
        return std::nullopt;
    }
    const auto size = json["size"].get<int64_t>();
    // Tested as a signed 64-bit number before the cast below, where -1 would turn into 4294967295.
    if (size < 2 || size > kMaxLutSize) {
        ThrowSettingsError(fmt::format("\"table\" has size {}; it accepts 2 to {}", size, kMaxLutSize));
    }
    auto table = std::make_shared<LUT::LUTTable>();
    table->size = static_cast<uint32_t>(size);
    table->entries.reserve(json["entries"].size());
    for (const auto& entry : json["entries"]) {
        const bool triple = entry.is_array() && entry.size() == 3;
        const auto red = triple ? Number(entry[0]) : std::nullopt;
        const auto green = triple ? Number(entry[1]) : std::nullopt;
        const auto blue = triple ? Number(entry[2]) : std::nullopt;
        if (!red || !green || !blue) {
            // The number of entries stored so far is the zero-based index of the refused one: a
            // bad third entry is reported as entry 2.
            ThrowSettingsError(fmt::format("\"table\" entry {} is {}; each entry is [r, g, b]", table->entries.size(),
                                           Excerpt(entry)));
        }
        table->entries.push_back({*red, *green, *blue});
    }
    // The count is compared here, once the entries are in: size 2 with seven entries is refused
    // because it needs eight.
    if (const auto problem = CheckLutTable(*table); !problem.empty()) {
        ThrowSettingsError(fmt::format("\"table\": {}", problem));
    }
    return LUTTablePtr(std::move(table));
}

}  // namespace Kelpin::Proc
