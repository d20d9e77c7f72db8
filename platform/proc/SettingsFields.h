#pragma once
// Fields of settings classes: a key, a member, a range and a help text, and how each kind of value
// is read from and written to a property. Included through proc/Settings.h.

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "foundation/Property.h"
#include "proc/Color.h"

namespace Kelpin::Proc {

using Json = Core::Property::Json;

struct FieldDescription;
class Settings;

[[noreturn]] void ThrowSettingsError(const std::string& message);

/// Whether lists and objects nest more than `limit` levels deep in `json`. Walks the tree without
/// recursing.
bool NestsDeeperThan(const Json& json, std::size_t limit);

/// Refuses settings of `classId` that nest deeper than a property tree may, before anything that
/// recurses once a level (copying, comparing, writing) walks them.
void RefuseDeepSettings(const Json& json, std::string_view classId);

/// The start of `json` as JSON text, cut short after a few dozen characters, for quoting a refused
/// value in a message. Bounded in time and stack for any tree.
std::string Excerpt(const Json& json);

/// A named value of an enumeration, for reading and writing it by name.
template <class E>
struct EnumName {
    E value;
    const char* name;
};

/// An enumeration E takes part in settings when `EnumNames(E{})` is found by argument-dependent
/// lookup and returns its named values.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames(E{});
};

struct Range {
    double min;
    double max;
};

/// How one type of value is read, written and described.
template <class T>
struct ValueTraits;

template <>
struct ValueTraits<bool> {
    static constexpr const char* kType = "bool";
    static Json Write(bool value) { return value; }
    static std::optional<bool> Read(const Json& json) {
        if (!json.is_boolean()) {
            return std::nullopt;
        }
        return json.get<bool>();
    }
    static std::string Accepts() { return "true or false"; }
};

template <class T>
requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) struct ValueTraits<T> {
    static constexpr const char* kType = std::is_integral_v<T> ? "int" : "number";
    static Json Write(T value) { return value; }
    static std::optional<T> Read(const Json& json) {
        if (!json.is_number()) {
            return std::nullopt;
        }
        const double number = json.get<double>();
        if constexpr (std::is_integral_v<T>) {
            if (number != std::floor(number)) {
                return std::nullopt;
            }
        }
        if (!std::isfinite(number)) {
            return std::nullopt;
        }
        // Converting a number the type cannot hold is undefined, and wraps in practice: 2^32 + 1
        // would read as 1 and pass the range.
        constexpr auto kLowest = static_cast<double>(std::numeric_limits<T>::lowest());
        constexpr auto kHighest = static_cast<double>(std::numeric_limits<T>::max());
        if (number < kLowest || (std::is_integral_v<T> ? number >= kHighest + 1 : number > kHighest)) {
            return std::nullopt;
        }
        return static_cast<T>(number);
    }
    static std::string Accepts() { return std::is_integral_v<T> ? "a whole number" : "a number"; }
};

template <NamedEnum E>
struct ValueTraits<E> {
    static constexpr const char* kType = "enum";
    static Json Write(E value) {
        for (const auto& named : EnumNames(E{})) {
            if (named.value == value) {
                return named.name;
            }
        }
        return static_cast<std::underlying_type_t<E>>(value);
    }
    static std::optional<E> Read(const Json& json) {
        for (const auto& named : EnumNames(E{})) {
            if ((json.is_string() && json.get<std::string>() == named.name) ||
                (json.is_number_integer() && json.get<int64_t>() == static_cast<int64_t>(named.value))) {
                return named.value;
            }
        }
        return std::nullopt;
    }
    static std::vector<std::string> Values() {
        std::vector<std::string> names;
        for (const auto& named : EnumNames(E{})) {
            names.emplace_back(named.name);
        }
        return names;
    }
    static std::string Accepts() {
        std::string accepted = "one of";
        for (const auto& named : EnumNames(E{})) {
            accepted += fmt::format(" \"{}\" ({})", named.name, static_cast<int64_t>(named.value));
        }
        return accepted;
    }
};

