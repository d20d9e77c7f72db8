#pragma once
// Settings of the flying objects: many copies of one small picture that drift across the frame,
// turning as they go. Any thread may read them; the motion is a pure function of index and time.

#include <cstdint>
#include <string>
#include <tuple>

#include "conf/ColorSpace.h"
#include "proc/ImageHandler.h"
#include "proc/Settings.h"
#include "settings/geometry/BackgroundSettings.h"

namespace Kelpin::Proc {

/// Leaves, snowflakes or hearts flying over the picture: copies of `image` that drift, turn and
/// come back in on the far side when they leave the frame.
struct SettingsEffectFlyingObjects : SettingsOf<SettingsEffectFlyingObjects> {
    static inline const std::string CLASS_ID = "EffectFlyingObjects";

    /// More objects than this are not drawn, so that no count can exhaust memory.
    static constexpr uint64_t kMaxObjects = 10000;

    /// Where one object is at one moment.
    struct ObjectDescription {
        /// Centre in shares of the frame: x from the left, y from the bottom.
        double x;
        double y;
        /// Counter-clockwise as seen, in radians.
        double angle;
        /// Half the object's side, in halves of the frame width.
        double size;
    };

    ImagePtr image;
    Conf::FrameInfo referenceFrame{1920, 1080, 1, 1};
    uint64_t objectCount = 40;
    double size = 0.035;
    double sizeVariation = 0.5;
    double speed = 0.06;
    double direction = 250;
    double spin = 0.15;
    double sway = 0.6;
    float intensity = 1;

    const ImagePtr& GetImage() const { return image; }

    /// Object `index` at `time` seconds on the reference frame, whose diagonal is `diagonal`
    /// frame heights. Each object draws its start, size, speed and turning from its index alone.
    ObjectDescription GetDescription(uint64_t index, double time, double diagonal) const;

    bool IsEmpty() const override { return intensity == 0 || objectCount == 0 || !image || !image->IsValid(); }

    static auto Fields() {
        using S = SettingsEffectFlyingObjects;
        return std::tuple{
            Field<S, ImagePtr>{"image", &S::image,
                               "the picture of one object, upright, with transparent surroundings; null for none"},
            Field{"referenceFrame", &S::referenceFrame,
                  "the frame the objects are laid out on; other frames show it scaled to cover them, centred"},
            Field{"objectCount", &S::objectCount, {0, static_cast<double>(kMaxObjects)}, "how many objects fly"},
            Field{"size", &S::size, {0, 1}, "half the side of an object, in halves of the frame width"},
            Field{"sizeVariation",
                  &S::sizeVariation,
                  {0, 1},
                  "how much the objects differ in size: 0.5 gives sizes from half to one and a half times size"},
            Field{"speed",
                  &S::speed,
                  {0, 10},
                  "frame diagonals an average object travels a second; larger ones travel faster"},
            Field{"direction",
                  &S::direction,
                  {-360, 360},
                  "where the objects travel, in degrees counter-clockwise as seen: 0 to the right, 90 up, 270 down"},
            Field{"spin", &S::spin, {0, 10}, "turns a second of an average object, some one way, some the other"},
            Field{"sway",
                  &S::sway,
                  {0, 10},
                  "how far the objects swing across their path, in their own sizes, as falling leaves do"},
            Field{"intensity", &S::intensity, {0, 1}, "1 shows the objects in full, 0 the input"}};
    }
};

}  // namespace Kelpin::Proc
