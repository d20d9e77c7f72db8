/*
 * Carries tracked boxes from their JSON form to the aim overlay. ValueTraits<TrackStream> reads a
 * list into an immutable, shared Result and writes it back; SettingsEffectAim holds that stream
 * beside the look of the marker and passes it on through GetBBoxStream(). A stream may be null,
 * which counts as having no boxes in comparing, writing and IsEmpty(). Reading is all or nothing:
 * one bad entry rejects the whole list.
 */
#pragma once
// Settings of the aim overlay, and the tracked boxes it marks.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "proc/Settings.h"

namespace Kelpin::Proc {

/// What an object-tracking analysis found: boxes, each valid for a time interval.
struct SettingsAnalyzerVideoTrackObjectBase {
    struct TrackingInfo {
        int64_t start = 0;     ///< microseconds
        int64_t duration = 0;  ///< microseconds
        double x = 0;          ///< left edge, in frame widths
        double y = 0;          ///< top edge, in frame heights
        double width = 0;
        double height = 0;
        // Compares the doubles exactly, so boxes that differ by a rounding error are unequal.
        bool operator==(const TrackingInfo&) const = default;
    };

    class Result {
    public:
        Result() = default;
        explicit Result(std::vector<TrackingInfo> boxes) : boxes_(std::move(boxes)) {}
        const std::vector<TrackingInfo>& GetResult() const { return boxes_; }

    private:
        std::vector<TrackingInfo> boxes_;
    };
};

/// A shared, unchanging stream of tracked boxes; equal when the boxes are.
struct TrackStream {
    // May be null. The Result is const because several settings objects can share it; to change
    // the boxes, build a new Result.
    std::shared_ptr<const SettingsAnalyzerVideoTrackObjectBase::Result> result;

    /// No stream and a stream without boxes are the same: reading [] gives the latter.
    bool operator==(const TrackStream& other) const {
        const auto boxes = [](const TrackStream& stream) {
            using Boxes = std::vector<SettingsAnalyzerVideoTrackObjectBase::TrackingInfo>;
            // Static, so that the pointer returned for a null stream outlives the lambda call.
            static const Boxes kNone;
            return stream.result ? &stream.result->GetResult() : &kNone;
        };
        // Compares contents and not pointers: two streams read separately from the same list are
        // equal. The order of the boxes counts.
        return *boxes(*this) == *boxes(other);
    }
};

/// Written as a list of {"start", "duration", "x", "y", "width", "height"}, times in microseconds.
template <>
struct ValueTraits<TrackStream> {
    static constexpr const char* kType = "boxes";
    using Info = SettingsAnalyzerVideoTrackObjectBase::TrackingInfo;

