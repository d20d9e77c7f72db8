#pragma once
// The brush family: the waterbrush transition, which paints the incoming picture over the outgoing
// one in parallel strokes, and the colour brush, which drives it to paint a picture in colour onto
// a sketch of itself. Settings arrive on the application's threads; Processing runs on the OpenGL
// thread.

#include "effects/filters/FilterEffects.h"
#include "framework/EffectAlgorithm.h"
#include "settings/transitions/BrushSettings.h"

namespace Kelpin::Ogl {

/// Keeps the stroke layout for the frame size and settings it was built for in its cache, and
/// builds it anew when either changes. Held by value inside the colour brush.
class TransitionWaterbrush final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionWaterbrush> {
public:
    class CacheImpl;

    KELPIN_ALGORITHM_NAME("TransitionWaterbrush")
    OglCache* CreateCache() override;
    KELPIN_TWO_INPUT_PROCESSING;
};

/// Its cache is its waterbrush's.
class EffectColorBrush final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectColorBrush> {
public:
    KELPIN_ALGORITHM_NAME("EffectColorBrush")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;

private:
    TransitionWaterbrush waterbrush_;
    EffectFindEdges edges_;
};

}  // namespace Kelpin::Ogl
