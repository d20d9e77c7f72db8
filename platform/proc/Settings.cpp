#include "proc/Settings.h"

#include <boost/throw_exception.hpp>

namespace Kelpin::Proc {

void ThrowSettingsError(const std::string& message) {
    boost::throw_exception(std::invalid_argument(message));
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

}  // namespace Kelpin::Proc
