/*
 * Edits and reads the property tree, and builds one from JSON text. Reading text takes up to three
 * passes: a scan that refuses deep nesting, the JSON library's parse, and, only when a number
 * overflowed, a second parse that finds the number and its setting for the message. The edits turn
 * a node of another kind into the object or list they need, and lookups hand out copies, so a
 * changed child has to be stored again with SetChild.
 */
#include "foundation/Property.h"

#include <stdexcept>
#include <string>

namespace Kelpin::Core {

void Property::SetChild(std::string_view name, Property child) {
    if (!value_.is_object()) {
        // A null node becomes an object this way, but a number, string or list held here is
        // dropped.
        value_ = Json::object();
    }
    value_[std::string(name)] = std::move(child.value_);
}

void Property::Add(Property element) {
    // As in SetChild, a value that is no list is replaced by an empty one, not kept as its first
    // element.
    if (!value_.is_array()) {
        value_ = Json::array();
    }
    value_.push_back(std::move(element.value_));
}

bool Property::HasChild(std::string_view name) const {
    return value_.is_object() && value_.contains(name);
}

Property Property::GetChild(std::string_view name) const {
    // Also covers nodes that are no objects, so at() below cannot throw. A child stored as null
    // reads the same as a missing one; HasChild tells them apart.
    if (!HasChild(name)) {
        return Property{};
    }
    return Property(value_.at(std::string(name)));
}

namespace {

/// Quoted as JSON, so that no control character is shown raw, and cut after a few dozen characters.
std::string Quoted(const std::string& text) {
    constexpr std::size_t kLength = 60;
    // The cut counts bytes and may split a UTF-8 character; the replace handler then writes a
    // substitute where dump would otherwise throw.
    const std::string quoted =
        Property::Json(text.substr(0, kLength)).dump(-1, ' ', false, Property::Json::error_handler_t::replace);
    return text.size() > kLength ? quoted + "..." : quoted;
}

/// Reads the text again to find the number too large for a double, and the key of the outermost
/// object it lies under: the setting that holds it.
class OverflowFinder final : public nlohmann::json_sax<Property::Json> {
public:
    bool null() override { return true; }
    bool boolean(bool /*value*/) override { return true; }
    bool number_integer(number_integer_t /*value*/) override { return true; }
    bool number_unsigned(number_unsigned_t /*value*/) override { return true; }
    bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return true; }
    bool string(string_t& /*value*/) override { return true; }
    bool binary(binary_t& /*value*/) override { return true; }
    bool start_object(std::size_t /*elements*/) override {
        ++depth_;
        return true;
    }
    bool key(string_t& name) override {
        // Deeper keys are passed over. For {"a":{"b":1e999}}, "a" is kept at depth 1 and "b" is
        // ignored at depth 2, so the message names "a". Under an outermost list no key is at depth
        // 1, and the message gives the number alone.
        if (depth_ == 1) {
            setting_ = name;
        }
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t /*elements*/) override {
        ++depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    // The library reports an overflowing number through this callback too, with the number's text
    // as the token. Returning false ends the parse.
    bool parse_error(std::size_t /*position*/, const std::string& token,
                     const nlohmann::detail::exception& /*error*/) override {
        number_ = token;
        return false;
    }

    std::string Message() const {
        constexpr std::size_t kDigits = 30;
        const std::string number = number_.size() > kDigits ? number_.substr(0, kDigits) + "..." : number_;
        if (setting_.empty()) {
            return "The number " + number + " is too large";
        }
        return "The number " + number + " given for " + Quoted(setting_) + " is too large";
    }

private:
    std::size_t depth_ = 0;
    std::string setting_;
    std::string number_;
};

std::string DescribeOverflow(std::string_view text) {
    OverflowFinder finder;
    Property::Json::sax_parse(text, &finder);
    return finder.Message();
}

}  // namespace

std::size_t FindNestingBeyond(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so that \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 2, the text [[[ returns offset 2, the third bracket.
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
        // Thrown as the library's own parse error, so callers handle deep text like invalid text.
        // Its positions count from 1, hence the + 1.
        throw Json::parse_error::create(
            101, at + 1, "lists and objects nest more than " + std::to_string(kMaxDepth) + " levels deep",
            static_cast<const Json*>(nullptr));
    }
    try {
        return Property(Json::parse(text));
    } catch (const Json::out_of_range& error) {
        constexpr int kNumberOverflow = 406;
        if (error.id != kNumberOverflow) {
            throw;
        }
        throw std::invalid_argument(DescribeOverflow(text));
    }
}

}  // namespace Kelpin::Core
