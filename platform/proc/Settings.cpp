/*
 * Holds the shared machinery below the settings classes: the readers and writers of colours and
 * nested settings, the refusal helpers, and a registry that maps class ids to makers. A nested
 * value is written as its class id with its settings; reading it looks the id up in the registry,
 * makes a default object and deserializes over it. Readers answer nullopt for a value they do not
 * accept, while errors inside nested settings arrive as exceptions. A mutex guards the registry.
 */
#include "proc/Settings.h"

#include <mutex>
#include <utility>
#include <vector>

#include <boost/throw_exception.hpp>

namespace Kelpin::Proc {

void ThrowSettingsError(const std::string& message) {
    boost::throw_exception(std::invalid_argument(message));
}

// A list or object counts as one level even when empty, and a scalar counts as none: [[1]] passes
// a limit of 2 and exceeds a limit of 1. The pending values sit in a vector rather than on the
// call stack, so deep input cannot overflow it.
bool NestsDeeperThan(const Json& json, std::size_t limit) {
    std::vector<std::pair<const Json*, std::size_t>> pending{{&json, 0}};
    while (!pending.empty()) {
        // Copied, not referenced: the pop and the appends below would leave a reference dangling.
        const auto [value, depth] = pending.back();
        pending.pop_back();
        if (!value->is_structured()) {
            continue;
        }
        if (depth + 1 > limit) {
            return true;
        }
        for (const auto& child : *value) {
            pending.emplace_back(&child, depth + 1);
        }
    }
    return false;
}

void RefuseDeepSettings(const Json& json, std::string_view classId) {
    if (NestsDeeperThan(json, Core::Property::kMaxDepth)) {
        ThrowSettingsError(fmt::format("{} settings nest lists and objects more than {} levels deep", classId,
                                       Core::Property::kMaxDepth));
    }
}

// Walks the value without recursion and stops once the text passes 60 bytes, so neither a large
// nor a deep value costs much. The result is at most 60 bytes and "..."; [1,{"a":2}] comes back
// whole.
std::string Excerpt(const Json& json) {
    constexpr std::size_t kLength = 60;
    const auto scalar = [](const Json& value) {
        // Cutting first saves escaping a long string in full. 60 bytes and the two quotes still
        // exceed the limit, so the text ends in "...". The cut may split a UTF-8 character, which
        // the replace handler turns into a replacement character instead of throwing.
        if (value.is_string() && value.get_ref<const std::string&>().size() > kLength) {
            return Json(value.get_ref<const std::string&>().substr(0, kLength))
                .dump(-1, ' ', false, Json::error_handler_t::replace);
        }
        return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    };
    std::string text;
    // The lists and objects open at this point of the text, with the index of their next element.
    std::vector<std::pair<const Json*, std::size_t>> open;
    const Json* next = &json;
    while (text.size() <= kLength) {
        if (next != nullptr) {
            if (next->is_structured()) {
                text += next->is_array() ? '[' : '{';
                open.emplace_back(next, 0);
            } else {
                text += scalar(*next);
            }
            next = nullptr;
        }
        if (open.empty()) {
            break;
        }
        auto& [container, index] = open.back();
        if (index == container->size()) {
            text += container->is_array() ? ']' : '}';
            open.pop_back();
            continue;
        }
        if (index > 0) {
            text += ",";
        }
        if (container->is_array()) {
            next = &(*container)[index];
        } else {
            const auto& entry =
                *(container->get_ref<const Json::object_t&>().begin() + static_cast<std::ptrdiff_t>(index));
            text += scalar(Json(entry.first)) + ":";
            next = &entry.second;
        }
        // This advances the entry stored in `open`, so the walk resumes after `next` once that
        // value is finished.
        ++index;
    }
    if (text.size() > kLength) {
        text.resize(kLength);
        text += "...";
    }
    return text;
}

Json ValueTraits<Color>::Write(const Color& color) {
    return fmt::format("#{:02x}{:02x}{:02x}{:02x}", color.r, color.g, color.b, color.a);
}

std::optional<Color> ValueTraits<Color>::Read(const Json& json) {
    if (!json.is_string()) {
        return std::nullopt;
    }
    const auto text = json.get<std::string>();
    constexpr std::size_t kRgbLength = 7;
    constexpr std::size_t kRgbaLength = 9;
    if ((text.size() != kRgbLength && text.size() != kRgbaLength) || text[0] != '#') {
        return std::nullopt;
    }
    // Alpha stays 255 when the text has only six digits: "#ff8000" reads as 255, 128, 0, 255,
    // which Write gives back as "#ff8000ff".
    uint8_t channels[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i) {
        unsigned value = 0;
        for (const char digit : text.substr(1 + 2 * i, 2)) {
            const int nibble = std::isdigit(static_cast<unsigned char>(digit)) != 0 ? digit - '0'
                               : (digit >= 'a' && digit <= 'f')                     ? digit - 'a' + 10
                               : (digit >= 'A' && digit <= 'F')                     ? digit - 'A' + 10
                                                                                    : -1;
            if (nibble < 0) {
                return std::nullopt;
            }
            value = value * 16 + static_cast<unsigned>(nibble);
        }
        channels[i] = static_cast<uint8_t>(value);
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

namespace {

struct SettingsClasses {
    std::mutex mutex;
    // The id is held by pointer, so the string must outlive its entry.
    std::vector<std::pair<const std::string*, SettingsMaker>> classes;
};

SettingsClasses& Classes() {
    // Never destroyed: modules take their classes back when they are unloaded, which may be after
    // this library's own statics are gone.
    static auto* classes = new SettingsClasses;
    return *classes;
}

}  // namespace

bool RecordSettingsClass(const std::string* classId, SettingsMaker make) {
    auto& registry = Classes();
    const std::lock_guard lock(registry.mutex);
    registry.classes.emplace_back(classId, make);
    return true;
}

void ForgetSettingsClass(const std::string* classId, SettingsMaker make) {
    auto& registry = Classes();
    const std::lock_guard lock(registry.mutex);
    // Ids are matched by address and not by text, so a class leaves another module's entry with
    // the same id in place.
    std::erase_if(registry.classes, [&](const auto& entry) { return entry.first == classId && entry.second == make; });
}

std::unique_ptr<Settings> MakeSettings(const std::string& classId) {
    SettingsMaker make = nullptr;
    {
        auto& registry = Classes();
        const std::lock_guard lock(registry.mutex);
        for (const auto& [id, maker] : registry.classes) {
            // If an id was recorded twice, the earliest entry still present wins.
            if (*id == classId) {
                make = maker;
                break;
            }
        }
    }
    // The maker runs after the lock is released, since a constructor that called MakeSettings
    // would otherwise lock the mutex twice.
    return make != nullptr ? make() : nullptr;
}

bool NestedSettings::operator==(const NestedSettings& other) const {
    // Two empty values are equal; an empty one never equals a filled one.
    if (!settings_ || !other.settings_) {
        return !settings_ && !other.settings_;
    }
    return settings_->GetClassId() == other.settings_->GetClassId() && settings_->IsEqualTo(*other.settings_);
}

Json ValueTraits<NestedSettings>::Write(const NestedSettings& value) {
    if (!value.Get()) {
        return nullptr;
    }
    return Json{{"classId", value.Get()->GetClassId()}, {"settings", value.Get()->Serialize().AsJson()}};
}

std::optional<NestedSettings> ValueTraits<NestedSettings>::Read(const Json& json) {
    if (json.is_null()) {
        // An engaged optional around an empty value: null is accepted as "no settings", unlike the
        // nullopt of a refusal.
        return NestedSettings{};
    }
    if (!json.is_object() || !json.contains("classId") || !json["classId"].is_string()) {
        return std::nullopt;
    }
    for (const auto& [key, value] : json.items()) {
        if (key != "classId" && key != "settings") {
            return std::nullopt;
        }
    }
    std::unique_ptr<Settings> settings = MakeSettings(json["classId"].get<std::string>());
    if (!settings) {
        return std::nullopt;
    }
    // Without this key the object keeps its class's defaults.
    if (json.contains("settings")) {
        // A wrong key inside throws with the inner class's own message.
        Core::Property inner;
        inner.AsJson() = json["settings"];
        settings->Deserialize(inner);
    }
    return NestedSettings(std::shared_ptr<Settings>(std::move(settings)));
}

Json ValueTraits<std::vector<NestedSettings>>::Write(const std::vector<NestedSettings>& values) {
    Json list = Json::array();
    for (const auto& value : values) {
        list.push_back(ValueTraits<NestedSettings>::Write(value));
    }
    return list;
}

std::optional<std::vector<NestedSettings>> ValueTraits<std::vector<NestedSettings>>::Read(const Json& json) {
    if (!json.is_array()) {
        return std::nullopt;
    }
    std::vector<NestedSettings> values;
    for (const auto& element : json) {
        auto value = ValueTraits<NestedSettings>::Read(element);
        // Null reads as a valid single value but is refused in a list, and one refused element
        // refuses the whole list.
        if (!value || !value->Get()) {
            return std::nullopt;
        }
        values.push_back(std::move(*value));
    }
    return values;
}

}  // namespace Kelpin::Proc
