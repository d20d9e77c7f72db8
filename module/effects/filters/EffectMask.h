#pragma once
// The shape masks: rectangles and ellipses filled with a colour, a blur or pixels, inside the
// shapes or outside all of them. Settings arrive on the application's threads; Processing runs on
// the OpenGL thread.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "effects/filters/EffectGaussianBlur.h"
#include "effects/filters/FilterEffects.h"
#include "framework/EffectAlgorithm.h"
#include "settings/filters/MaskSettings.h"

namespace Kelpin::Ogl {

class EffectMask final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectMask> {
public:
    KELPIN_ALGORITHM_NAME("EffectMask")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;

private:
    EffectGaussianBlur blur_;
    EffectCensored censored_;
};

/// The program name and fragment text for a mask type and the shapes of the masks in order.
struct MaskProgram {
    std::string name;
    std::string fragment;
};
MaskProgram GenerateMaskProgram(Proc::MaskType type, const std::vector<Proc::MaskShape>& shapes);

/// The shader's coefficients of a mask on a frame of display aspect `aspect`: a rectangle's
/// corners (x0, y0, x1, y1) or an ellipse's centre and semi-axes, in texture units.
glm::vec4 MaskCoefficients(const Proc::SettingsEffectMask::FrameMask& mask, float aspect);

}  // namespace Kelpin::Ogl
