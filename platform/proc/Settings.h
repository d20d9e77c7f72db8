#pragma once
// Settings: the base of every effect's settings class, and SettingsOf, which derives cloning,
// comparison, reading, writing and description from one table of fields.
//
// A settings class declares each field once:
//
//     struct SettingsEffectInvert : SettingsOf<SettingsEffectInvert> {
//         static inline const std::string CLASS_ID = "EffectInvert";
//         float intensity = 1;
//         static auto Fields() {
//             return std::tuple{Field{"intensity", &SettingsEffectInvert::intensity, {0, 1}, "..."}};
//         }
//     };
//
// Settings objects are values: any thread may copy one, none may share one while it is assigned.

#include <cmath>
#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/Property.h"
#include "proc/SettingsFields.h"

namespace Kelpin::Proc {

struct FieldDescription {
    std::string name;
    std::string type;
    Core::Property defaultValue;
    std::optional<double> min;
    std::optional<double> max;
    /// An enumeration's names, and the numbers that JSON may give in their place.
    std::vector<std::string> values;
    std::vector<int64_t> numbers;
    std::string help;
    /// What the field accepts, as a refusal says it.
    std::string accepts;
    /// For a value of many parts, one that reads; null otherwise.
    Json example;
    /// An int field that is an on/off flag, which also takes false and true.
    bool flag = false;
};

template <class S, class T>
FieldDescription Field<S, T>::Describe(const S& settings) const {
    FieldDescription description;
    description.name = name;
    description.type = ValueTraits<T>::kType;
    description.defaultValue = Core::Property(Write(settings));
    description.help = help;
    description.accepts = Accepts();
    description.flag = IsFlag();
    if (range) {
        description.min = range->min;
        description.max = range->max;
    } else if constexpr (HasOwnRange<T>) {
        description.min = ValueTraits<T>::kRange.min;
        description.max = ValueTraits<T>::kRange.max;
    }
    if constexpr (NamedEnum<T>) {
        description.values = ValueTraits<T>::Values();
        for (const auto& named : EnumNames(T{})) {
            description.numbers.push_back(static_cast<int64_t>(named.value));
        }
    }
    if constexpr (HasExample<T>) {
        description.example = ValueTraits<T>::Example();
    }
    return description;
}

class Settings {
public:
    virtual ~Settings() = default;

    virtual const std::string& GetClassId() const = 0;
    virtual std::unique_ptr<Settings> Clone() const = 0;
    virtual bool IsEqualTo(const Settings& other) const = 0;
    /// True only where there is nothing to render with, or no pixel would change.
    virtual bool IsEmpty() const { return false; }

    /// Every field, by key.
    virtual Core::Property Serialize() const = 0;
    /// Reads the keys that `property` holds; the others keep their values. An unknown key, a wrong
    /// type or a value out of range throws std::invalid_argument naming the key and what it
    /// accepts, and leaves the settings as they were.
    virtual void Deserialize(const Core::Property& property) = 0;
    /// The fields with their current values as defaults.
    virtual std::vector<FieldDescription> Describe() const = 0;
    /// Assigns a number to the field `key` past its range, as C++ callers can (see
    /// Field::AssignUnchecked); false when there is no such field or it holds no number.
    virtual bool AssignUnchecked(const std::string& key, double value) = 0;

protected:
    Settings() = default;
    Settings(const Settings&) = default;
    Settings& operator=(const Settings&) = default;
    Settings(Settings&&) = default;
    Settings& operator=(Settings&&) = default;
};

using SettingsMaker = std::unique_ptr<Settings> (*)();
/// Records a settings class, so that settings nested in others can be read by class id. Any
/// thread; classes record themselves when their code is loaded.
bool RecordSettingsClass(const std::string* classId, SettingsMaker make);
/// Takes back what RecordSettingsClass recorded, before the code that holds the class goes away.
void ForgetSettingsClass(const std::string* classId, SettingsMaker make);

/// Records a settings class for as long as it lives: in a module, until the module is unloaded.
class SettingsClassRecord {
public:
    SettingsClassRecord(const std::string* classId, SettingsMaker make) : classId_(classId), make_(make) {
        RecordSettingsClass(classId, make);
    }
    ~SettingsClassRecord() { ForgetSettingsClass(classId_, make_); }
    SettingsClassRecord(const SettingsClassRecord&) = delete;
    SettingsClassRecord& operator=(const SettingsClassRecord&) = delete;

private:
    const std::string* classId_;
    SettingsMaker make_;
};
/// A default-constructed settings object of that class, or null for a class never recorded.
std::unique_ptr<Settings> MakeSettings(const std::string& classId);

/// Equality of field values as a reader of the settings sees them: shared tables and curves by
/// their contents, and a number that is not a number equal to another one.
template <class T>
bool SameFieldValue(const T& a, const T& b);

/// Objects that cannot be compared, such as pictures, stay equal only to themselves.
template <class T>
bool SameSharedValue(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
    if constexpr (std::equality_comparable<T>) {
        return a == b || (a && b && *a == *b);
    } else {
        return a == b;
    }
}

template <class T>
bool SameFieldValue(const T& a, const T& b) {
    if constexpr (std::floating_point<T>) {
        return a == b || (std::isnan(a) && std::isnan(b));
    } else if constexpr (requires {
                             a.get();
                             typename T::element_type;
                         }) {
        return SameSharedValue(a, b);
    } else if constexpr (requires {
                             typename T::mapped_type;
                             a.find(a.begin()->first);
                         }) {
        if (a.size() != b.size()) {
            return false;
        }
        for (const auto& [key, value] : a) {
            const auto other = b.find(key);
            if (other == b.end() || !SameFieldValue(value, other->second)) {
                return false;
            }
        }
        return true;
    } else {
        return a == b;
    }
}

/// Implements Settings for Derived from Derived::Fields().
template <class Derived, class Base = Settings>
class SettingsOf : public Base {
public:
    const std::string& GetClassId() const override { return Derived::CLASS_ID; }

