#pragma once
// Settings of the image resizer, and the application-level resize interface that carries them.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>

#include "conf/ColorSpace.h"
#include "proc/Effect.h"
#include "proc/Settings.h"

namespace Kelpin::Proc {

/// Pixels cut away on each side: left, right, then top, bottom.
struct CropInfo {
    uint32_t left = 0;
    uint32_t right = 0;
    uint32_t top = 0;
    uint32_t bottom = 0;

    uint32_t Horizontal() const { return left + right; }
    uint32_t Vertical() const { return top + bottom; }
    bool operator==(const CropInfo&) const = default;
};

enum class ResizeMode : int32_t { Fit = 0, Fill = 1, Stretch = 2 };
constexpr std::array kResizeModeNames{EnumName{ResizeMode::Fit, "fit"}, EnumName{ResizeMode::Fill, "fill"},
                                      EnumName{ResizeMode::Stretch, "stretch"}};
constexpr auto EnumNames(ResizeMode /*unused*/) {
    return std::span(kResizeModeNames);
}

/// How the picture is filtered; the application's other method numbers draw as these two.
enum class ResizeMethods : int32_t { Linear = 1, Lanczos = 9 };
constexpr std::array kResizeMethodNames{EnumName{ResizeMethods::Linear, "linear"},
                                        EnumName{ResizeMethods::Lanczos, "lanczos"}};
constexpr auto EnumNames(ResizeMethods /*unused*/) {
    return std::span(kResizeMethodNames);
}

/// Scales the picture into an output frame of its own size and pixel aspect: whole with bars of
/// the background colour (fit), cut to cover the frame (fill) or stretched over it.
struct SettingsResizer : SettingsOf<SettingsResizer> {
    static inline const std::string CLASS_ID = "Resizer";

    using ResizeMethods = Proc::ResizeMethods;

    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t aspectNumerator = 0;
    uint32_t aspectDenominator = 0;
    ResizeMode mode = ResizeMode::Fit;
    uint32_t cropLeft = 0;
    uint32_t cropRight = 0;
    uint32_t cropTop = 0;
    uint32_t cropBottom = 0;
    Color backgroundColor{0, 0, 0, 255};
    ResizeMethods resizeMethod = ResizeMethods::Lanczos;

    /// The output frame: the settings' size and pixel aspect, the input's where they are 0.
    Conf::FrameInfo GetOutputFrameSize(const Conf::FrameInfo& source) const;
    /// The output frame as the region the picture is placed in. `sourceCrop` receives the input
    /// pixels left out (the crops, and in fill mode what overhangs the frame); `outputCrop` the
    /// output pixels the picture leaves to the background.
    Conf::FrameInfo GetROI(const Conf::FrameInfo& source, CropInfo& sourceCrop, CropInfo& outputCrop) const;
    /// The quad that draws the kept input into its place: four vertices (u, v, x, y) running
    /// clip (-1, -1), (1, -1), (1, 1), (-1, 1) of the placed rectangle.
    std::array<float, 16> CalculateCoordBuffer(const Conf::FrameInfo& source) const;
    /// False when the crops leave nothing of a picture of that size.
    bool KeepsSomethingOf(const Conf::FrameInfo& source) const {
        return static_cast<uint64_t>(cropLeft) + cropRight < static_cast<uint64_t>(source.width) &&
               static_cast<uint64_t>(cropTop) + cropBottom < static_cast<uint64_t>(source.height);
    }

    bool IsEmpty() const override {
        return width == 0 && height == 0 && aspectNumerator == 0 && aspectDenominator == 0 && cropLeft == 0 &&
               cropRight == 0 && cropTop == 0 && cropBottom == 0;
    }

    static auto Fields() {
        using S = SettingsResizer;
        constexpr Range kPixels{0, 16384};
        constexpr Range kAspect{0, 65535};
        return std::tuple{
            Field{"width", &S::width, kPixels, "output width in pixels; 0 keeps the input's"},
            Field{"height", &S::height, kPixels, "output height in pixels; 0 keeps the input's"},
            Field{"aspectNumerator", &S::aspectNumerator, kAspect,
                  "output pixel aspect, width term; 0 here or below keeps the input's pixel aspect"},
            Field{"aspectDenominator", &S::aspectDenominator, kAspect, "output pixel aspect, height term"},
            Field{"mode", &S::mode,
                  "fit shows the whole picture with bars, fill covers the frame and cuts what overhangs, "
                  "stretch covers it unevenly"},
            Field{"cropLeft", &S::cropLeft, kPixels, "input pixels cut away at the left before scaling"},
            Field{"cropRight", &S::cropRight, kPixels, "input pixels cut away at the right"},
            Field{"cropTop", &S::cropTop, kPixels, "input pixels cut away at the top"},
            Field{"cropBottom", &S::cropBottom, kPixels, "input pixels cut away at the bottom"},
            Field{"backgroundColor", &S::backgroundColor, "colour of the bars; a translucent one gives alpha"},
            Field{"resizeMethod", &S::resizeMethod,
                  "linear draws directly; lanczos filters when shrinking, which keeps fine detail from "
                  "flickering"}};
    }
};

/// An application-level effect that resizes frames.
class IResize : public IOneInputEffectVideo {
public:
    virtual void SetResizeSettings(const SettingsResizer& settings) = 0;
    virtual const SettingsResizer& GetResizeSettings() const = 0;

    static Core::Property Settings2Property(const SettingsResizer& settings) { return settings.Serialize(); }
    static SettingsResizer Property2Settings(const Core::Property& property, const SettingsResizer& base) {
        SettingsResizer settings = base;
        settings.Deserialize(WithoutImplementationKey(property));
        return settings;
    }
    static std::string ResizeMethods2String(SettingsResizer::ResizeMethods method) {
        return method == SettingsResizer::ResizeMethods::Linear ? "Linear" : "Lanczos";
    }
};

}  // namespace Kelpin::Proc
