/*
 * Holds two settings blocks as plain values, and lists them through Fields(), which pairs names
 * with member pointers, limits and help texts. The converter's target can be set field by field or
 * taken at once from a Conf::ColorSpace, and GetDestinationColorSpace() puts the same three
 * numbers together again. EnumNames() supplies the written names of the two enum fields. The
 * uploader has nothing to set and consists of its class id and an empty field list.
 */
#pragma once
// Settings of the application's own effects that the module uses: the colour-space converter and
// the frame uploader.

#include <string>
#include <tuple>

#include "conf/ColorSpace.h"
#include "proc/ColorConversionInfo.h"
#include "proc/Settings.h"

namespace Kelpin::Proc {

constexpr std::array kLinearModeNames{EnumName{ColorConversionInfo::LinearMode::SceneReferred, "sceneReferred"}};
// The argument's value is ignored; its type alone picks the overload. The returned span stays
// valid because the table has static storage.
constexpr auto EnumNames(ColorConversionInfo::LinearMode /*unused*/) {
    return std::span(kLinearModeNames);
}
constexpr std::array kToneMappingNames{EnumName{ColorConversionInfo::ToneMapping::Clip, "clip"}};
constexpr auto EnumNames(ColorConversionInfo::ToneMapping /*unused*/) {
    return std::span(kToneMappingNames);
}

/// Brings frames into another colour space.
struct SettingsColorSpaceConverter : SettingsOf<SettingsColorSpaceConverter> {
    static inline const std::string CLASS_ID = "ColorSpaceConverter";

    SettingsColorSpaceConverter() = default;
    // Takes over the three codes and leaves both modes at their defaults. Being explicit, it keeps
    // a colour space from turning into settings unnoticed.
    explicit SettingsColorSpaceConverter(const Conf::ColorSpace& destination)
        : primaries(destination.primaries), transfer(destination.transfer), matrix(destination.matrix) {}

    uint32_t primaries = 1;
    uint32_t transfer = 1;
    uint32_t matrix = 1;
    ColorConversionInfo::LinearMode linearMode = ColorConversionInfo::LinearMode::SceneReferred;
    ColorConversionInfo::ToneMapping toneMapping = ColorConversionInfo::ToneMapping::Clip;

    // The order must match the members of Conf::ColorSpace: the three codes are plain numbers, so
    // a swapped pair would still compile.
    Conf::ColorSpace GetDestinationColorSpace() const { return {primaries, transfer, matrix}; }
    ColorConversionInfo::LinearMode GetLinearMode() const { return linearMode; }
    ColorConversionInfo::ToneMapping GetToneMapping() const { return toneMapping; }

    static auto Fields() {
        using S = SettingsColorSpaceConverter;
        // A tuple rather than an array, since the member pointers differ in type.
        return std::tuple{
            Field{"primaries", &S::primaries, {1, 12}, "H.273 colour primaries of the output: 1, 5, 6, 9 or 12"},
            Field{"transfer",
                  &S::transfer,
                  {1, 18},
                  "H.273 transfer characteristics of the output: 1, 6, 8, 13 to 16 or 18"},
            Field{"matrix", &S::matrix, {0, 14}, "H.273 matrix coefficients of the output"},
            Field{"linearMode", &S::linearMode, "how linear light passes between the transfers"},
            Field{"toneMapping", &S::toneMapping, "what happens to light beyond the output's range"}};
    }
};

/// Brings frames to the GPU; frames already there pass unchanged.
struct SettingsFrameUploader : SettingsOf<SettingsFrameUploader> {
    static inline const std::string CLASS_ID = "FrameUploader";
    static auto Fields() { return std::tuple{}; }
};

}  // namespace Kelpin::Proc
