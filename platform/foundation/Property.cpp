#include "foundation/Property.h"

#include <string>

namespace Kelpin::Core {

void Property::SetChild(std::string_view name, Property child) {
    if (!value_.is_object()) {
        value_ = Json::object();
    }
    value_[std::string(name)] = std::move(child.value_);
}

void Property::Add(Property element) {
    if (!value_.is_array()) {
        value_ = Json::array();
    }
    value_.push_back(std::move(element.value_));
}

bool Property::HasChild(std::string_view name) const {
    return value_.is_object() && value_.contains(name);
}

Property Property::GetChild(std::string_view name) const {
    if (!HasChild(name)) {
        return Property{};
    }
    return Property(value_.at(std::string(name)));
}

std::size_t FindNestingBeyond(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return i;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::string_view::npos;
}

Property Property::FromJsonText(std::string_view text) {
    // Copying, comparing and writing a tree recurse once a level, so a deep one is refused here.
    if (const std::size_t at = FindNestingBeyond(text, kMaxDepth); at != std::string_view::npos) {
        throw Json::parse_error::create(
            101, at + 1, "lists and objects nest more than " + std::to_string(kMaxDepth) + " levels deep",
            static_cast<const Json*>(nullptr));
    }
    return Property(Json::parse(text));
}

}  // namespace Kelpin::Core
