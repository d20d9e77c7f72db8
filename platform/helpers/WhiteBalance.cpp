#include "helpers/WhiteBalance.h"

#include <algorithm>

#include <glm/glm.hpp>

namespace Kelpin::Proc {
namespace {

// GLM matrices are built column by column; these are written row by row and transposed.
const glm::dmat3 kRgbToXyz = glm::transpose(
    glm::dmat3(0.4124564, 0.3575761, 0.1804375, 0.2126729, 0.7151522, 0.0721750, 0.0193339, 0.1191920, 0.9503041));
const glm::dmat3 kBradford =
    glm::transpose(glm::dmat3(0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296));
const glm::dmat3 kVonKries =
    glm::transpose(glm::dmat3(0.40024, 0.70760, -0.08081, -0.22630, 1.16532, 0.04570, 0.0, 0.0, 0.91822));

constexpr double kLargestGain = 8.0;
/// Below this brightness the reference has no colour to speak of.
constexpr double kDarkest = 0.5 / 255.0;

glm::dmat3 Responses(ScalingMethod method) {
    switch (method) {
        case ScalingMethod::VonKries:
            return kVonKries;
        case ScalingMethod::XYZScaling:
            return glm::dmat3(1.0);
        case ScalingMethod::Bradford:
        default:
            return kBradford;
    }
}

}  // namespace

std::vector<std::vector<double>> GetChromaticAdaptationTransformation(const Color& reference, ScalingMethod method) {
    const ColorF color = reference.ToColorF();
    const glm::dvec3 rgb(color.r, color.g, color.b);
    glm::dmat3 adaptation(1.0);
    const double luminance = (kRgbToXyz * rgb).y;
    if (luminance > kDarkest) {
        const glm::dmat3 toResponses = Responses(method) * kRgbToXyz;
        const glm::dvec3 source = toResponses * rgb;
        const glm::dvec3 target = toResponses * glm::dvec3(luminance);
        glm::dmat3 gains(1.0);
        for (int i = 0; i < 3; ++i) {
            // A response at or below zero belongs to no plausible grey: it gets the largest gain.
            const double gain = target[i] / std::max(source[i], target[i] / kLargestGain);
            gains[i][i] = std::max(gain, 1.0 / kLargestGain);
        }
        adaptation = glm::inverse(toResponses) * gains * toResponses;
    }
    std::vector<std::vector<double>> rows(3, std::vector<double>(3));
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            rows[row][column] = adaptation[column][row];
        }
    }
    return rows;
}

}  // namespace Kelpin::Proc
