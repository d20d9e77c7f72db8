// The module's only export, and the table of what it registers, in the application's order.
#include <memory>
#include <span>
#include <variant>

#include "ISF/ISFEffects.h"
#include "effects/color/AutoEffects.h"
#include "effects/color/CorrectionEffects.h"
#include "effects/color/FilterEffects.h"
#include "effects/color/GimpEffects.h"
#include "effects/color/KeyEffects.h"
#include "effects/color/SimpleColorEffects.h"
#include "effects/color/TableEffects.h"
#include "effects/compositing/AlphaEffects.h"
#include "effects/compositing/EffectColorBlender.h"
#include "effects/filters/EffectBokehBlur.h"
#include "effects/filters/EffectGaussianBlur.h"
#include "effects/filters/EffectMask.h"
#include "effects/filters/FilterEffects.h"
#include "effects/geometry/BackgroundEffects.h"
#include "effects/geometry/EffectImageResizer.h"
#include "effects/geometry/GeometryEffects.h"
#include "effects/looks/LookEffects.h"
#include "effects/looks/OverlayEffects.h"
#include "framework/ColorSpaceConverter.h"
#include "framework/EffectWrapper.h"
#include "settings/framework/FrameworkSettings.h"
#include "transitions/brush/BrushEffects.h"
#include "transitions/chain/TransitionWithEffects.h"
#include "transitions/composite/CompositeTransitions.h"
#include "transitions/distortion/DistortionTransitions.h"
#include "transitions/mesh3d/MeshTransitions.h"
#include "transitions/mixing/MixingTransitions.h"
#include "transitions/motion/MotionTransitions.h"
#include "transitions/pieces/PieceTransitions.h"
#include "transitions/procedural/ProceduralTransitions.h"
#include "transitions/quads/MovingQuads.h"
#include "transitions/roll/TransitionRoll.h"
#include "transitions/smear/SmearTransitions.h"
#include "transitions/sweep/SweepTransitions.h"
#include "transitions/wipes/ShapeWipes.h"

