#pragma once
// The key and built-in names of the interactive shader format, the type names of its inputs, and
// the plain text replacement its readers and writers share. Any thread.

#include <string>
#include <string_view>

namespace Kelpin::Proc::ISF {

inline const std::string DEFAULT_KEY = "DEFAULT";
inline const std::string MIN_KEY = "MIN";
inline const std::string MAX_KEY = "MAX";
inline const std::string WIDTH_KEY = "WIDTH";
inline const std::string HEIGHT_KEY = "HEIGHT";
inline const std::string VARIABLE_SIGN = "$";

inline const std::string RENDERSIZE = "RENDERSIZE";
inline const std::string TIME = "TIME";
inline const std::string TIMEDELTA = "TIMEDELTA";
inline const std::string DATE = "DATE";
inline const std::string PASSINDEX = "PASSINDEX";
inline const std::string FRAMEINDEX = "FRAMEINDEX";
/// Not a built-in of the format: a float input of this name receives a transition's progress.
inline const std::string PROGRESS = "PROGRESS";

enum InputTypeValue : int {
    Bool = 0,
    Long = 1,
    Float = 2,
    Point2D = 3,
    Color = 4,
    Image = 5,
    Event = 6,
    Unknown = -1,
};

/// The value of one of the published type names, matched exactly; Unknown for any other text.
inline InputTypeValue GetInputTypeFromString(std::string_view type) {
    constexpr std::pair<std::string_view, InputTypeValue> kNames[] = {
        {"bool", Bool},   {"long", Long},   {"float", Float}, {"point2D", Point2D},
        {"color", Color}, {"image", Image}, {"event", Event},
    };
    for (const auto& [name, value] : kNames) {
        if (name == type) {
            return value;
        }
    }
    return Unknown;
}

/// Replaces `from` by `to` in `text` as plain text: every occurrence when `all`, else the first.
/// Scanning goes on after each replacement, so a `to` that contains `from` is not replaced again;
/// an empty `from` changes nothing.
inline void ReplaceString(const std::string& from, const std::string& to, std::string& text, bool all) {
    if (from.empty()) {
        return;
    }
    std::size_t position = 0;
    while ((position = text.find(from, position)) != std::string::npos) {
        text.replace(position, from.size(), to);
        position += to.size();
        if (!all) {
            return;
        }
    }
}

}  // namespace Kelpin::Proc::ISF
