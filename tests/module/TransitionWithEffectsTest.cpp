// The transition with effects through the loaded module: real effects for its pictures, and a
// recording factory where the chain's order, settings and mappings, or a failure, must be seen.
#include <memory>
#include <string>
#include <vector>

#include "TestHost.h"
#include "TransitionExpectations.h"
#include "settings/looks/GlitchSettings.h"
#include "settings/transitions/ChainTransitionSettings.h"

namespace Kelpin::Test {
namespace {

using VideoPtr = boost::intrusive_ptr<Proc::IDataVideo>;

// What EffectInvert at full intensity should give: with colours as fractions of 1, a channel of
// 0.2 becomes 0.8, while alpha passes through unchanged.
Image Inverted(const Image& image) {
    return image.Map([](const std::array<double, 4>& c) { return std::array{1 - c[0], 1 - c[1], 1 - c[2], c[3]}; });
}

// Both frames carry the same time, which the effect turns into progress through the mapping last
// given to SetProgress. The result comes back through the first frame, so that is the one
// downloaded.
Image Render(Proc::ITwoInputEffectVideo& effect, const Image& a, const Image& b, int64_t time) {
    VideoPtr first = ToFrame(a, false, Conf::ColorSpace::BT709, time, 0);
    effect.Process(first, ToFrame(b, false, Conf::ColorSpace::BT709, time, 0));
    return Download(first);
}

TEST(TransitionWithEffects, ReadsAndWritesNestedSettingsByValue) {
    // The settings classes that can be nested are those of the code loaded.
    TheModule();
    Proc::SettingsTransitionWithEffects settings;
    settings.Deserialize(Core::Property::FromJsonText(
        R"({"transition": {"classId": "TransitionWhipe", "settings": {"horizontal": "right"}},
            "effects": [{"classId": "EffectInvert", "settings": {"intensity": 0.5}}]})"));
    const auto copy = settings.Clone();
    EXPECT_TRUE(copy->IsEqualTo(settings));
    // Comparing with the whole object also shows that no other keys are written beside the class
    // and its one setting.
    EXPECT_EQ(copy->Serialize().AsJson()["effects"][0],
              (Proc::Json{{"classId", "EffectInvert"}, {"settings", {{"intensity", 0.5}}}}));
    Proc::SettingsTransitionWithEffects other;
    other.Deserialize(Core::Property(copy->Serialize().AsJson()));
    EXPECT_TRUE(other.IsEqualTo(settings));
    other.Deserialize(Core::Property::FromJsonText(R"({"effects": [{"classId": "EffectInvert"}]})"));
    EXPECT_FALSE(other.IsEqualTo(settings));
    // In turn: a class that does not exist, a key the nested settings do not know, a null in place
    // of an effect, and a transition without its classId.
    for (const char* refused : {R"({"effects": [{"classId": "NoSuchEffect"}]})",
                                R"({"effects": [{"classId": "EffectInvert", "settings": {"strength": 1}}]})",
                                R"({"effects": [null]})", R"({"transition": {"settings": {}}})"}) {
        EXPECT_THROW(other.Deserialize(Core::Property::FromJsonText(refused)), std::invalid_argument) << refused;
    }
}

// The explicit null matters: leaving the key out would keep the default crossfade. The cut comes
// just after the middle, so 0.5 still shows the outgoing picture and 0.51 the incoming one, each
// passed through the chain.
TEST(TransitionWithEffects, CutsHalfWayWithoutATransitionThenRunsTheChain) {
    const Image a = Pattern(8, 6, 0);
    const Image b = Pattern(8, 6, 3);
    const std::string settings = R"({"transition": null, "effects": [{"classId": "EffectInvert"}]})";
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionWithEffects", settings, a, b, 0.5), Inverted(a)));
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionWithEffects", settings, a, b, 0.51), Inverted(b)));
}

TEST(TransitionWithEffects, PlaysItsTransitionInsideTheWindowOnly) {
    const Image a = Pattern(8, 6, 0);
    const Image b = Pattern(8, 6, 3);
    auto effect = Factory().CreateTwoInputEffect("TransitionWithEffects", Proc::ImplNames::OGL, nullptr);
    // A filling of 0.5 leaves (1 - 0.5) / 2 = 0.25 of the duration on each side of the window,
    // where one picture stands still but the effects still run.
    effect->SetSettings(Core::Property::FromJsonText(
        R"({"transition": {"classId": "TransitionCrossfade", "settings": {}}, "transitionFilling": 0.5,
            "effects": [{"classId": "EffectInvert", "settings": {"intensity": 1}}]})"));
    // The pair is a start and a length, not a start and an end; the later mapping {1000, 1000}
    // would otherwise be empty.
    effect->SetProgress({0, 1000});
    // The crossfade runs from 250 to 750: at 375 it is a quarter of the way.
    EXPECT_TRUE(PixelsNear(Render(*effect, a, b, 375), Inverted(MixedBy(a, b, [](double, double) { return 0.25; }))));
    EXPECT_TRUE(PixelsNear(Render(*effect, a, b, 200), Inverted(a)));
    // The window's end lies outside it.
    EXPECT_TRUE(PixelsNear(Render(*effect, a, b, 750), Inverted(b)));
    // A new mapping moves the window with it.
    effect->SetProgress({1000, 1000});
    // The window now runs from 1250 to 1750, so 1625 is (1625 - 1250) / 500 = 0.75 of the way.
    EXPECT_TRUE(PixelsNear(Render(*effect, a, b, 1625), Inverted(MixedBy(a, b, [](double, double) { return 0.75; }))));
    // Before any settings it plays its defaults: a crossfade over the middle half, no effects.
    auto fresh = Factory().CreateTwoInputEffect("TransitionWithEffects", Proc::ImplNames::OGL, nullptr);
    fresh->SetProgress({0, 1000});
    EXPECT_TRUE(PixelsNear(Render(*fresh, a, b, 375), MixedBy(a, b, [](double, double) { return 0.25; })));
}

/// A one-picture effect that notes its class in a shared log when it processes, and keeps the
/// settings it was last given.
class RecordingEffect final : public RefCounted<Proc::IOneInputEffectVideo> {
public:
    RecordingEffect(std::string classId, Proc::FrameAllocType allocation, std::shared_ptr<std::vector<std::string>> log)
        : classId_(std::move(classId)), allocation_(allocation), log_(std::move(log)) {}

