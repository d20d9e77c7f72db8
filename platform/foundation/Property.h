#pragma once
// Core::Property: the application's property tree, used for settings and statistics. A node is a
// value (null, boolean, number or string), an ordered map of named children, or a list.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Kelpin::Core {

/// The byte offset in `text` of the first list or object opened more than `limit` levels deep,
/// or npos when it nests no deeper. One pass, skipping strings; the text need not be valid JSON.
std::size_t FindNestingBeyond(std::string_view text, std::size_t limit);

class Property {
public:
    using Json = nlohmann::ordered_json;

    /// How deep lists and objects may nest in a property read from text. Settings need a few
    /// levels; a deeper tree is refused before anything walks it.
    static constexpr std::size_t kMaxDepth = 64;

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

    /// Throws the JSON library's parse error for invalid text and for text nesting deeper than
    /// kMaxDepth, and std::invalid_argument naming the key that holds a number too large for a
    /// double.
    static Property FromJsonText(std::string_view text);
    std::string ToJsonText(int indent = -1) const { return value_.dump(indent); }

    bool operator==(const Property&) const = default;

private:
    Json value_;
};

}  // namespace Kelpin::Core
