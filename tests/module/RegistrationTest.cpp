// What Registrator tells the application, call by call, what each registered factory builds, and
// that every program the module carries builds on this GL.
#include <dlfcn.h>

#include <map>
#include <set>
#include <stdexcept>

#include "RegistrySweep.h"

namespace Kelpin::Test {
namespace {

// Runs the module's exported registrator against a registry that only writes down its calls, then
// compares the record with the tables of class ids below. Operation tells which of the three
// registry methods was called, so one flat list of calls keeps both the order and the kind. A
// second use of the same registry throws at a chosen call, to show what a refusal leaves behind.
// The later tests go through the loaded module's own registry instead: they build two effects for
// each id and check their names, kinds and settings, and finally build every registered shader
// program.
enum class Operation { OneInput, TwoInput, VarInput };

// Holds addresses, not copies, so that the tests can tell the very same string from an equal one.
// The strings must therefore outlive the call that passed them, since the tests read them after
// the registrator has returned. The factory is kept as a plain address to compare and is not
// called through this field.
struct Call {
    Operation operation;
    const std::string* classId;
    const std::string* implName;
    const void* factory;
};

/// Records every call; throws instead of recording call number `failAt` (1-based) when given.
class RecordingRegistry final : public Proc::IEffectRegistry {
public:
    // The default of 0 can never match, because calls are numbered from 1, so a registry made
    // without an argument records everything.
    explicit RecordingRegistry(std::size_t failAt = 0) : failAt_(failAt) {}

    void RegisterOneInputEffect(const std::string& classId, const std::string& implName,
                                Proc::OneInputEffectFactory factory) override {
        // The three factory types differ, so each is cast to an untyped address, which lets one
        // map group factories across all three operations. The cast from function to object
        // pointer relies on the platform allowing it, as dlsym does too.
        Record({Operation::OneInput, &classId, &implName, reinterpret_cast<const void*>(factory)});
    }
    void RegisterTwoInputEffect(const std::string& classId, const std::string& implName,
                                Proc::TwoInputEffectFactory factory) override {
        Record({Operation::TwoInput, &classId, &implName, reinterpret_cast<const void*>(factory)});
    }
    void RegisterVarInputEffect(const std::string& classId, const std::string& implName,
                                Proc::VarInputEffectFactory factory) override {
        Record({Operation::VarInput, &classId, &implName, reinterpret_cast<const void*>(factory)});
    }

    // In the order the registrator made them; the index is the call number less one.
    std::vector<Call> calls;

private:
    void Record(const Call& call) {
        // The check comes before the push, so the refused call leaves no trace. With failAt 75,
        // the throw happens when 74 calls are held, and those 74 stay readable afterwards.
        if (calls.size() + 1 == failAt_) {
            throw std::runtime_error("registry refuses");
        }
        calls.push_back(call);
    }