    std::unique_ptr<Settings> Clone() const override { return std::make_unique<Derived>(Self()); }

    bool IsEqualTo(const Settings& other) const override {
        const auto* same = dynamic_cast<const Derived*>(&other);
        if (same == nullptr) {
            return false;
        }
        return std::apply(
            [&](const auto&... fields) { return (SameFieldValue(Self().*fields.member, same->*fields.member) && ...); },
            Derived::Fields());
    }

    Core::Property Serialize() const override {
        Core::Property property;
        property.AsJson() = Core::Property::Json::object();
        std::apply(
            [&](const auto&... fields) { (property.SetChild(fields.name, Core::Property(fields.Write(Self()))), ...); },
            Derived::Fields());
        return property;
    }

    void Deserialize(const Core::Property& property) override {
        const auto& json = property.AsJson();
        if (json.is_null()) {
            return;
        }
        if (!json.is_object()) {
            ThrowSettingsError(fmt::format("{} settings must be an object of keys and values", Derived::CLASS_ID));
        }
        RefuseDeepSettings(json, Derived::CLASS_ID);
        Derived copy = Self();
        for (const auto& item : json.items()) {
            const std::string& key = item.key();
            const auto& value = item.value();
            bool known = false;
            std::apply(
                [&](const auto&... fields) {
                    ((key == fields.name ? (fields.Read(copy, value), known = true) : false), ...);
                },
                Derived::Fields());
            if (!known) {
                // Quoted as values are, so that no control character reaches the terminal raw
                // and a long key is cut.
                ThrowSettingsError(
                    fmt::format("{} has no setting {}; it has {}", Derived::CLASS_ID, Excerpt(Json(key)), KeyList()));
            }
        }
        static_cast<Derived&>(*this) = copy;
    }

    std::vector<FieldDescription> Describe() const override {
        std::vector<FieldDescription> descriptions;
        std::apply([&](const auto&... fields) { (descriptions.push_back(fields.Describe(Self())), ...); },
                   Derived::Fields());
        return descriptions;
    }

    bool AssignUnchecked(const std::string& key, double value) override {
        bool assigned = false;
        std::apply(
            [&](const auto&... fields) {
                ((key == fields.name ? (assigned = fields.AssignUnchecked(static_cast<Derived&>(*this), value))
                                     : false),
                 ...);
            },
            Derived::Fields());
        return assigned;
    }

private:
    // Only Derived constructs it, so that no other class can inherit the implementation for Derived.
    SettingsOf() { static_cast<void>(&kRecorded); }
    friend Derived;

    static inline const SettingsClassRecord kRecorded{
        &Derived::CLASS_ID, []() -> std::unique_ptr<Settings> { return std::make_unique<Derived>(); }};

    const Derived& Self() const { return static_cast<const Derived&>(*this); }

    static std::string KeyList() {
        std::string keys;
        std::apply(
            [&](const auto&... fields) { ((keys += (keys.empty() ? "" : ", ") + std::string(fields.name)), ...); },
            Derived::Fields());
        return keys.empty() ? "none" : keys;
    }
};

}  // namespace Kelpin::Proc
