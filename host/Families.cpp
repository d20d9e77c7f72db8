/*
 * Sorts registration ids into named families with constant tables. Each table lists the ids of one
 * family, and kFamilies joins the tables to their display names in the order they are shown.
 * FamilyOf searches through kFamilies, while Families hands out the same list for callers to walk.
 * DrawsAtRandom keeps a separate list, so a new id may need an entry in two places. Everything
 * here is constant, so calls share no changing state.
 */
#include "Families.h"

#include <algorithm>
#include <array>

namespace Kelpin::Host {
namespace {

// The element type and length are deduced from the literals, so adding an id needs no count. Ids
// must match the registered ones letter for letter, odd spellings included: a mistyped id still
// compiles, and the real one then falls under "Other".
constexpr std::array kColourCorrection{"EffectAutoContrast",
                                       "EffectAutoWhiteBalance",
                                       "EffectMagicEnhance2",
                                       "EffectSaturation",
                                       "EffectColorBalance",
                                       "EffectColorCorrection",
                                       "EffectChannelMixer",
                                       "EffectColorCurves",
                                       "EffectLUT",
                                       "EffectGIMPBalanceChroma",
                                       "EffectGIMPColorTemperature",
                                       "EffectGIMPColorize",
                                       "EffectGIMPHueSaturation",
                                       "EffectGIMPShadowsHightlights",
                                       "EffectShiftLuma",
                                       "EffectShiftUV",
                                       "ColorSpaceConverter"};
constexpr std::array kColourLooks{"EffectColorFilter",   "EffectColorMixBurn", "EffectColorMixExchange",
                                  "EffectColorMixField", "EffectInvert",       "EffectPosterize",
                                  "EffectRetroColors"};
constexpr std::array kKeysAndCompositing{
    "EffectChromakey",     "EffectColorSelect",          "EffectMask",
    "EffectOpacity",       "EffectAlphaChannelModifier", "EffectVideoAlphaEnvelope",
    "EffectAlphaInserter", "EffectColorBlender",         "EffectImageBlender",
    "EffectMaskedMix"};
// "Resizer" has no "Effect" prefix. That does no harm, since lookups compare whole ids and never
// look at prefixes.
constexpr std::array kGeometry{"EffectCrop",          "EffectSubFrame",
                               "EffectTransform",     "EffectTranspose",
                               "EffectFlip",          "EffectDisplayMatrix",
                               "EffectMirror",        "EffectZoom",
                               "EffectPanAndZoom",    "EffectCameraShake",
                               "EffectAim",           "Resizer",
                               "EffectFixVertVideo",  "EffectFillBlurredBackground",
                               "Effect360Cylindrical"};
constexpr std::array kDistortion{"EffectLensDistortion", "EffectFishEye", "EffectTwirl", "EffectDisplacementMap"};
// "EffectDiffuse" and "EffectAddNoize" are also in the list of DrawsAtRandom; renaming either
// means changing both places.
constexpr std::array kBlurAndDetail{"EffectBlurGaussian", "EffectBokehBlur", "EffectMotionBlur", "EffectTiltShiftZep",
                                    "EffectDenoiseNLM",   "EffectSharpen",   "EffectFindEdges",  "EffectErosion",
                                    "EffectOilPaint",     "EffectDiffuse",   "EffectAddNoize",   "EffectCensored"};
// "EffectMosaic" is a different id from "TransitionMosaic", which is listed under "3-D" and draws
// at random.
constexpr std::array kStylisation{"EffectMosaic",  "EffectGlassMosaic", "EffectHalfTone",  "EffectPopArt",
                                  "EffectStripes", "EffectVertigo",     "EffectColorBrush"};
constexpr std::array kGlitches{"EffectChromaticAberration", "EffectGlitchMpeg", "EffectGlitchSecurityCam", "EffectVHS",
                               "EffectTelevision70s"};
// "EffectRetroArtefacts" appears in DrawsAtRandom too.
constexpr std::array kOverlays{"EffectVignetteFilter", "EffectLensFlare", "EffectLightLeaks",   "EffectNeonLamp",
                               "EffectRetroArtefacts", "EffectFilmStrip", "EffectFlyingObjects"};
constexpr std::array kShaderEffects{"EffectISF", "EffectMultiInputISF", "EffectTemplateQon"};

// The transition tables start here. "TransitionZoom" belongs to this family, while
// "TransitionZoomBlur" is among the smears; whole-id comparison keeps them apart.
constexpr std::array kMixes{"TransitionCrossfade", "TransitionFadeInFadeOut", "TransitionThroughColor",
                            "TransitionFlash",     "TransitionBlur",          "TransitionGlitch",
                            "TransitionZoom",      "TransitionKenBurns"};
constexpr std::array kWipes{"TransitionWipe", "TransitionCircle", "TransitionRadial", "TransitionSlidingDoor",
                            "TransitionSnake"};
// "TransitionWhipe" is not the "TransitionWipe" of kWipes. Changing its spelling would make two
// tables list the same id and leave this one without a family.
constexpr std::array kSweeps{"TransitionWhipe", "TransitionSlice", "TransitionModifiedMotionSpin",
                             "TransitionMotionSpin"};
constexpr std::array kMovingPictures{"TransitionSlide",  "TransitionPush",  "TransitionBarnDoor", "TransitionCross",
                                     "TransitionBlinds", "TransitionScale", "TransitionRoll",     "TransitionParallax"};
constexpr std::array kSmears{"TransitionSmear", "TransitionWhoosh", "TransitionZoomBlur", "TransitionRageZoom"};
constexpr std::array kWarps{"TransitionLens", "TransitionSpiral", "TransitionTwist", "TransitionRipple",
                            "TransitionRippleSmooth"};
// "TransitionPixels" and "TransitionMatrix" are repeated in DrawsAtRandom.
constexpr std::array kPatterns{"TransitionPixels", "TransitionMatrix", "TransitionPinwheel", "TransitionWaterbrush"};
constexpr std::array kPieces{"TransitionPieces", "TransitionPuzzle", "TransitionDisintegrate"};
// "TransitionMosaic" and "TransitionShatter" are repeated in DrawsAtRandom.
constexpr std::array kThreeD{"TransitionCube",          "TransitionSpin",         "TransitionPageturn",
                             "TransitionOrigamiValley", "TransitionOrigamiFlips", "TransitionOrigamiPleats",
                             "TransitionShatter",       "TransitionMosaic"};
constexpr std::array kShaderTransitions{"TransitionISF", "TransitionTemplateQon", "TransitionWithEffects"};

// The order of the entries is the order of display, with effect families before transition
// families. Each Family holds only a span over its table, so the tables must have static storage,
// as constants at namespace scope do. A table left out here would compile, but its ids would be
// reported as "Other".
constexpr std::array kFamilies{
    Family{"Colour correction", kColourCorrection},
    Family{"Colour looks", kColourLooks},
    Family{"Keys, alpha and blending", kKeysAndCompositing},
    Family{"Geometry", kGeometry},
    Family{"Distortion", kDistortion},
    Family{"Blur and detail", kBlurAndDetail},
    Family{"Stylisation", kStylisation},
    Family{"Glitches", kGlitches},
    Family{"Overlays", kOverlays},
    Family{"Shader effects", kShaderEffects},
    Family{"Mixes and fades", kMixes},
    Family{"Wipes", kWipes},
    Family{"Sweeps", kSweeps},
    Family{"Moving pictures", kMovingPictures},
    Family{"Smears and zooms", kSmears},
    Family{"Warps", kWarps},
    Family{"Patterns", kPatterns},
    Family{"Pieces", kPieces},
    Family{"3-D", kThreeD},
    Family{"Shader and chained transitions", kShaderTransitions},
};

}  // namespace

// The span points at static data, so it stays valid for the whole run and the caller owns nothing.
std::span<const Family> Families() {
    return kFamilies;
}

// Families are searched in order and the first match wins, so an id listed twice would be reported
// under the earlier family only. "TransitionCube", for instance, is looked for in eighteen
// families before "3-D" is found to hold it.
std::string FamilyOf(const std::string& classId) {
    for (const auto& family : kFamilies) {
        // classId is a std::string, so this compares text, not the addresses of the literals.
        if (std::find(family.ids.begin(), family.ids.end(), classId) != family.ids.end()) {
            return family.name;
        }
    }
    // "Other" is not an entry of kFamilies, so a caller that walks Families() does not meet these
    // ids and has to gather them itself.
    return "Other";
}

bool DrawsAtRandom(const std::string& classId) {
    // Patterns drawn once per effect, or per grid, from the shared generator; then noise seeds,
    // specks, scratches and the jump drawn anew for every frame.
    static constexpr std::array kRandom{"TransitionMosaic",    "TransitionShatter", "TransitionMatrix",
                                        "TransitionPixels",    "EffectDiffuse",     "EffectAddNoize",
                                        "EffectRetroArtefacts"};
    // An id that is not listed counts as repeatable, so a new registration that draws at random
    // must be added above.
    return std::find(kRandom.begin(), kRandom.end(), classId) != kRandom.end();
}

}  // namespace Kelpin::Host
