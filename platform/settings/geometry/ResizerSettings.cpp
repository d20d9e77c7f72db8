/*
 * Works out how a source picture is placed in an output frame of another size or shape.
 * GetOutputFrameSize() settles the frame, GetROI() turns the user's crops and the resize mode into
 * pixels cut from the source and pixels left free in the output, and CalculateCoordBuffer()
 * converts both into the corners of a textured rectangle. Stretch uses the user's crops alone, Fit
 * adds bars to the output, and Fill cuts more from the source.
 */
#include "settings/geometry/ResizerSettings.h"

#include <algorithm>
#include <cmath>

namespace Kelpin::Proc {
namespace {

/// Splits `total` pixels between two sides, the odd one to the second.
std::pair<uint32_t, uint32_t> Split(int64_t total) {
    // A negative total, which rounding in the callers can produce, counts as 0 instead of wrapping
    // to a huge unsigned number. A total of 501 gives 250 and 251.
    const auto first = static_cast<uint32_t>(std::max<int64_t>(total, 0) / 2);
    return {first, static_cast<uint32_t>(std::max<int64_t>(total, 0) - first)};
}

}  // namespace

Conf::FrameInfo SettingsResizer::GetOutputFrameSize(const Conf::FrameInfo& source) const {
    Conf::FrameInfo output = source;
    // A side of 0 keeps the source's side and is not scaled with the other: width 1280 and height
    // 0 on a 1920x1080 source give 1280x1080.
    if (width != 0) {
        output.width = static_cast<int>(width);
    }
    if (height != 0) {
        output.height = static_cast<int>(height);
    }
    // Both terms or neither: taking just one would mix it with the source's other term.
    if (aspectNumerator != 0 && aspectDenominator != 0) {
        output.aspectNumerator = static_cast<int>(aspectNumerator);
        output.aspectDenominator = static_cast<int>(aspectDenominator);
    }
    return output;
}

Conf::FrameInfo SettingsResizer::GetROI(const Conf::FrameInfo& source, CropInfo& sourceCrop,
                                        CropInfo& outputCrop) const {
    const Conf::FrameInfo output = GetOutputFrameSize(source);
    // Crops that leave nothing keep the last column and row, so that no size becomes 0.
    const auto clampCrop = [](uint32_t first, uint32_t second, int side) {
        // The first crop has precedence and the second gets what is left. On a side of 100, crops
        // of 80 and 50 become 80 and 19, which keeps one pixel.
        const int64_t most = std::max(side - 1, 0);
        const int64_t a = std::min<int64_t>(first, most);
        const int64_t b = std::min<int64_t>(second, most - a);
        return std::pair{static_cast<uint32_t>(a), static_cast<uint32_t>(b)};
    };
    std::tie(sourceCrop.left, sourceCrop.right) = clampCrop(cropLeft, cropRight, source.width);
    std::tie(sourceCrop.top, sourceCrop.bottom) = clampCrop(cropTop, cropBottom, source.height);
    outputCrop = {};
    if (mode == ResizeMode::Stretch) {
        return output;
    }

    // Subtracts in signed 64-bit numbers, since the crops are unsigned.
    const auto keptWidth = static_cast<double>(source.width - static_cast<int64_t>(sourceCrop.Horizontal()));
    const auto keptHeight = static_cast<double>(source.height - static_cast<int64_t>(sourceCrop.Vertical()));
    // Display aspects: what the viewer sees, after the pixel aspects.
    const double sourcePixel = static_cast<double>(source.aspectNumerator) / source.aspectDenominator;
    const double outputPixel = static_cast<double>(output.aspectNumerator) / output.aspectDenominator;
    const double keptAspect = keptWidth * sourcePixel / keptHeight;
    const double outputAspect = output.DisplayAspect();
    const bool widerThanFrame = keptAspect > outputAspect;

    if (mode == ResizeMode::Fit) {
        if (widerThanFrame) {
            // The full width is used and the height follows from the picture's aspect. With square
            // pixels, a 1600x800 picture in a 1000x1000 frame is placed 500 high, leaving bars of
            // 250 above and below. At least one row stays for very flat pictures.
            const auto placed = static_cast<int64_t>(std::llround(output.width * outputPixel / keptAspect));
            std::tie(outputCrop.top, outputCrop.bottom) = Split(output.height - std::max<int64_t>(placed, 1));
        } else {
            const auto placed = static_cast<int64_t>(std::llround(output.height * keptAspect / outputPixel));
            std::tie(outputCrop.left, outputCrop.right) = Split(output.width - std::max<int64_t>(placed, 1));
        }
        return output;
    }

    // Fill: cut the kept part further to the frame's aspect, evenly on both sides.
    if (widerThanFrame) {
        // The same 1600x800 picture filling a 1000x1000 frame shows 800 of its columns, so 400
        // more go on each side. They are added to the user's crops, not put in their place.
        const auto shown = std::max<int64_t>(std::llround(keptHeight * outputAspect / sourcePixel), 1);
        const auto [left, right] = Split(static_cast<int64_t>(keptWidth) - shown);
        sourceCrop.left += left;
        sourceCrop.right += right;
    } else {
        const auto shown = std::max<int64_t>(std::llround(keptWidth * sourcePixel / outputAspect), 1);
        const auto [top, bottom] = Split(static_cast<int64_t>(keptHeight) - shown);
        sourceCrop.top += top;
        sourceCrop.bottom += bottom;
    }
    return output;
}

std::array<float, 16> SettingsResizer::CalculateCoordBuffer(const Conf::FrameInfo& source) const {
    CropInfo sourceCrop;
    CropInfo outputCrop;
    const Conf::FrameInfo output = GetROI(source, sourceCrop, outputCrop);
    const auto w = static_cast<double>(source.width);
    const auto h = static_cast<double>(source.height);
    const auto ow = static_cast<double>(output.width);
    const auto oh = static_cast<double>(output.height);
    // Texture coordinates run from 0 to 1 over the whole source, so a crop moves them inward.
    const auto u0 = static_cast<float>(sourceCrop.left / w);
    const auto u1 = static_cast<float>((w - sourceCrop.right) / w);
    const auto v0 = static_cast<float>(sourceCrop.top / h);
    const auto v1 = static_cast<float>((h - sourceCrop.bottom) / h);
    // Row 0 of the output, its top, lies at clip y -1.
    const auto x0 = static_cast<float>(-1 + 2 * outputCrop.left / ow);
    const auto x1 = static_cast<float>(1 - 2 * outputCrop.right / ow);
    // Clip space is 2 wide, hence the factor: a bar of 250 in 1000 rows moves the edge by 0.5,
    // from -1 to -0.5.
    const auto y0 = static_cast<float>(-1 + 2 * outputCrop.top / oh);
    const auto y1 = static_cast<float>(1 - 2 * outputCrop.bottom / oh);
    // Four corners of u, v, x, y, going round the rectangle: top left, top right, bottom right,
    // bottom left. Whoever draws them must expect this order.
    return {u0, v0, x0, y0, u1, v0, x1, y0, u1, v1, x1, y1, u0, v1, x0, y1};
}

}  // namespace Kelpin::Proc
