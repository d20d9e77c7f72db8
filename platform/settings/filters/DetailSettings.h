#pragma once
// Settings of the detail filters: erosion and dilation, sharpen, edge finding, censoring, diffuse,
// added noise, oil paint and denoise.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>

#include "proc/Settings.h"

namespace Kelpin::Proc {

enum class ErosionOperation : int32_t { Erosion = 0, Dilation = 1 };
constexpr std::array kErosionOperationNames{EnumName{ErosionOperation::Erosion, "erosion"},
                                            EnumName{ErosionOperation::Dilation, "dilation"}};
constexpr auto EnumNames(ErosionOperation /*unused*/) {
    return std::span(kErosionOperationNames);
}

/// The darkest (erosion) or brightest (dilation) value of each channel over a square around
/// every pixel; alpha is kept.
struct SettingsEffectErosion : SettingsOf<SettingsEffectErosion> {
    static inline const std::string CLASS_ID = "EffectErosion";

    double extent = 0.5;
    ErosionOperation operation = ErosionOperation::Erosion;

    bool IsEmpty() const override { return !(extent > 0); }
    static auto Fields() {
        using S = SettingsEffectErosion;
        return std::tuple{
            Field{"extent", &S::extent, {0, 5}, "half the side of the square, in percent of the frame's longer side"},
            Field{"operation", &S::operation, "erosion spreads dark parts, dilation spreads light parts"}};
    }
};

/// Stronger local contrast; the overall brightness and alpha are kept.
struct SettingsEffectSharpen : SettingsOf<SettingsEffectSharpen> {
    static inline const std::string CLASS_ID = "EffectSharpen";

    double amount = 0.5;

    bool IsEmpty() const override { return !(amount > 0); }
    static auto Fields() {
        return std::tuple{Field{"amount", &SettingsEffectSharpen::amount, {0, 1.5}, "strength of the sharpening"}};
    }
};

/// Edges of the picture by the gradient of its brightness.
struct SettingsEffectFindEdges : SettingsOf<SettingsEffectFindEdges> {
    static inline const std::string CLASS_ID = "EffectFindEdges";

    enum class Type : int32_t { Colors = 0, Lines = 1 };

    Type type = Type::Lines;
    double blend = 1;
    double sensibility = 1.5;

    void SetParams(Type edgeType, double edgeBlend, double edgeSensibility) {
        type = edgeType;
        blend = edgeBlend;
        sensibility = edgeSensibility;
    }

    bool IsEmpty() const override { return type == Type::Colors && blend == 0; }
    static auto Fields() {
        using S = SettingsEffectFindEdges;
        return std::tuple{
            Field{"type", &S::type,
                  "colors keeps the picture bright along its edges only; lines draws dark edges on white"},
            Field{"blend",
                  &S::blend,
                  {0, 1},
                  "how far the edge strength replaces full brightness: with colors 0 gives the picture and 1 keeps it "
                  "bright "
                  "only along edges; with lines 0 gives black and 1 dark edges on white"},
            Field{"sensibility", &S::sensibility, {0, 10}, "gain on the gradient: higher finds fainter edges"}};
    }
};

constexpr std::array kFindEdgesTypeNames{EnumName{SettingsEffectFindEdges::Type::Colors, "colors"},
                                         EnumName{SettingsEffectFindEdges::Type::Lines, "lines"}};
constexpr auto EnumNames(SettingsEffectFindEdges::Type /*unused*/) {
    return std::span(kFindEdgesTypeNames);
}

/// Pixelates the picture into square blocks of one colour each.
struct SettingsEffectCensored : SettingsOf<SettingsEffectCensored> {
    static inline const std::string CLASS_ID = "EffectCensored";

    /// Blocks narrower than this share of the frame height leave the picture as it is.
    static constexpr float kSmallestCell = 0.001F;
    static constexpr double kCellPerPixelSize = 0.26;

    SettingsEffectCensored() = default;
    explicit SettingsEffectCensored(const double& size) : pixelSize(size) {}

    double pixelSize = 0.12;

    float GetCell() const { return static_cast<float>(pixelSize * kCellPerPixelSize); }

