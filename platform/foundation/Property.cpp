#include "foundation/Property.h"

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

Property Property::FromJsonText(std::string_view text) {
    return Property(Json::parse(text));
}

}  // namespace Kelpin::Core