    std::size_t failAt_;
};

// Gives the registrator of the module instance the process already has, so that the strings and
// factories it passes are that instance's own. TheModule() has to run first, because the lookup
// below does not load anything.
Proc::RegistratorFunction LoadedRegistrator() {
    TheModule();
    // RTLD_NOLOAD returns a handle only if the library is already resident, and null otherwise, so
    // a wrong path is reported here and does not load a second module.
    void* handle = dlopen(Host::Module::DefaultPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        throw std::runtime_error("the module is not loaded");
    }
    auto* function = reinterpret_cast<Proc::RegistratorFunction>(dlsym(handle, "Registrator"));
    // Gives back only the reference taken by the dlopen above. The function pointer stays valid
    // for as long as the module is otherwise kept loaded.
    dlclose(handle);
    return function;
}

// The application's order, in five runs of one operation each.
const std::vector<std::string> kOneInputFirst{"EffectColorMixBurn",
                                              "EffectColorSelect",
                                              "EffectColorMixExchange",
                                              "EffectColorMixField",
                                              "EffectColorFilter",
                                              "EffectColorBrush",
                                              "EffectTiltShiftZep",
                                              "EffectErosion",
                                              "EffectHalfTone",
                                              "EffectGlassMosaic",
                                              "EffectTransform",
                                              "EffectTranspose",
                                              "EffectFlip",
                                              "EffectDisplayMatrix",
                                              "EffectOilPaint",
                                              "EffectFindEdges",
                                              "EffectPosterize",
                                              "EffectChromakey",
                                              "EffectVHS",
                                              "EffectVertigo",
                                              "EffectTwirl",
                                              "EffectPopArt",
                                              "EffectStripes",
                                              "EffectMosaic",
                                              "EffectDiffuse",
                                              "EffectMask",
                                              "EffectPanAndZoom",
                                              "EffectZoom",
                                              "EffectInvert",
                                              "EffectAddNoize",
                                              "EffectCameraShake",
                                              "EffectBlurGaussian",
                                              "EffectMotionBlur",
                                              "EffectMirror",
                                              "EffectRetroColors",
                                              "EffectSharpen",
                                              "EffectSubFrame",
                                              "EffectOpacity",
                                              "EffectFishEye",
                                              "EffectFilmStrip",
                                              "EffectVideoAlphaEnvelope",
                                              "EffectLensFlare",
                                              "EffectLensDistortion",
                                              "EffectLightLeaks",
                                              "EffectVignetteFilter",
                                              "EffectFixVertVideo",
                                              "EffectCensored",
                                              "Effect360Cylindrical",
                                              "EffectChromaticAberration",
                                              "EffectGlitchSecurityCam",
                                              "EffectGlitchMpeg",
                                              "EffectTelevision70s",
                                              "EffectNeonLamp",
                                              "EffectTemplateQon",
                                              "EffectLUT",
                                              "EffectAim",
                                              "EffectAlphaChannelModifier",
                                              "EffectColorCurves",
                                              "EffectGIMPBalanceChroma",
                                              "EffectColorCorrection",
                                              "EffectGIMPHueSaturation",
                                              "EffectGIMPShadowsHightlights",
                                              "EffectGIMPColorTemperature",
                                              "EffectGIMPColorize",
                                              "EffectChannelMixer",
                                              "EffectFillBlurredBackground",
                                              "EffectISF",
                                              "EffectCrop",
                                              "EffectDenoiseNLM",
                                              "EffectBokehBlur",
                                              "EffectFlyingObjects",
                                              "EffectRetroArtefacts",
                                              "Resizer",
                                              "ColorSpaceConverter"};
// Grouped by operation, not by name: TransitionWithEffects stands here with the two-input effects,
// apart from the long run of transitions.
const std::vector<std::string> kTwoInputEffects{"EffectImageBlender", "EffectColorBlender", "EffectAlphaInserter",
                                                "TransitionWithEffects"};
// More one-input effects, kept apart from the first list because they are registered after the
// two-input ones; merging the lists would change the expected order.
const std::vector<std::string> kOneInputSecond{"EffectSaturation",   "EffectAutoWhiteBalance", "EffectMagicEnhance2",
                                               "EffectAutoContrast", "EffectShiftUV",          "EffectShiftLuma",
                                               "EffectColorBalance"};
// The last entry is an effect by name, but it takes two inputs and is registered at the end of
// this run.
const std::vector<std::string> kTransitions{"TransitionPageturn",
                                            "TransitionOrigamiValley",
                                            "TransitionOrigamiFlips",
                                            "TransitionOrigamiPleats",
                                            "TransitionRipple",
                                            "TransitionWaterbrush",
                                            "TransitionTwist",
                                            "TransitionRoll",
                                            "TransitionPinwheel",
                                            "TransitionParallax",
                                            "TransitionPixels",
                                            "TransitionRippleSmooth",
                                            "TransitionShatter",
                                            "TransitionDisintegrate",
                                            "TransitionSpiral",
                                            "TransitionLens",
                                            "TransitionPush",
                                            "TransitionBlinds",
                                            "TransitionScale",
                                            "TransitionZoom",
                                            "TransitionZoomBlur",
                                            "TransitionSmear",
                                            "TransitionBlur",
                                            "TransitionKenBurns",
                                            "TransitionCrossfade",
                                            "TransitionFadeInFadeOut",
                                            "TransitionSnake",
                                            "TransitionCircle",
                                            "TransitionCube",
                                            "TransitionWipe",
                                            "TransitionSlide",
                                            "TransitionRadial",
                                            "TransitionMatrix",
                                            "TransitionSlidingDoor",
                                            "TransitionBarnDoor",
                                            "TransitionCross",
                                            "TransitionPieces",
                                            "TransitionFlash",
                                            "TransitionSpin",
                                            "TransitionPuzzle",
                                            "TransitionMosaic",
                                            "TransitionTemplateQon",
                                            "TransitionWhoosh",
                                            "TransitionRageZoom",
                                            "TransitionGlitch",
                                            "TransitionMotionSpin",
                                            "TransitionModifiedMotionSpin",
                                            "TransitionThroughColor",
                                            "TransitionWhipe",
                                            "TransitionSlice",
                                            "TransitionISF",
                                            "EffectDisplacementMap"};
// The final run; its last entry is also the last call, the one that the refusal test makes fail at
// the end.
const std::vector<std::string> kVarInput{"EffectMaskedMix", "EffectMultiInputISF"};

TEST(Registration, TheApplicationsOrderInFiveRunsWithOneFactoryForTheFourTransforms) {
    RecordingRegistry registry;
    LoadedRegistrator()(&registry);

    // Puts the operation in front of the id, so that one comparison of strings finds a wrong order
    // and a wrong registry method alike. The names are indexed by the value of Operation and must
    // stay in its order.
    const auto named = [](Operation operation, const std::string& id) {
        constexpr std::array kNames{"one-input ", "two-input ", "var-input "};
        return kNames.at(static_cast<std::size_t>(operation)) + id;
    };
    std::vector<std::string> expected;
    // The runs are passed by address to avoid copying the lists. Every pair must have the same
    // type for the braced list to be deduced.
    for (const auto& [operation, run] :
         {std::pair{Operation::OneInput, &kOneInputFirst}, std::pair{Operation::TwoInput, &kTwoInputEffects},
          std::pair{Operation::OneInput, &kOneInputSecond}, std::pair{Operation::TwoInput, &kTransitions},
          std::pair{Operation::VarInput, &kVarInput}}) {
        for (const auto& id : *run) {
            expected.push_back(named(operation, id));
        }
    }
    // Checks the tables themselves before the module is held against them: 74 + 4 + 7 + 52 + 2 =
    // 139. An added or removed registration needs its list and this number changed together, and
    // the factory count below as well.
    ASSERT_EQ(expected.size(), 139U);
    std::vector<std::string> actual;
    actual.reserve(registry.calls.size());
    for (const auto& call : registry.calls) {
        actual.push_back(named(call.operation, *call.classId));
    }
    // Compares length, order and content at once, so a missing, extra or moved registration fails
    // here.
    EXPECT_EQ(actual, expected);

    std::set<std::string> ids;
    // Groups the ids by factory address. Within a group they keep the order of registration, which
    // the comparison with the four transforms below depends on.
    std::map<const void*, std::vector<std::string>> byFactory;
    for (const auto& call : registry.calls) {
        EXPECT_TRUE(ids.insert(*call.classId).second) << *call.classId << " is registered twice";
        // Compares addresses: an equal text held in another string would fail.
        EXPECT_EQ(call.implName, &Proc::ImplNames::OGL) << *call.classId;
        byFactory[call.factory].push_back(*call.classId);
    }
    // Four ids share one factory and the rest have one each: 139 - 3 = 136. The two blenders
    // report the same class name but still have separate factories.
    EXPECT_EQ(byFactory.size(), 136U);
    for (const auto& [factory, classes] : byFactory) {
        if (classes.size() > 1) {
            EXPECT_EQ(classes, (std::vector<std::string>{"EffectTransform", "EffectTranspose", "EffectFlip",
                                                         "EffectDisplayMatrix"}));
        }
    }
}

// The exception has to come out of the registrator unchanged in type, with no further calls made
// after it and none of the earlier ones repeated.
TEST(Registration, ARefusingRegistryKeepsTheCallsBeforeAndGetsItsException) {
    // A complete run first, as the reference for the calls and for the number of the last one.
    RecordingRegistry full;
    LoadedRegistrator()(&full);
    // The first call, one in the middle and the last. Number 75 is the first two-input
    // registration, just after the 74 of the first run.
    for (const std::size_t failAt : {std::size_t{1}, std::size_t{75}, full.calls.size()}) {
        RecordingRegistry registry(failAt);
        EXPECT_THROW(LoadedRegistrator()(&registry), std::runtime_error) << failAt;
        // Stops the test on a mismatch, since the loop below indexes the calls up to this size.
        ASSERT_EQ(registry.calls.size(), failAt - 1);
        // Written as i + 1 < failAt to run over the failAt - 1 recorded calls; for failAt 1 it
        // does not run at all.
        for (std::size_t i = 0; i + 1 < failAt; ++i) {
            // Equal addresses, not just equal texts: the registrator has to pass the same string
            // objects on every run.
            EXPECT_EQ(registry.calls[i].classId, full.calls[i].classId);
        }
    }
}

/// The algorithm name a registration's wrapper reports: the class id, except where one class
/// serves another settings class or the name is the class's own.
std::string AlgorithmName(const std::string& classId) {
    // Maps a class id to the reported name where they differ, with EffectTransform listed beside
    // the three that share its class. EffectFlip gives EffectTransform, while EffectMirror is not
    // listed and gives itself. The factory test also picks out the transforms by this result, so
    // another id mapped to EffectTransform would be expected to start with empty settings too.
    static const std::map<std::string, std::string> kDiffering{{"EffectTiltShiftZep", "EffectTiltShift"},
                                                               {"EffectTransform", "EffectTransform"},
                                                               {"EffectTranspose", "EffectTransform"},
                                                               {"EffectFlip", "EffectTransform"},
                                                               {"EffectDisplayMatrix", "EffectTransform"},
                                                               {"EffectBlurGaussian", "EffectGaussianBlur"},
                                                               {"EffectVideoAlphaEnvelope", "EffectAlphaEnvelope"},
                                                               {"EffectMagicEnhance2", "EffectMagicEnhance"},
                                                               {"EffectMaskedMix", "EffectMixByMask"},
                                                               {"Resizer", "EffectResizer"}};
    const auto found = kDiffering.find(classId);
    return found != kDiffering.end() ? found->second : classId;
}

TEST(Registration, EveryFactoryBuildsANewEffectOfItsNameAndKindWithDefaultSettings) {
    // Ids whose statistic carries a full name of its own, without the wrapper's prefix. These are
    // looked up first, so AlgorithmName does not count for them.
    const std::map<std::string, std::string> kOwnStatistics{
        {"ColorSpaceConverter", "`anonymous-namespace'::ColorSpaceConverter::GetStatistic"},
        {"EffectImageBlender", "Kelpin::Ogl::EffectColorBlender::GetStatistic"},
        {"EffectColorBlender", "Kelpin::Ogl::EffectColorBlender::GetStatistic"},
        {"TransitionWithEffects", "Kelpin::Ogl::TransitionWithEffects::GetStatistic"}};
    // Collects the expected names, not those read from the effects, so the count at the end
    // compares the tables with the ids. Of 139 ids, the transforms fold four into one and the
    // blenders two into one, which leaves 135.
    std::set<std::string> names;
    const auto ids = RegisteredIds();
    for (const auto& id : ids) {
        // Both subjects live until the end of the pass. If the first were gone before the second
        // was made, a new effect could get the same address and the comparison would mean nothing.
        Subject first(id);
        Subject second(id);
        EXPECT_NE(&first.Effect(), &second.Effect()) << id;
        const auto statistic = first.Effect().GetStatistic();
        const auto own = kOwnStatistics.find(id);
        const std::string name =
            own != kOwnStatistics.end() ? own->second : "OpenGLEffectWrapper::" + AlgorithmName(id);
        EXPECT_EQ(statistic.GetChild("name").Get<std::string>(), name) << id;
        names.insert(name);
        // The kind follows the prefix of the id, not the number of inputs: EffectDisplacementMap
        // takes two inputs and still has to report Effect.
        const bool transition = id.starts_with("Transition");
        EXPECT_EQ(statistic.GetChild("effectKind").Get<uint32_t>(),
                  static_cast<uint32_t>(transition ? Proc::EffectKind::Transition : Proc::EffectKind::Effect))
            << id;

        // Looked at before the example is applied to the first effect further down, while it still
        // has the settings it was built with.
        const auto& settings = first.Effect().GetSettings();
        const auto defaults = Proc::MakeSettings(id);
        // Must stop the test, because the defaults are dereferenced below.
        ASSERT_NE(defaults, nullptr) << id << " is not a known settings class";
        if (AlgorithmName(id) == "EffectTransform") {
            // One class serves the four, and holds a transform that changes nothing until the
            // application gives it settings of its own class.
            EXPECT_TRUE(settings.IsEmpty()) << id;
        } else {
            // The settings name the registered id even where the algorithm's name differs, as for
            // Resizer, whose algorithm is EffectResizer.
            EXPECT_EQ(settings.GetClassId(), id);
            EXPECT_TRUE(settings.IsEqualTo(*defaults)) << id << ": " << settings.Serialize().ToJsonText();
        }

        // A new effect is independent of the one made before it.
        if (const auto example = ExampleSettings(id)) {
            // Changes only the first effect; if the two shared their settings, the second would no
            // longer equal the defaults. The example was read through a subject of its own, and
            // ids without an example file skip this step.
            first.Set(*example);
            EXPECT_TRUE(second.Effect().GetSettings().IsEqualTo(*defaults)) << id;
        }
    }
    // Only the four transform registrations and the two blender ones share a class.
    EXPECT_EQ(names.size(), ids.size() - 4);
}

// Builds each program directly from its sources, so those that no other test happens to draw with
// are covered as well.
TEST(Registration, EveryProgramOfTheModuleBuilds) {
    TheModule();
    const auto programs = Ogl::ShaderSourceKeeper::Registered();
    // A lower bound, not an exact count: it keeps an empty or badly shortened list from passing
    // the loop without testing anything.
    ASSERT_GT(programs.size(), 100U);
    for (const Ogl::ShaderSources* sources : programs) {
        // Turns an exception into its message, so one program that does not build is reported and
        // the loop goes on to the rest.
        const auto failure = FailureOf([&] {
            // Shaders are made with the storage that the manager hands to the work it runs. The
            // result is dropped at once, since only whether the build throws matters here.
            Ogl::OglManager::GetInstance().Invoke(
                [&](const Ogl::ShaderStorage& storage) { static_cast<void>(storage.MakeShader(*sources)); });
        });
        // An empty optional means that nothing was thrown; otherwise the message is printed with
        // the failure.
        EXPECT_FALSE(failure) << failure.value_or("");
    }
}

}  // namespace
}  // namespace Kelpin::Test