    static Json Write(const TrackStream& stream) {
        Json list = Json::array();
        // A null stream skips the loop and is written as [], just like a stream without boxes.
        if (stream.result) {
            for (const Info& box : stream.result->GetResult()) {
                // Each inner pair starts with a string, so the braces build a JSON object and not
                // a nested array. The six keys must stay the same as those in Read().
                list.push_back({{"start", box.start},
                                {"duration", box.duration},
                                {"x", box.x},
                                {"y", box.y},
                                {"width", box.width},
                                {"height", box.height}});
            }
        }
        return list;
    }
    static std::optional<TrackStream> Read(const Json& json) {
        if (!json.is_array()) {
            return std::nullopt;
        }
        std::vector<Info> boxes;
        for (const Json& entry : json) {
            // Exactly six members, together with the six lookups below, means that no unknown key
            // gets through: a misspelt or additional key fails the list instead of being dropped
            // silently.
            if (!entry.is_object() || entry.size() != 6) {
                return std::nullopt;
            }
            Info box;
            const auto time = [&](const char* key, int64_t& value) {
                // The key is checked first because a const JSON object must not be indexed with a
                // missing key. A time with a decimal point, such as 2000000.0, is refused.
                if (!entry.contains(key) || !entry[key].is_number_integer()) {
                    return false;
                }
                value = entry[key].get<int64_t>();
                return true;
            };
            const auto share = [&](const char* key, double& value) {
                if (!entry.contains(key) || !entry[key].is_number()) {
                    return false;
                }
                value = entry[key].get<double>();
                // The limits reach one frame beyond the picture on either side, so a box partly
                // outside it can be described: x = -0.1 passes, 2.5 does not. The value is stored
                // before the test, which does no harm as a failure discards the box.
                return std::isfinite(value) && value >= -1 && value <= 2;
            };
            if (!time("start", box.start) || !time("duration", box.duration) || !share("x", box.x) ||
                !share("y", box.y) || !share("width", box.width) || !share("height", box.height)) {
                return std::nullopt;
            }
            boxes.push_back(box);
        }
        // An empty list gives a Result without boxes, not a null pointer, so null cannot be told
        // from [] after writing and reading back.
        return TrackStream{std::make_shared<const SettingsAnalyzerVideoTrackObjectBase::Result>(std::move(boxes))};
    }
    static std::string Accepts() {
        return "a list of boxes {\"start\", \"duration\" (microseconds), \"x\", \"y\", \"width\", \"height\" (shares "
               "of the frame, -1 to 2)}";
    }
    static Json Example() {
        // Must satisfy Read(): six keys, whole-number times and shares within -1 to 2. This box
        // shows for the first two seconds and spans 0.25 to 0.75 across and 0.125 to 0.875 down.
        return Json::parse(
            R"([{"start": 0, "duration": 2000000, "x": 0.25, "y": 0.125, "width": 0.5, "height": 0.75}])");
    }
};

/// Marks a tracked object: a green frame round its box, or an orange cross-hair with a ring.
struct SettingsEffectAim : SettingsOf<SettingsEffectAim> {
    static inline const std::string CLASS_ID = "EffectAim";

    enum class Type : int32_t { Box = 0, Cross = 1 };

    TrackStream boxes;
    Type type = Type::Box;
    float thickness = 0.004F;
    float crossLen = 0.04F;
    float radius = 0.025F;

    // Returns a reference to the member, so it lives no longer than these settings, and the
    // pointer in it may be null. Copy the pointer to keep the boxes for longer.
    const std::shared_ptr<const SettingsAnalyzerVideoTrackObjectBase::Result>& GetBBoxStream() const {
        return boxes.result;
    }
    Type GetType() const { return type; }
    float GetThickness() const { return thickness; }
    float GetCrossLen() const { return crossLen; }
    float GetRadius() const { return radius; }

    // The pointer must be tested before it is followed. Only the boxes decide: a thickness of 0
    // does not make the effect empty.
    bool IsEmpty() const override { return !boxes.result || boxes.result->GetResult().empty(); }
    static auto Fields() {
        using S = SettingsEffectAim;
        return std::tuple{
            Field{"boxes", &S::boxes, "the tracked boxes, each shown from its start for its duration"},
            Field{"type", &S::type, "a frame round the box, or a cross-hair with a ring at its centre"},
            Field{"thickness", &S::thickness, {0, 0.5}, "half the width of the lines, in shares of the frame"},
            Field{"crossLen", &S::crossLen, {0, 1}, "half the length of the cross-hair's bars"},
            Field{"radius",
                  &S::radius,
                  {0, 1},
                  "radius of the ring, as a share of the width across and of the height down, so that on a frame that "
                  "is not square the ring is an ellipse"}};
    }
};

// Stands after the struct because it needs the nested enum. A new enumerator does not appear here
// by itself; it needs its own entry.
constexpr std::array kAimTypeNames{EnumName{SettingsEffectAim::Type::Box, "box"},
                                   EnumName{SettingsEffectAim::Type::Cross, "cross"}};
constexpr auto EnumNames(SettingsEffectAim::Type /*unused*/) {
    return std::span(kAimTypeNames);
}

}  // namespace Kelpin::Proc
