#pragma once
// Core::Property: the application's property tree, used for settings and statistics. A node is a
// value (null, boolean, number or string), an ordered map of named children, or a list.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Kelpin::Core {

class Property {
public:
    using Json = nlohmann::ordered_json;

    Property() = default;
    explicit Property(Json value) : value_(std::move(value)) {}
    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, Property> &&
             !std::is_same_v<std::decay_t<T>, Json>) explicit Property(T&& value)
        : value_(std::forward<T>(value)) {}

    /// Sets (or replaces) the child of that name.
    void SetChild(std::string_view name, Property child);
    /// Appends an element to a list.
    void Add(Property element);

    bool HasChild(std::string_view name) const;
    /// The child of that name; a missing child reads as null.
    Property GetChild(std::string_view name) const;

    bool IsNull() const { return value_.is_null(); }
    bool IsObject() const { return value_.is_object(); }
    const Json& AsJson() const { return value_; }
    Json& AsJson() { return value_; }

    template <class T>
    T Get() const {
        return value_.get<T>();
    }

    static Property FromJsonText(std::string_view text);
    std::string ToJsonText(int indent = -1) const { return value_.dump(indent); }

    bool operator==(const Property&) const = default;

private:
    Json value_;
};

}  // namespace Kelpin::Core