    using Proc::IOneInputEffectVideo::SetSettings;
    // Keeps a copy, so what a test reads later is what was passed in this call, even if the caller
    // goes on to change its own object.
    void SetSettings(const Proc::Settings& settings) override { settings_ = settings.Clone(); }
    // Valid only once settings have been given, as there is nothing to refer to before that;
    // LastSettings returns null in that case.
    const Proc::Settings& GetSettings() const override { return *settings_; }
    void ReleaseResources() override {}
    Proc::FrameAllocType GetFrameAllocType() const override { return allocation_; }
    Core::Property GetStatistic() const override { return {}; }
    // Leaves the picture as it is, so tests with this effect look at the log and the settings
    // rather than at pixels.
    void Process(VideoPtr& /*data*/) override { log_->push_back(classId_); }
    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& /*format*/) override {}

    const Proc::Settings* LastSettings() const { return settings_.get(); }

private:
    std::string classId_;
    Proc::FrameAllocType allocation_;
    std::shared_ptr<std::vector<std::string>> log_;
    std::unique_ptr<Proc::Settings> settings_;
};

/// Makes recording effects; EffectOpacity asks for its inputs on the GPU, which the chain refuses,
/// and EffectPosterize is never made.
class RecordingFactory final : public RefCounted<Proc::IEffectFactory> {
public:
    boost::intrusive_ptr<Proc::IOneInputEffectVideo> CreateOneInputEffect(const std::string& classId,
                                                                          const std::string& /*implName*/,
                                                                          const void* /*context*/) override {
        // The uploader is a real one and stays out of both `made` and the log, so counts and
        // indices there cover the chain's effects alone.
        if (classId == "FrameUploader") {
            return Host::MakeFrameUploader();
        }
        if (classId == "EffectPosterize") {
            return nullptr;
        }
        const auto allocation =
            classId == "EffectOpacity" ? Proc::FrameAllocType::GpuInputsAndOutput : Proc::FrameAllocType::GpuOutput;
        // Held here as well as by the chain, so a test can inspect an effect by its place in the
        // order of creation.
        made.push_back(new RecordingEffect(classId, allocation, log));
        return made.back();
    }
    boost::intrusive_ptr<Proc::ITwoInputEffectVideo> CreateTwoInputEffect(const std::string& classId,
                                                                          const std::string& implName,
                                                                          const void* context) override {
        return Factory().CreateTwoInputEffect(classId, implName, context);
    }

