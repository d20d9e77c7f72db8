// list and describe: what the module registers, and the settings of one registration.
#include <iostream>

#include <fmt/format.h>

#include "Commands.h"
#include "EffectInstance.h"
#include "Families.h"
#include "SettingsSummaries.h"

namespace Kelpin::Host {
namespace {

using Json = Core::Property::Json;

/// Settings hold floats, which reach JSON as the nearest double (0.15 as 0.15000000596046448);
/// shown as the shortest text that reads back as the same float.
Json Tidy(const Json& value) {
    // Lists are rebuilt element by element, nested ones included. An object falls through to the
    // last line, so floats inside it stay as they are.
    if (value.is_array()) {
        Json list = Json::array();
        for (const auto& element : value) {
            list.push_back(Tidy(element));
        }
        return list;
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        const auto single = static_cast<float>(number);
        // Only a double that is exactly some float is shortened. 0.15 held as a float passes the
        // test and becomes 0.15; a double such as 0.1, which no float equals, is returned
        // untouched.
        if (static_cast<double>(single) == number) {
            return std::stod(fmt::format("{}", single));
        }
    }
    return value;
}

/// A bound as JSON: whole for fields of whole numbers, so that 0 to 1 reads as 0 and 1.
Json Bound(const Proc::FieldDescription& field, const std::optional<double>& bound) {
    // A missing bound becomes null, so the JSON of each field carries the same keys.
    if (!bound) {
        return nullptr;
    }
    // The cast drops any fraction rather than rounding.
    if (field.type == "int" || field.type == "int list") {
        return static_cast<int64_t>(*bound);
    }
    return *bound;
}

// The first form that fits wins: flag, then a full range, then named values. With only one bound
// the range is skipped. The leading spaces part the text from the default printed just before it.
std::string RangeText(const Proc::FieldDescription& field) {
    if (field.flag) {
        return "  on or off";
    }
    if (field.min && field.max) {
        return fmt::format("  {} to {}", *field.min, *field.max);
    }
    if (!field.values.empty()) {
        std::string names;
        for (std::size_t i = 0; i < field.values.size(); ++i) {
            // Names and numbers pair up by index; at() throws std::out_of_range if there are fewer
            // numbers than names.
            names += fmt::format("{}{} ({})", i == 0 ? "" : ", ", field.values[i], field.numbers.at(i));
        }
        return "  one of " + names;
    }
    return {};
}

/// Values of many parts: lists, and whatever has an example.
bool Compound(const Proc::FieldDescription& field) {
    return !field.example.is_null() || field.type.ends_with("list");
}

}  // namespace

// Each effect has to be made, because its tab comes from its own statistics; the kind needs only
// the registration.
int RunList(Module& module) {
    for (const auto& registration : module.GetRegistry().Registrations()) {
        const EffectInstance effect(module.Factory(), module.GetRegistry(), registration.classId);
        std::cout << registration.classId << '\t' << TabName(effect.Tab()) << '\t' << KindName(registration.Kind())
                  << '\n';
    }
    return 0;
}

int RunDescribe(Module& module, const std::string& id, bool json) {
    // An unknown id throws here, before anything is printed.
    EffectInstance effect(module.Factory(), module.GetRegistry(), id);
    const auto fields = effect.Effect().GetSettings().Describe();
    if (json) {
        Json list = Json::array();
        for (const auto& field : fields) {
            // A brace list of pairs that each start with a string becomes a JSON object, so one
            // object is appended per field.
            list.push_back({{"name", field.name},
                            {"type", field.type},
                            {"default", Tidy(field.defaultValue.AsJson())},
                            {"min", Bound(field, field.min)},
                            {"max", Bound(field, field.max)},
                            {"values", field.values},
                            {"numbers", field.numbers},
                            {"accepts", field.accepts},
                            {"example", field.example},
                            {"help", field.help}});
        }
        std::cout << Json{{"family", FamilyOf(id)}, {"summary", SettingsSummary(id)}, {"fields", list}}.dump(2) << '\n';
        return 0;
    }
    std::cout << fmt::format("{}: {}, {}\n", id, TabName(effect.Tab()), KindName(effect.Kind()));
    if (const std::string summary = SettingsSummary(id); !summary.empty()) {
        std::cout << summary << '\n';
    }
    if (fields.empty()) {
        std::cout << "  no settings\n";
    }
    for (const auto& field : fields) {
        // dump() keeps the quotes around text, which tells the text "5" from the number 5.
        std::cout << fmt::format("  {}  {} = {}{}\n      {}\n", field.name, field.type,
                                 Tidy(field.defaultValue.AsJson()).dump(), RangeText(field), field.help);
        if (Compound(field)) {
            std::cout << fmt::format("      takes {}\n", field.accepts);
        }
        // A field with an example is also Compound, so this line follows a "takes" line.
        if (!field.example.is_null()) {
            std::cout << fmt::format("      such as {}\n", field.example.dump());
        }
    }
    return 0;
}

}  // namespace Kelpin::Host