    bool IsEmpty() const override { return !(GetCell() >= kSmallestCell); }
    static auto Fields() {
        return std::tuple{Field{"pixelSize",
                                &SettingsEffectCensored::pixelSize,
                                {0, 1},
                                "block size: 1 gives blocks of about a quarter of the frame height"}};
    }
};

/// Frosted glass: every pixel taken from a random place nearby, anew on every frame.
struct SettingsEffectDiffuse : SettingsOf<SettingsEffectDiffuse> {
    static inline const std::string CLASS_ID = "EffectDiffuse";

    double spread = 0.004;
    double stayProbability = 0.1;
    float intensity = 1;

    bool IsEmpty() const override { return !(intensity * spread != 0) || stayProbability >= 1; }
    static auto Fields() {
        using S = SettingsEffectDiffuse;
        return std::tuple{
            Field{"spread", &S::spread, {0, 0.1}, "farthest move of a pixel, as a share of the frame width"},
            Field{"stayProbability", &S::stayProbability, {0, 1}, "share of the pixels that stay where they are"},
            Field{"intensity", &S::intensity, {0, 1}, "factor of the spread"}};
    }
};

/// Random grey or coloured grain over the picture, anew on every frame; alpha is kept.
struct SettingsEffectAddNoize : SettingsOf<SettingsEffectAddNoize> {
    static inline const std::string CLASS_ID = "EffectAddNoize";

    double noiseLevel = 0.15;
    bool colourNoise = false;

    bool IsEmpty() const override { return !(noiseLevel > 0); }
    static auto Fields() {
        using S = SettingsEffectAddNoize;
        return std::tuple{
            Field{"noiseLevel", &S::noiseLevel, {0, 1}, "share of noise in the colour: 1 shows the noise alone"},
            Field{"colourNoise", &S::colourNoise, "coloured noise; otherwise grey"}};
    }
};

/// Paints the picture in flat strokes that keep its edges.
struct SettingsEffectOilPaint : SettingsOf<SettingsEffectOilPaint> {
    static inline const std::string CLASS_ID = "EffectOilPaint";

    int32_t brushSize = 5;
    float brushScale = 1;

    /// The stroke size in thousandths of the frame's longer side; never negative.
    int32_t GetBrush() const {
        const float product = static_cast<float>(brushSize) * brushScale;
        if (!(product >= 1)) {
            return 0;
        }
        return product < kLargestBrush ? static_cast<int32_t>(product) : kLargestBrush;
    }

    bool IsEmpty() const override { return GetBrush() == 0; }
    static auto Fields() {
        using S = SettingsEffectOilPaint;
        return std::tuple{
            Field{"brushSize", &S::brushSize, {0, 20}, "stroke size, in thousandths of the frame's longer side"},
            Field{"brushScale", &S::brushScale, {0, 2}, "factor of the stroke size"}};
    }

private:
    static constexpr int32_t kLargestBrush = 1000;
};

/// Smooths noise away by averaging each pixel with the nearby pixels whose surroundings look alike.
struct SettingsEffectDenoiseNLM : SettingsOf<SettingsEffectDenoiseNLM> {
    static inline const std::string CLASS_ID = "EffectDenoiseNLM";

    float filteringParameter = 0.25F;
    int32_t patchSize = 3;
    int32_t searchSize = 7;

    float GetFilteringParameter() const { return filteringParameter; }

    bool IsEmpty() const override { return !(filteringParameter > 0) || searchSize < 2; }
    static auto Fields() {
        using S = SettingsEffectDenoiseNLM;
        return std::tuple{
            Field{"filteringParameter",
                  &S::filteringParameter,
                  {0, 2},
                  "strength: higher averages pixels whose surroundings differ more"},
            Field{"patchSize",
                  &S::patchSize,
                  {0, 9},
                  "side in pixels of the surroundings compared; even sizes act as the next odd one"},
            Field{"searchSize",
                  &S::searchSize,
                  {0, 21},
                  "side in pixels of the square searched for alike pixels; even sizes act as the next odd one"}};
    }
};

}  // namespace Kelpin::Proc