    // One log for all effects of this factory, which makes their order relative to each other
    // visible.
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    std::vector<boost::intrusive_ptr<RecordingEffect>> made;
};

// Calls the registered factory function directly, because that is where the factory for the nested
// effects can be passed in. std::get throws if the class is registered as another kind of effect.
boost::intrusive_ptr<Proc::ITwoInputEffectVideo> MakeWith(const boost::intrusive_ptr<RecordingFactory>& factory) {
    const auto* registration = TheModule().GetRegistry().Find("TransitionWithEffects");
    return std::get<Proc::TwoInputEffectFactory>(registration->factory)(factory, nullptr);
}

// The effect must already have been given settings, and they must be the glitch's: the cast to a
// reference throws std::bad_cast for another class.
float IntensityOf(const RecordingEffect& effect) {
    return dynamic_cast<const Proc::SettingsEffectGlitchMpeg&>(*effect.LastSettings()).intensity;
}

TEST(TransitionWithEffects, RunsTheChainInOrderWithGlitchesScaledFromTheirOwnIntensity) {
    const boost::intrusive_ptr<RecordingFactory> factory(new RecordingFactory());
    auto effect = MakeWith(factory);
    effect->SetSettings(Core::Property::FromJsonText(
        R"({"transition": null, "powerScale": 1, "intensityMultiplier": 1, "effects": [
            {"classId": "EffectInvert"}, {"classId": "EffectGlitchMpeg", "settings": {"intensity": 0.8}},
            {"classId": "EffectMirror"}]})"));
    // The effects are made as soon as the settings arrive, before any frame. The indexing below
    // relies on all three, hence an assertion that ends the test.
    ASSERT_EQ(factory->made.size(), 3U);
    effect->SetProgress({0, 1000});
    const Image a = Pattern(4, 4, 0);
    // The second round catches scaling that builds on itself: starting from the already scaled
    // 0.4, it would give 0.2.
    for (int round = 0; round < 2; ++round) {
        Render(*effect, a, a, 250);
        // Half of the glitch's own 0.8, the same on every frame.
        EXPECT_FLOAT_EQ(IntensityOf(*factory->made[1]), 0.4F);
    }
    EXPECT_EQ(*factory->log, (std::vector<std::string>{"EffectInvert", "EffectGlitchMpeg", "EffectMirror",
                                                       "EffectInvert", "EffectGlitchMpeg", "EffectMirror"}));
    // A changed mapping reaches the chain on the next frame.
    effect->SetProgress({1000, 2000});
    // Progress is (2500 - 1000) / 2000 = 0.75, where the glitch is again at half strength, as it
    // was at 0.25; at the very start, tested last, it drops to zero.
    Render(*effect, a, a, 2500);
    EXPECT_EQ(factory->made[2]->GetProgress(), (Proc::TimeToProgress{1000, 2000}));
    EXPECT_FLOAT_EQ(IntensityOf(*factory->made[1]), 0.8F * 0.5F);
    Render(*effect, a, a, 1000);
    EXPECT_FLOAT_EQ(IntensityOf(*factory->made[1]), 0.0F);
}

TEST(TransitionWithEffects, RefusesAChainItCannotBuildAndThenRendersNothingPastIt) {
    struct Case {
        const char* refused;
        const char* message;
    };
    // The messages are compared as prefixes, so the text may go on after them.
    for (const Case& c : {Case{"EffectOpacity", "Invalid FrameAllocType in using effect: EffectOpacity"},
                          Case{"EffectPosterize", "The effect factory made no effect for EffectPosterize"}}) {
        const boost::intrusive_ptr<RecordingFactory> factory(new RecordingFactory());
        auto effect = MakeWith(factory);
        try {
            // The refused effect stands between two acceptable ones, so a chain built only as far
            // as EffectInvert would give itself away in the log. Doubled braces are literal ones
            // for fmt::format.
            effect->SetSettings(Core::Property::FromJsonText(fmt::format(
                R"({{"effects": [{{"classId": "EffectInvert"}}, {{"classId": "{}"}}, {{"classId": "EffectMirror"}}]}})",
                c.refused)));
            ADD_FAILURE() << c.refused << " was accepted";
        } catch (const std::logic_error& error) {
            EXPECT_EQ(std::string(error.what()).substr(0, std::string(c.message).size()), c.message);
        }
        const Image a = Pattern(4, 4, 0);
        // The failed settings leave the effect unusable rather than falling back to a shorter
        // chain: rendering throws, and the empty log shows that not even the first effect ran.
        EXPECT_THROW(Render(*effect, a, a, 0), std::logic_error) << c.refused;
        EXPECT_TRUE(factory->log->empty()) << c.refused;
    }
}

}  // namespace
}  // namespace Kelpin::Test
