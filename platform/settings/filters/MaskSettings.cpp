/*
 * Turns mask lists into JSON and back, and works out where each mask stands at a given progress of
 * the clip. Reading descends from the list to tracks to keys, and one bad value anywhere refuses
 * the whole list, so a caller never gets half of it. GetFrames does not rely on that reading: it
 * copes with tracks that have no keys or unsorted ones, and keeps no state between calls.
 */
#include "settings/filters/MaskSettings.h"

#include <algorithm>
#include <cmath>

namespace Kelpin::Proc {
namespace {

// Keeps two cases apart: a missing key gives the fallback, while a key with an unreadable value
// gives nullopt, so that a mistake is not hidden behind a default.
template <class T>
std::optional<T> ReadKey(const Json& object, const char* key, const T& fallback) {
    if (!object.contains(key)) {
        return fallback;
    }
    return ValueTraits<T>::Read(object.at(key));
}

// Both ends belong to the range, and NaN fails the comparisons and is refused.
bool InUnit(double value) {
    return value >= 0 && value <= 1;
}

std::optional<MaskKey> ReadMaskKey(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    // Unknown keys are refused, so a misspelled "rect" is an error instead of a mask at the
    // default place.
    for (const auto& [key, value] : json.items()) {
        if (key != "at" && key != "rect") {
            return std::nullopt;
        }
    }
    // The fallback decides the type that is read: with 0 instead of 0.0 it would be an int, and
    // fractions such as 0.5 would not survive.
    const auto at = ReadKey(json, "at", 0.0);
    const auto rect = ReadKey(json, "rect", MaskKey{}.rect);
    if (!at || !rect || !InUnit(*at)) {
        return std::nullopt;
    }
    // Edges may lie up to one full frame outside the picture, so that a mask can slide in from
    // beyond the border.
    for (const double edge : *rect) {
        if (edge < -1 || edge > 2) {
            return std::nullopt;
        }
    }
    return MaskKey{*at, *rect};
}

std::optional<MaskTrack> ReadTrack(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    for (const auto& [key, value] : json.items()) {
        if (key != "shape" && key != "method" && key != "opacity" && key != "withFrame" && key != "width" &&
            key != "keys") {
            return std::nullopt;
        }
    }
    // Fallbacks come from the struct itself, so its defaults are stated in one place.
    const MaskTrack defaults;
    const auto shape = ReadKey(json, "shape", defaults.shape);
    const auto method = ReadKey(json, "method", defaults.method);
    const auto opacity = ReadKey(json, "opacity", defaults.opacity);
    const auto withFrame = ReadKey(json, "withFrame", defaults.withFrame);
    const auto width = ReadKey(json, "width", defaults.width);
    // The order matters: each optional is tested before it is dereferenced, and "keys" is looked
    // up only once it is known to exist. It has no default, since a track without a position could
    // not be drawn.
    if (!shape || !method || !opacity || !withFrame || !width || !InUnit(*opacity) || !InUnit(*width) ||
        !json.contains("keys") || !json.at("keys").is_array() || json.at("keys").empty()) {
        return std::nullopt;
    }
    // Filled by position, so this line must follow the member order of MaskTrack; swapping the
    // doubles opacity and width there would still compile.
    MaskTrack track{*shape, *method, *opacity, *withFrame, *width, {}};
    for (const auto& keyJson : json.at("keys")) {
        const auto key = ReadMaskKey(keyJson);
        // Times may repeat but not fall: 0, 0.5, 0.5, 1 is accepted and makes the mask jump at
        // 0.5, while 0.5, 0.4 is refused.
        if (!key || (!track.keys.empty() && key->at < track.keys.back().at)) {
            return std::nullopt;
        }
        track.keys.push_back(*key);
    }
    return track;
}

/// The matrix that maps the frame onto the rectangle: a scale about the centre, then a shift in
/// shares of the frame.
Core::Matrix4x4 RectangleMatrix(const std::array<double, 4>& rect) {
    // Only the scale and the shift are set; the other cells stay as the default constructor leaves
    // them. The rectangle 0.5, 0.375, 0.875, 0.875 gives scales of 0.375 and 0.5 and shifts of
    // 0.1875 and 0.125.
    Core::Matrix4x4 matrix;
    matrix(0, 0) = rect[2] - rect[0];
    matrix(1, 1) = rect[3] - rect[1];
    // The shift runs from the frame's centre to the rectangle's centre, hence the 0.5; a rectangle
    // covering the whole frame gives 0.
    matrix(3, 0) = (rect[0] + rect[2]) / 2 - 0.5;
    matrix(3, 1) = (rect[1] + rect[3]) / 2 - 0.5;
    return matrix;
}

}  // namespace

Json ValueTraits<std::vector<MaskTrack>>::Write(const std::vector<MaskTrack>& masks) {
    // Made an array at once, so that no masks are written as an empty list and not as null, which
    // Read refuses.
    Json list = Json::array();
    for (const MaskTrack& track : masks) {
        Json keys = Json::array();
        for (const MaskKey& key : track.keys) {
            keys.push_back({{"at", key.at}, {"rect", key.rect}});
        }
        list.push_back({{"shape", ValueTraits<MaskShape>::Write(track.shape)},
                        {"method", ValueTraits<MaskFill>::Write(track.method)},
                        {"opacity", track.opacity},
                        {"withFrame", track.withFrame},
                        {"width", track.width},
                        {"keys", keys}});
    }
    return list;
}

std::optional<std::vector<MaskTrack>> ValueTraits<std::vector<MaskTrack>>::Read(const Json& json) {
    // An empty list is valid and gives an empty vector, which differs from the nullopt of a
    // failure.
    if (!json.is_array() || json.size() > kMaxMasks) {
        return std::nullopt;
    }
    std::vector<MaskTrack> masks;
    for (const auto& trackJson : json) {
        auto track = ReadTrack(trackJson);
        if (!track) {
            return std::nullopt;
        }
        masks.push_back(std::move(*track));
    }
    return masks;
}

std::vector<std::unique_ptr<SettingsEffectMask::FrameMask>> SettingsEffectMask::GetFrames(double progress) const {
    std::vector<std::unique_ptr<FrameMask>> frames;
    for (const MaskTrack& track : masks) {
        if (track.keys.empty()) {
            continue;
        }
        // Sorts a copy, as this method is const. The sort is stable so that keys with equal times
        // keep their order, which decides where a jump starts and ends.
        std::vector<MaskKey> keys = track.keys;
        std::stable_sort(keys.begin(), keys.end(), [](const MaskKey& a, const MaskKey& b) { return a.at < b.at; });
        std::array<double, 4> rect = keys.front().rect;
        // A single key ignores the progress: with "at" 0.3 the mask is still there at 0 and at 1.
        if (keys.size() > 1) {
            // Both end times still show the mask. The negated form also skips the track when
            // progress is NaN.
            if (!(progress >= keys.front().at && progress <= keys.back().at)) {
                continue;
            }
            // Finds the first key later than progress. Since progress is not before the first key,
            // the result is never the beginning, and the step back to the key before it is valid.
            const auto after = std::upper_bound(keys.begin(), keys.end(), progress,
                                                [](double value, const MaskKey& key) { return value < key.at; });
            // Reached when progress is exactly the time of the last key, where no later key exists
            // to move towards.
            if (after == keys.end()) {
                rect = keys.back().rect;
            } else {
                const MaskKey& from = *(after - 1);
                const double span = after->at - from.at;
                // For keys at 0.2 and 0.6, a progress of 0.3 gives t = 0.25, and a left edge going
                // from 0.1 to 0.5 stands at 0.2.
                const double t = span > 0 ? (progress - from.at) / span : 0.0;
                for (std::size_t i = 0; i < rect.size(); ++i) {
                    rect[i] = from.rect[i] + (after->rect[i] - from.rect[i]) * t;
                }
            }
        }
        // Also filled by position. Only the rectangle moves; the opacity and border width stay
        // those of the track. The caller owns the result, which holds no reference to the
        // settings.
        frames.push_back(std::make_unique<FrameMask>(
            FrameMask{track.shape, RectangleMatrix(rect), track.method, track.opacity, track.withFrame, track.width}));
    }
    return frames;
}

}  // namespace Kelpin::Proc
