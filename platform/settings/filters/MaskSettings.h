#pragma once
// Settings of the shape masks: rectangles and ellipses that move over the clip by keyframes, and
// how they are filled.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/Matrix4x4.h"
#include "proc/Settings.h"

namespace Kelpin::Proc {

enum class MaskShape : int32_t { Rectangle = 0, Ellipse = 1 };
constexpr std::array kMaskShapeNames{EnumName{MaskShape::Rectangle, "rectangle"},
                                     EnumName{MaskShape::Ellipse, "ellipse"}};
constexpr auto EnumNames(MaskShape /*unused*/) {
    return std::span(kMaskShapeNames);
}

/// Which side of the shapes is filled.
enum class MaskType : int32_t { Inside = 0, Outside = 1 };
constexpr std::array kMaskTypeNames{EnumName{MaskType::Inside, "inside"}, EnumName{MaskType::Outside, "outside"}};
constexpr auto EnumNames(MaskType /*unused*/) {
    return std::span(kMaskTypeNames);
}

enum class MaskFill : int32_t { Color = 0, Blur = 1, Pixelate = 2 };
constexpr std::array kMaskFillNames{EnumName{MaskFill::Color, "color"}, EnumName{MaskFill::Blur, "blur"},
                                    EnumName{MaskFill::Pixelate, "pixelate"}};
constexpr auto EnumNames(MaskFill /*unused*/) {
    return std::span(kMaskFillNames);
}

/// Where a mask is at one moment: the progress of the clip (0 to 1) and its bounding rectangle,
/// left, top, right, bottom in shares of the frame.
struct MaskKey {
    double at = 0;
    std::array<double, 4> rect{0.25, 0.25, 0.75, 0.75};
    bool operator==(const MaskKey&) const = default;
};

/// One mask over the clip. With one key it stands still for the whole clip; with more it exists
/// from the first key to the last and moves in straight lines between them.
struct MaskTrack {
    MaskShape shape = MaskShape::Rectangle;
    MaskFill method = MaskFill::Blur;
    double opacity = 1;
    bool withFrame = false;
    double width = 0.1;
    std::vector<MaskKey> keys;
    bool operator==(const MaskTrack&) const = default;
};

/// The most masks one frame can draw; reading refuses more.
inline constexpr std::size_t kMaxMasks = 32;

template <>
struct ValueTraits<std::vector<MaskTrack>> {
    static constexpr const char* kType = "masks";
    static Json Write(const std::vector<MaskTrack>& masks);
    static std::optional<std::vector<MaskTrack>> Read(const Json& json);
    static std::string Accepts() {
        return "a list of at most 32 masks {\"shape\": \"rectangle\" or \"ellipse\", \"method\": \"color\", \"blur\" "
               "or \"pixelate\", \"opacity\": 0 to 1, \"withFrame\": true or false, \"width\": 0 to 1, \"keys\": "
               "[one or more {\"at\": 0 to 1, \"rect\": [left, top, right, bottom]}, \"at\" rising]}";
    }
    static Json Example() {
        return Json::parse(R"([{"shape": "ellipse", "method": "blur", "opacity": 1, "withFrame": false, "width": 0.0625,
                                "keys": [{"at": 0, "rect": [0.125, 0.125, 0.375, 0.5]}, {"at": 1, "rect": [0.5, 0.375, 0.875, 0.875]}]}])");
    }
};

/// Hides or highlights rectangles and ellipses of the picture with a colour, a blur or pixels.
struct SettingsEffectMask : SettingsOf<SettingsEffectMask> {
    static inline const std::string CLASS_ID = "EffectMask";

    using Type = MaskType;
    using Method = MaskFill;

    /// One mask at one moment; `matrix` maps the frame, spanning -a..a by -1..1 for a display
    /// aspect a, onto the shape's bounding box, its translation in shares of the frame.
    struct FrameMask {
        MaskShape shape = MaskShape::Rectangle;
        Core::Matrix4x4 matrix;
        MaskFill method = MaskFill::Color;
        double opacity = 1;
        bool withFrame = false;
        double width = 0;
    };

    MaskType type = MaskType::Inside;
    double opacity = 1;
    double width = 0.1;
    MaskFill method = MaskFill::Blur;
    Color fillColor{0, 0, 0, 255};
    Color frameColor{255, 255, 255, 255};
    double blurness = 0.03;
    double pixelSize = 0.03;
    std::vector<MaskTrack> masks;

    /// The masks that exist at `progress`, in list order.
    std::vector<std::unique_ptr<FrameMask>> GetFrames(double progress) const;
    MaskType GetType() const { return type; }
    MaskFill GetMethod() const { return method; }
    double GetBlurness() const { return blurness; }
    double GetPixelSize() const { return pixelSize; }

    bool IsEmpty() const override { return masks.empty(); }

    static auto Fields() {
        using S = SettingsEffectMask;
        return std::tuple{
            Field{"type", &S::type,
                  "inside fills each shape with its own fill; outside fills everything outside all shapes with "
                  "the fill below"},
            Field{"opacity", &S::opacity, {0, 1}, "strength of the fill outside the shapes"},
            Field{"width", &S::width, {0, 1}, "soft border outside the shapes, in tenths of the frame width"},
            Field{"method", &S::method, "fill outside the shapes"},
            Field{"fillColor", &S::fillColor, "colour of colour fills"},
            Field{"frameColor", &S::frameColor, "colour of the line drawn along the border of masks with a frame"},
            Field{"blurness", &S::blurness, {0, 1}, "blur radius of blur fills, as a share of the longer side"},
            Field{"pixelSize",
                  &S::pixelSize,
                  {0, 1},
                  "block size of pixelate fills: 1 gives square blocks of 0.26 of the frame height"},
            Field{"masks", &S::masks, "the masks and where they are over the clip"}};
    }
};

}  // namespace Kelpin::Proc