namespace Kelpin::Ogl {
namespace {

using Proc::IEffectFactory;

/// Builds algorithm A with default settings and wraps it for the application.
template <class A>
boost::intrusive_ptr<Proc::IOneInputEffectVideo> MakeOneInput(const boost::intrusive_ptr<IEffectFactory>& factory) {
    // make_shared<A>() needs a default constructor of A and runs on every call, so two effects
    // made by this function do not share an algorithm object. The factory argument is only handed
    // on to the wrapper.
    return Proc::MakeOneInputWrapper(factory, std::make_shared<A>());
}

// Makes a new A per call, as MakeOneInput does. The second argument takes no part in the result;
// it stands in the signature so that the function's address fits TwoInputEffectFactory, and
// MakeBlender has it for the same reason.
template <class A>
boost::intrusive_ptr<Proc::ITwoInputEffectVideo> MakeTwoInput(
    const boost::intrusive_ptr<IEffectFactory>& factory,
    const boost::intrusive_ptr<Kelpin::IRefCountable>& /*unused*/) {
    return Proc::MakeTwoInputWrapper(factory, std::make_shared<A>());
}

// Takes the factory alone, like MakeOneInput; what differs is the wrapper, and with it the
// returned interface. Whether A suits this wrapper is checked by the compiler when a table row
// names it, not when the effect is made.
template <class A>
boost::intrusive_ptr<Proc::IVarInputEffectVideo> MakeVarInput(const boost::intrusive_ptr<IEffectFactory>& factory) {
    return Proc::MakeVarInputWrapper(factory, std::make_shared<A>());
}

// A plain function and not a template, because MakeImageResizer returns the finished effect: no
// algorithm class is named and none is wrapped here. Its signature equals that of MakeOneInput<A>,
// so the table can take its address in the same way.
boost::intrusive_ptr<Proc::IOneInputEffectVideo> MakeResizer(const boost::intrusive_ptr<IEffectFactory>& factory) {
    return Proc::MakeImageResizer(factory);
}

/// The compositor, given a default settings object of class S.
template <class S>
boost::intrusive_ptr<Proc::ITwoInputEffectVideo> MakeBlender(
    const boost::intrusive_ptr<IEffectFactory>& factory,
    const boost::intrusive_ptr<Kelpin::IRefCountable>& /*unused*/) {
    // A const object without an initializer compiles only if its class gives the members their
    // starting values itself, so S has to do that. The object is destroyed when this function
    // returns.
    const S settings;
    // Two rows use this, SettingsEffectImageBlender and SettingsEffectColorBlender. Here the class
    // of the settings object is all that tells them apart.
    return MakeColorBlender(factory, settings);
}

// One row of the table: the id of a settings class and the way to make its effect. Rows can be
// copied into the vector, but the reference member rules out assignment, so sorting or erasing
// rows would not compile.
struct Registration {
    // Refers to the static CLASS_ID of a settings class and does not copy it. CLASS_ID has to be a
    // std::string: from a char array a temporary would be made, which dies when OneInput returns
    // and leaves the row with a dangling reference.
    const std::string& classId;
    // The alternative held decides which registry method Registrator calls. The three factory
    // types must differ, or a row could not pick one from the function it is given.
    std::variant<Proc::OneInputEffectFactory, Proc::TwoInputEffectFactory, Proc::VarInputEffectFactory> factory;
};

/// One input: the algorithm A registered for settings class S.
template <class S, class A>
Registration OneInput() {
    // Takes the address of MakeOneInput<A> without calling it, so filling the table builds no
    // effect. S and A are paired only here, and an algorithm may serve several settings classes:
    // EffectTransform has four rows, for Transform, Transpose, Flip and DisplayMatrix.
    return {S::CLASS_ID, &MakeOneInput<A>};
}
template <class S, class A>
Registration TwoInput() {
    // The type of the address selects the alternative of the variant, so the kind of a row follows
    // from the helper that makes it.
    return {S::CLASS_ID, &MakeTwoInput<A>};
}
// For effects that take a list of inputs; the table has two such rows, at its end.
template <class S, class A>
Registration VarInput() {
    return {S::CLASS_ID, &MakeVarInput<A>};
}
// For two-input effects not made by MakeTwoInput<A>, which are the two blenders and the transition
// with effects. The row passes the function itself, and the parameter type makes the compiler
// reject one with an unsuitable signature.
template <class S>
Registration TwoInputMadeBy(Proc::TwoInputEffectFactory factory) {
    return {S::CLASS_ID, factory};
}
// The one-input form, used by the resizer and the colour space converter. S cannot be deduced from
// the argument, so the row has to name it, as in OneInputMadeBy<SettingsResizer>(&MakeResizer).
template <class S>
Registration OneInputMadeBy(Proc::OneInputEffectFactory factory) {
    return {S::CLASS_ID, factory};
}

using namespace Proc;  // NOLINT(google-build-using-namespace): the table names settings classes

/// The rows stand in the application's order of registration: one-input effects, then two-input
/// effects and transitions, then list-input effects, in the runs the application expects.
const std::vector<Registration>& Registrations() {
    // Built on the first call; a second thread that arrives meanwhile waits until it is complete.
    // The kinds are not strictly apart: seven one-input rows, from SettingsEffectSaturation to
    // SettingsEffectColorBalance, follow the first four two-input rows. A new row therefore
    // belongs in the run where the application expects it, not simply behind the last of its kind.
    static const std::vector<Registration> table{
        OneInput<SettingsEffectColorMixBurn, EffectColorMixBurn>(),
        OneInput<SettingsEffectColorSelect, EffectColorSelect>(),
        OneInput<SettingsEffectColorMixExchange, EffectColorMixExchange>(),
        OneInput<SettingsEffectColorMixField, EffectColorMixField>(),
        OneInput<SettingsEffectColorFilter, EffectColorFilter>(),
        OneInput<SettingsEffectColorBrush, EffectColorBrush>(),
        OneInput<SettingsEffectTiltShiftZep, EffectTiltShift>(),
        OneInput<SettingsEffectErosion, EffectErosion>(),
        OneInput<SettingsEffectHalfTone, EffectHalfTone>(),
        OneInput<SettingsEffectGlassMosaic, EffectGlassMosaic>(),
        OneInput<SettingsEffectTransform, EffectTransform>(),
        OneInput<SettingsEffectTranspose, EffectTransform>(),
        OneInput<SettingsEffectFlip, EffectTransform>(),
        OneInput<SettingsEffectDisplayMatrix, EffectTransform>(),
        OneInput<SettingsEffectOilPaint, EffectOilPaint>(),
        OneInput<SettingsEffectFindEdges, EffectFindEdges>(),
        OneInput<SettingsEffectPosterize, EffectPosterize>(),
        OneInput<SettingsEffectChromakey, EffectChromakey>(),
        OneInput<SettingsEffectVHS, EffectVHS>(),
        OneInput<SettingsEffectVertigo, EffectVertigo>(),
        OneInput<SettingsEffectTwirl, EffectTwirl>(),
        OneInput<SettingsEffectPopArt, EffectPopArt>(),
        OneInput<SettingsEffectStripes, EffectStripes>(),
        OneInput<SettingsEffectMosaic, EffectMosaic>(),
        OneInput<SettingsEffectDiffuse, EffectDiffuse>(),
        OneInput<SettingsEffectMask, EffectMask>(),
        OneInput<SettingsEffectPanAndZoom, EffectPanAndZoom>(),
        OneInput<SettingsEffectZoom, EffectZoom>(),
        OneInput<SettingsEffectInvert, EffectInvert>(),
        OneInput<SettingsEffectAddNoize, EffectAddNoize>(),
        OneInput<SettingsEffectCameraShake, EffectCameraShake>(),
        OneInput<SettingsEffectBlurGaussian, EffectGaussianBlur>(),
        OneInput<SettingsEffectMotionBlur, EffectMotionBlur>(),
        OneInput<SettingsEffectMirror, EffectMirror>(),
        OneInput<SettingsEffectRetroColors, EffectRetroColors>(),
        OneInput<SettingsEffectSharpen, EffectSharpen>(),
        OneInput<SettingsEffectSubFrame, EffectSubFrame>(),
        OneInput<SettingsEffectOpacity, EffectOpacity>(),
        OneInput<SettingsEffectFishEye, EffectFishEye>(),
        OneInput<SettingsEffectFilmStrip, EffectFilmStrip>(),
        OneInput<SettingsEffectVideoAlphaEnvelope, EffectAlphaEnvelope>(),
        OneInput<SettingsEffectLensFlare, EffectLensFlare>(),
        OneInput<SettingsEffectLensDistortion, EffectLensDistortion>(),
        OneInput<SettingsEffectLightLeaks, EffectLightLeaks>(),
        OneInput<SettingsEffectVignetteFilter, EffectVignetteFilter>(),
        OneInput<SettingsEffectFixVertVideo, EffectFixVertVideo>(),
        OneInput<SettingsEffectCensored, EffectCensored>(),
        OneInput<SettingsEffect360Cylindrical, Effect360Cylindrical>(),
        OneInput<SettingsEffectChromaticAberration, EffectChromaticAberration>(),
        OneInput<SettingsEffectGlitchSecurityCam, EffectGlitchSecurityCam>(),
        OneInput<SettingsEffectGlitchMpeg, EffectGlitchMpeg>(),
        OneInput<SettingsEffectTelevision70s, EffectTelevision70s>(),
        OneInput<SettingsEffectNeonLamp, EffectNeonLamp>(),
        OneInput<SettingsEffectTemplateQon, EffectTemplateQon>(),
        OneInput<SettingsEffectLUT, EffectLUT>(),
        OneInput<SettingsEffectAim, EffectAim>(),
        OneInput<SettingsEffectAlphaChannelModifier, EffectAlphaChannelModifier>(),
        OneInput<SettingsEffectColorCurves, EffectColorCurves>(),
        OneInput<SettingsEffectGIMPBalanceChroma, EffectGIMPBalanceChroma>(),
        OneInput<SettingsEffectColorCorrection, EffectColorCorrection>(),
        OneInput<SettingsEffectGIMPHueSaturation, EffectGIMPHueSaturation>(),
        OneInput<SettingsEffectGIMPShadowsHightlights, EffectGIMPShadowsHightlights>(),
        OneInput<SettingsEffectGIMPColorTemperature, EffectGIMPColorTemperature>(),
        OneInput<SettingsEffectGIMPColorize, EffectGIMPColorize>(),
        OneInput<SettingsEffectChannelMixer, EffectChannelMixer>(),
        OneInput<SettingsEffectFillBlurredBackground, EffectFillBlurredBackground>(),
        OneInput<SettingsEffectISF, EffectISF>(),
        OneInput<SettingsEffectCrop, EffectCrop>(),
        OneInput<SettingsEffectDenoiseNLM, EffectDenoiseNLM>(),
        OneInput<SettingsEffectBokehBlur, EffectBokehBlur>(),
        OneInput<SettingsEffectFlyingObjects, EffectFlyingObjects>(),
        OneInput<SettingsEffectRetroArtefacts, EffectRetroArtefacts>(),
        OneInputMadeBy<SettingsResizer>(&MakeResizer),
        OneInputMadeBy<SettingsColorSpaceConverter>(&MakeColorSpaceConverter),
        TwoInputMadeBy<SettingsEffectImageBlender>(&MakeBlender<SettingsEffectImageBlender>),
        TwoInputMadeBy<SettingsEffectColorBlender>(&MakeBlender<SettingsEffectColorBlender>),
        TwoInput<SettingsEffectAlphaInserter, EffectAlphaInserter>(),
        TwoInputMadeBy<SettingsTransitionWithEffects>(&MakeTransitionWithEffects),
        OneInput<SettingsEffectSaturation, EffectSaturation>(),
        OneInput<SettingsEffectAutoWhiteBalance, EffectAutoWhiteBalance>(),
        OneInput<SettingsEffectMagicEnhance2, EffectMagicEnhance>(),
        OneInput<SettingsEffectAutoContrast, EffectAutoContrast>(),
        OneInput<SettingsEffectShiftUV, EffectShiftUV>(),
        OneInput<SettingsEffectShiftLuma, EffectShiftLuma>(),
        OneInput<SettingsEffectColorBalance, EffectColorBalance>(),
        TwoInput<SettingsTransitionPageturn, TransitionPageturn>(),
        TwoInput<SettingsTransitionOrigamiValley, TransitionOrigamiValley>(),
        TwoInput<SettingsTransitionOrigamiFlips, TransitionOrigamiFlips>(),
        TwoInput<SettingsTransitionOrigamiPleats, TransitionOrigamiPleats>(),
        TwoInput<SettingsTransitionRipple, TransitionRipple>(),
        TwoInput<SettingsTransitionWaterbrush, TransitionWaterbrush>(),
        TwoInput<SettingsTransitionTwist, TransitionTwist>(),
        TwoInput<SettingsTransitionRoll, TransitionRoll>(),
        TwoInput<SettingsTransitionPinwheel, TransitionPinwheel>(),
        TwoInput<SettingsTransitionParallax, TransitionParallax>(),
        TwoInput<SettingsTransitionPixels, TransitionPixels>(),
        TwoInput<SettingsTransitionRippleSmooth, TransitionRippleSmooth>(),
        TwoInput<SettingsTransitionShatter, TransitionShatter>(),
        TwoInput<SettingsTransitionDisintegrate, TransitionDisintegrate>(),
        TwoInput<SettingsTransitionSpiral, TransitionSpiral>(),
        TwoInput<SettingsTransitionLens, TransitionLens>(),
        TwoInput<SettingsTransitionPush, TransitionPush>(),
        TwoInput<SettingsTransitionBlinds, TransitionBlinds>(),
        TwoInput<SettingsTransitionScale, TransitionScale>(),
        TwoInput<SettingsTransitionZoom, TransitionZoom>(),
        TwoInput<SettingsTransitionZoomBlur, TransitionZoomBlur>(),
        TwoInput<SettingsTransitionSmear, TransitionSmear>(),
        TwoInput<SettingsTransitionBlur, TransitionBlur>(),
        TwoInput<SettingsTransitionKenBurns, TransitionKenBurns>(),
        TwoInput<SettingsTransitionCrossfade, TransitionCrossfade>(),
        TwoInput<SettingsTransitionFadeInFadeOut, TransitionFadeInFadeOut>(),
        TwoInput<SettingsTransitionSnake, TransitionSnake>(),
        TwoInput<SettingsTransitionCircle, TransitionCircle>(),
        TwoInput<SettingsTransitionCube, TransitionCube>(),
        TwoInput<SettingsTransitionWipe, TransitionWipe>(),
        TwoInput<SettingsTransitionSlide, TransitionSlide>(),
        TwoInput<SettingsTransitionRadial, TransitionRadial>(),
        TwoInput<SettingsTransitionMatrix, TransitionMatrix>(),
        TwoInput<SettingsTransitionSlidingDoor, TransitionSlidingDoor>(),
        TwoInput<SettingsTransitionBarnDoor, TransitionBarnDoor>(),
        TwoInput<SettingsTransitionCross, TransitionCross>(),
        TwoInput<SettingsTransitionPieces, TransitionPieces>(),
        TwoInput<SettingsTransitionFlash, TransitionFlash>(),
        TwoInput<SettingsTransitionSpin, TransitionSpin>(),
        TwoInput<SettingsTransitionPuzzle, TransitionPuzzle>(),
        TwoInput<SettingsTransitionMosaic, TransitionMosaic>(),
        TwoInput<SettingsTransitionTemplateQon, TransitionTemplateQon>(),
        TwoInput<SettingsTransitionWhoosh, TransitionWhoosh>(),
        TwoInput<SettingsTransitionRageZoom, TransitionRageZoom>(),
        TwoInput<SettingsTransitionGlitch, TransitionGlitch>(),
        TwoInput<SettingsTransitionMotionSpin, TransitionMotionSpin>(),
        TwoInput<SettingsTransitionModifiedMotionSpin, TransitionModifiedMotionSpin>(),
        TwoInput<SettingsTransitionThroughColor, TransitionThroughColor>(),
        TwoInput<SettingsTransitionWhipe, TransitionWhipe>(),
        TwoInput<SettingsTransitionSlice, TransitionSlice>(),
        TwoInput<SettingsTransitionISF, TransitionISF>(),
        TwoInput<SettingsEffectDisplacementMap, EffectDisplacementMap>(),
        VarInput<SettingsEffectMaskedMix, EffectMaskedMix>(),
        VarInput<SettingsEffectMultiInputISF, EffectMultiInputISF>(),
    };
    return table;
}

}  // namespace
}  // namespace Kelpin::Ogl