template <>
struct ValueTraits<Color> {
    static constexpr const char* kType = "color";
    static Json Write(const Color& color);
    static std::optional<Color> Read(const Json& json);
    static std::string Accepts() { return R"(a colour "#rrggbb" or "#rrggbbaa")"; }
};

template <>
struct ValueTraits<std::string> {
    static constexpr const char* kType = "string";
    static Json Write(const std::string& value) { return value; }
    static std::optional<std::string> Read(const Json& json) {
        if (!json.is_string()) {
            return std::nullopt;
        }
        return json.get<std::string>();
    }
    static std::string Accepts() { return "a string"; }
};

/// A fixed number of numbers or flags, written as a JSON list; the field's range holds for each.
template <class T, std::size_t N>
requires std::is_arithmetic_v<T>
struct ValueTraits<std::array<T, N>> {
    static constexpr const char* kType = std::is_same_v<T, bool> ? "bool list"
                                         : std::is_integral_v<T> ? "int list"
                                                                 : "number list";
    static Json Write(const std::array<T, N>& values) { return Json(values); }
    static std::optional<std::array<T, N>> Read(const Json& json) {
        if (!json.is_array() || json.size() != N) {
            return std::nullopt;
        }
        std::array<T, N> values{};
        for (std::size_t i = 0; i < N; ++i) {
            const auto value = ValueTraits<T>::Read(json[i]);
            if (!value) {
                return std::nullopt;
            }
            values[i] = *value;
        }
        return values;
    }
    static std::string Accepts() {
        if constexpr (std::is_same_v<T, bool>) {
            return fmt::format("a list of {} values true or false", N);
        } else if constexpr (std::is_integral_v<T>) {
            return fmt::format("a list of {} whole numbers", N);
        } else {
            return fmt::format("a list of {} numbers", N);
        }
    }
};

/// Another effect's settings held inside a settings object: shared, never changed in place once
/// held, and compared by value. Written in JSON as {"classId": ..., "settings": {...}}, or null for
/// none.
class NestedSettings {
public:
    NestedSettings() = default;
    explicit NestedSettings(std::shared_ptr<Settings> settings) : settings_(std::move(settings)) {}

    const std::shared_ptr<Settings>& Get() const { return settings_; }
    bool operator==(const NestedSettings& other) const;

private:
    std::shared_ptr<Settings> settings_;
};

template <>
struct ValueTraits<NestedSettings> {
    static constexpr const char* kType = "settings";
    static Json Write(const NestedSettings& value);
    static std::optional<NestedSettings> Read(const Json& json);
    static std::string Accepts() { return R"(null or {"classId": a known settings class, "settings": its keys})"; }
    static Json Example() { return Json::parse(R"({"classId": "TransitionCrossfade", "settings": {}})"); }
};

template <>
struct ValueTraits<std::vector<NestedSettings>> {
    static constexpr const char* kType = "settings list";
    static Json Write(const std::vector<NestedSettings>& values);
    static std::optional<std::vector<NestedSettings>> Read(const Json& json);
    static std::string Accepts() { return R"(a list of {"classId": a known settings class, "settings": its keys})"; }
    static Json Example() {
        return Json::parse(R"([{"classId": "EffectInvert", "settings": {"intensity": 1}},
                           {"classId": "EffectPosterize", "settings": {"levels": 6, "intensity": 1}}])");
    }
};

/// `value` converted to the integer type I, the nearest value it holds; NaN gives 0.
template <class I>
I Saturated(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr auto kLowest = static_cast<double>(std::numeric_limits<I>::lowest());
    constexpr auto kHighest = static_cast<double>(std::numeric_limits<I>::max());
    if (value <= kLowest) {
        return std::numeric_limits<I>::lowest();
    }
    if (value >= kHighest) {
        return std::numeric_limits<I>::max();
    }
    return static_cast<I>(value);
}

