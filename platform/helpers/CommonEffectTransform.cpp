/*
 * Turns transform settings into a 4x4 matrix and an opacity for drawing a picture as a quad.
 * PlacementOf interpolates the settings at a given progress and folds flip, transpose and display
 * matrix into one 2x2 orientation; PlacementMatrix combines that with scale, rotation, position
 * and the two frame shapes. SwapsSides decides both the output frame's size and the matrix's
 * scaling, so the two have to agree on it. The class holds a copy of the settings and works out
 * the placement afresh for each call.
 */
#include "helpers/CommonEffectTransform.h"

#include <cmath>
#include <numbers>
#include <typeinfo>

#include "settings/geometry/TransformSettings.h"

namespace Kelpin::Proc {
namespace {

using Orientation = std::array<double, 4>;

// Each result uses the layout explained at Then. Clockwise sends (1, 0) to (0, 1) and (0, 1) to
// (-1, 0), which is clockwise where y points down.
Orientation OrientationOf(TransposeType type) {
    switch (type) {
        case TransposeType::Clockwise:
            return {0, 1, -1, 0};
        case TransposeType::CounterClockwise:
            return {0, -1, 1, 0};
        case TransposeType::HalfTurn:
            return {-1, 0, 0, -1};
        case TransposeType::MainDiagonal:
            return {0, 1, 1, 0};
        case TransposeType::AntiDiagonal:
            return {0, -1, -1, 0};
        default:
            return {1, 0, 0, 1};
    }
}

/// first, then second: (a, b, c, d) maps (x, y) to (a x + c y, b x + d y).
Orientation Then(const Orientation& first, const Orientation& second) {
    const auto& [a1, b1, c1, d1] = first;
    const auto& [a2, b2, c2, d2] = second;
    return {a2 * a1 + c2 * b1, b2 * a1 + d2 * b1, a2 * c1 + c2 * d1, b2 * c1 + d2 * d1};
}

// Does not clamp: a progress outside 0 to 1 runs past the end values.
double Lerp(double start, double end, double progress) {
    return start + (end - start) * progress;
}

}  // namespace

TransformPlacement PlacementOf(const Settings& settings, double progress) {
    const auto& transform = dynamic_cast<const SettingsEffectTransform&>(settings);
    TransformPlacement placement;
    // Without animation the progress is held at 0, so the start values apply and the end values
    // are ignored.
    const double p = transform.animated ? progress : 0;
    placement.positionX = Lerp(transform.positionX, transform.endPositionX, p);
    placement.positionY = Lerp(transform.positionY, transform.endPositionY, p);
    placement.scaleX = Lerp(transform.scaleX, transform.endScaleX, p);
    placement.scaleY = Lerp(transform.scaleY, transform.endScaleY, p);
    placement.rotation = Lerp(transform.rotation, transform.endRotation, p);
    placement.opacity = Lerp(transform.opacity, transform.endOpacity, p);
    const Orientation flip{transform.horizontal ? -1.0 : 1.0, 0, 0, transform.vertical ? -1.0 : 1.0};
    // The order matters: flip, then transpose, then matrix. A horizontal flip followed by
    // Clockwise gives {0, -1, -1, 0}, the AntiDiagonal case; the other way round it would give {0,
    // 1, 1, 0}, the MainDiagonal one. None of this depends on the progress.
    placement.orientation = Then(Then(flip, OrientationOf(transform.type)), transform.matrix);
    return placement;
}

// Compares sums instead of testing for zeros, because the settings' matrix may hold more than
// quarter turns. A quarter turn gives 2 > 0, a half turn 0 > 2; a tie counts as not swapped.
bool SwapsSides(const TransformPlacement& placement) {
    const auto& [a, b, c, d] = placement.orientation;
    return std::abs(b) + std::abs(c) > std::abs(a) + std::abs(d);
}

std::array<double, 16> PlacementMatrix(const TransformPlacement& placement, const Conf::FrameInfo& source,
                                       const Conf::FrameInfo& target) {
    // Display units: a source pixel is (pixel aspect) wide and 1 high.
    const double sourceHalfWidth = source.DisplayAspect() * source.height / 2;
    const double sourceHalfHeight = source.height / 2.0;
    // The target is as high as the oriented picture, at its own display aspect.
    const double targetHalfHeight = SwapsSides(placement) ? sourceHalfWidth : sourceHalfHeight;
    const double targetHalfWidth = targetHalfHeight * target.DisplayAspect();

    const auto& [a, b, c, d] = placement.orientation;
    const double angle = placement.rotation * std::numbers::pi / 180;
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    // Quad corner q goes to R S O (q * source half size) + position, then to clip units.
    const double o00 = a * sourceHalfWidth;
    const double o01 = c * sourceHalfHeight;
    const double o10 = b * sourceHalfWidth;
    const double o11 = d * sourceHalfHeight;
    // Scaling follows the orientation, so scaleX stretches along the output's horizontal even
    // after a quarter turn. Rotation comes next, still in display units; after the division by the
    // target's half sizes it would skew the picture.
    const double s00 = placement.scaleX * o00;
    const double s01 = placement.scaleX * o01;
    const double s10 = placement.scaleY * o10;
    const double s11 = placement.scaleY * o11;
    const double m00 = (cosine * s00 - sine * s10) / targetHalfWidth;
    const double m01 = (cosine * s01 - sine * s11) / targetHalfWidth;
    const double m10 = (sine * s00 + cosine * s10) / targetHalfHeight;
    const double m11 = (sine * s01 + cosine * s11) / targetHalfHeight;
    // Clip space is 2 units across, so a position is a fraction of the target's size: 0.5 moves
    // the picture by half the frame.
    const double tx = 2 * placement.positionX;
    const double ty = 2 * placement.positionY;
    // Stored column by column, with the translation in elements 12 and 13. IsAxisAligned relies on
    // this order.
    return {m00, m10, 0, 0, m01, m11, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1};
}

// True for turns by multiples of 90 degrees, mirrored or not. The tolerance is needed because the
// cosine of 90 degrees comes out near 6e-17, not 0, and it is scaled by the matrix's own size so
// that small pictures are judged like large ones.
bool IsAxisAligned(const std::array<double, 16>& matrix) {
    constexpr double kTolerance = 1e-9;
    const double m00 = std::abs(matrix[0]);
    const double m10 = std::abs(matrix[1]);
    const double m01 = std::abs(matrix[4]);
    const double m11 = std::abs(matrix[5]);
    const double size = m00 + m10 + m01 + m11;
    return (m10 <= kTolerance * size && m01 <= kTolerance * size) ||
           (m00 <= kTolerance * size && m11 <= kTolerance * size);
}

// Starts with default settings, so PlacementOf has something to read before SetSettings is called.
CommonEffectTransform::CommonEffectTransform() : settings_(std::make_unique<SettingsEffectTransform>()) {}

CommonEffectTransform::~CommonEffectTransform() = default;

void CommonEffectTransform::SetSettings(const Settings& settings) {
    // The flip, transpose and display-matrix settings are transforms with fewer keys.
    if (dynamic_cast<const SettingsEffectTransform*>(&settings) == nullptr) {
        // Thrown before settings_ is touched, so the earlier settings stay in force.
        throw std::bad_cast();
    }
    settings_ = settings.Clone();
}

Conf::FrameInfo CommonEffectTransform::GetDstFrameInfo(const Conf::FrameInfo& input, double progress) const {
    if (!SwapsSides(PlacementOf(*settings_, progress))) {
        return input;
    }
    // The pixel aspect is inverted along with the sides: 720x576 at 16:15 becomes 576x720 at
    // 15:16. The rotation setting has no part in this; it turns the picture inside an unchanged
    // frame.
    return {input.height, input.width, input.aspectDenominator, input.aspectNumerator};
}

void CommonEffectTransform::UpdateFormatCodecVideo(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) const {
    // Progress 0 stands for the whole effect, since the orientation, and with it the frame size,
    // is the same at every progress.
    format->SetFrameInfo(GetDstFrameInfo(format->GetFrameInfo(), 0));
    format->SetPixelFormat(PixFmt::RGBA);
}

void CommonEffectTransform::UpdateGPUTransform(const Conf::FrameInfo& source, const Conf::FrameInfo& target,
                                               double progress) {
    // One placement feeds both the opacity and the matrix, so they belong to the same moment.
    const TransformPlacement placement = PlacementOf(*settings_, progress);
    opacity_ = placement.opacity;
    SetTransformMatrix(PlacementMatrix(placement, source, target));
}

}  // namespace Kelpin::Proc