// The "C" linkage gives the symbol its plain name, so a host can look it up as Registrator, and
// the visibility attribute exports it even when the build hides symbols by default. Only ids and
// factories go to the registry; an effect is made later, when its factory is called. The registry
// is used without a test, so it must not be null.
extern "C" __attribute__((visibility("default"))) void Registrator(Kelpin::Proc::IEffectRegistry* registry) {
    // Walks from the first row to the last, so moving a row in the table changes the order of
    // registration.
    for (const auto& row : Kelpin::Ogl::Registrations()) {
        // std::visit passes the factory that the row holds. The lambda is generic and is compiled
        // once for each of the three types.
        std::visit(
            [&](auto factory) {
                using Factory = decltype(factory);
                // The auto parameter drops const, so Factory is the bare type and can match; with
                // const auto& it would be a const reference and never match. Under if constexpr
                // the branches not chosen are discarded, so a one-input factory is not also
                // compiled against the two-input call.
                if constexpr (std::is_same_v<Factory, Kelpin::Proc::OneInputEffectFactory>) {
                    registry->RegisterOneInputEffect(row.classId, Kelpin::Proc::ImplNames::OGL, factory);
                } else if constexpr (std::is_same_v<Factory, Kelpin::Proc::TwoInputEffectFactory>) {
                    registry->RegisterTwoInputEffect(row.classId, Kelpin::Proc::ImplNames::OGL, factory);
                } else {
                    // Takes whatever is neither of the two above, which is the list-input factory
                    // alone. A fourth type in the variant would also land here and needs a branch
                    // of its own.
                    registry->RegisterVarInputEffect(row.classId, Kelpin::Proc::ImplNames::OGL, factory);
                }
            },
            row.factory);
    }
}