/// A type whose every number has one range, such as a point, says so as `kRange`.
template <class T>
concept HasOwnRange = requires {
    { ValueTraits<T>::kRange } -> std::convertible_to<Range>;
};

/// A type of many parts shows its shape with `Example()`, a value that reads.
template <class T>
concept HasExample = requires {
    { ValueTraits<T>::Example() } -> std::convertible_to<Json>;
};

template <class T>
struct IsNumberList : std::false_type {};
template <class T, std::size_t N>
struct IsNumberList<std::array<T, N>> : std::true_type {};

/// One field of settings class S: its key, its member, its range where it has one, and its help.
template <class S, class T>
struct Field {
    const char* name;
    T S::*member;
    std::optional<Range> range;
    const char* help;

    Field(const char* key, T S::*field, Range accepted, const char* helpText)
        : name(key), member(field), range(accepted), help(helpText) {}
    Field(const char* key, T S::*field, const char* helpText) : name(key), member(field), help(helpText) {}

    Json Write(const S& settings) const { return ValueTraits<T>::Write(settings.*member); }

    void Read(S& settings, const Json& json) const {
        std::optional<T> value;
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
            if (IsFlag() && json.is_boolean()) {
                value = static_cast<T>(json.get<bool>() ? 1 : 0);
            }
        }
        if (!value) {
            value = ValueTraits<T>::Read(json);
        }
        if (!value.has_value() || !WithinRange(*value)) {
            ThrowSettingsError(fmt::format("\"{}\" accepts {}, not {}", name, Accepts(), Excerpt(json)));
        }
        settings.*member = *value;
    }

    /// Whether a number, or every number of a list, lies in the range; true without one.
    bool WithinRange(const T& value) const {
        if constexpr (std::is_arithmetic_v<T>) {
            return InRange(static_cast<double>(value));
        } else if constexpr (IsNumberList<T>::value) {
            return std::all_of(value.begin(), value.end(),
                               [this](const auto element) { return InRange(static_cast<double>(element)); });
        } else {
            return true;
        }
    }

    bool InRange(double value) const { return !range || (value >= range->min && value <= range->max); }

    /// A whole number that is 0 or 1: an on/off flag, which JSON may also give as false or true.
    bool IsFlag() const {
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
            return range && range->min == 0 && range->max == 1;
        } else {
            return false;
        }
    }

    /// Sets the field, or every number of a list field, to `value` as C++ code may, with no range:
    /// integers and enumerations take it saturated to their type (NaN as 0). False, changing
    /// nothing, for a field that holds no number.
    bool AssignUnchecked(S& settings, double value) const {
        if constexpr (std::is_floating_point_v<T>) {
            settings.*member = static_cast<T>(value);
            return true;
        } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
            settings.*member = Saturated<T>(value);
            return true;
        } else if constexpr (std::is_enum_v<T>) {
            settings.*member = static_cast<T>(Saturated<std::underlying_type_t<T>>(value));
            return true;
        } else if constexpr (IsNumberList<T>::value) {
            for (auto& element : settings.*member) {
                if constexpr (std::is_floating_point_v<std::remove_reference_t<decltype(element)>>) {
                    element = static_cast<std::remove_reference_t<decltype(element)>>(value);
                } else {
                    element = Saturated<std::remove_reference_t<decltype(element)>>(value);
                }
            }
            return true;
        } else {
            return false;
        }
    }

    std::string Accepts() const {
        if (IsFlag()) {
            return "on or off: 1 or true, 0 or false";
        }
        if (range) {
            return fmt::format("{} from {} to {}", ValueTraits<T>::Accepts(), range->min, range->max);
        }
        return ValueTraits<T>::Accepts();
    }

    FieldDescription Describe(const S& settings) const;
};

}  // namespace Kelpin::Proc
