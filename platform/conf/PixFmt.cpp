/*
 * Describes pixel formats from one constant table, which also decides whether a format has alpha.
 * The search compares values, since they are sparse and cannot serve as indexes.
 */
#include "conf/PixFmt.h"

#include <array>

namespace Kelpin {
namespace {

using Flag = PixFmtDescription::Flag;
constexpr auto kLimited = ColorRange::Limited;
constexpr auto kFull = ColorRange::Full;

// A format without a row here is unknown to Find and so counts as having no alpha.
constexpr std::array kDescriptions{
    PixFmtDescription{PixFmt::YUV420, 0, 3, kLimited, 1, 1, "yuv420p"},
    PixFmtDescription{PixFmt::RGB, Flag::IsRGB, 1, kFull, 0, 0, "rgb24"},
    PixFmtDescription{PixFmt::YUV444, 0, 3, kLimited, 0, 0, "yuv444p"},
    PixFmtDescription{PixFmt::RGBA, Flag::IsRGB | Flag::HasAlpha, 1, kFull, 0, 0, "rgba"},
    PixFmtDescription{PixFmt::YUVA420, Flag::HasAlpha, 4, kLimited, 1, 1, "yuva420p"},
    PixFmtDescription{PixFmt::YUVA444, Flag::HasAlpha, 4, kLimited, 0, 0, "yuva444p"},
    PixFmtDescription{PixFmt::RGBAHalf, Flag::IsRGB | Flag::HasAlpha, 1, kFull, 0, 0, "rgba64f16"},
};

}  // namespace

const PixFmtDescription* PixFmtDescription::Find(PixFmt format) {
    for (const auto& description : kDescriptions) {
        if (description.format == format) {
            // Points into the static table, so it stays valid and must not be freed.
            return &description;
        }
    }
    return nullptr;
}

bool HasAlpha(PixFmt format) {
    const auto* description = PixFmtDescription::Find(format);
    // The null test must come first. RGBA has flags 4 | 8 = 12 and passes; RGB has only 4 and
    // fails.
    return description != nullptr && description->HasFlag(PixFmtDescription::HasAlpha);
}

}  // namespace Kelpin
