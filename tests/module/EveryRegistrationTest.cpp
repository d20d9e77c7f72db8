// What holds for every registration alike, one test each over the registry and the settings'
// field tables, so that a new effect is covered as soon as it is registered: its defaults and its
// example render, odd shapes and every pixel format, each field at its ends and past them, every
// output pixel written, inputs and GL state left alone, reconfiguring like starting afresh, and
// settings through a property tree and back.
#include <sys/resource.h>

#include <chrono>
#include <limits>
#include <set>

#include <gmock/gmock.h>

#include "Families.h"
#include "RegistrySweep.h"

namespace Kelpin::Test {
namespace {

class EveryRegistration : public ::testing::TestWithParam<std::string> {};

/// Checks a frame's failure: none, or for a registration that needs a shader, its message.
::testing::AssertionResult RenderedOrNeedsShader(const std::string& id, const std::optional<std::string>& failure,
                                                 bool haveShader) {
    if (!failure || IsSoundRefusal(id, *failure)) {
        return ::testing::AssertionSuccess();
    }
    const char* message = NeedsShaderMessage(id);
    if (message != nullptr && !haveShader && failure->find(message) != std::string::npos) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << id << " failed: " << *failure;
}

TEST_P(EveryRegistration, RendersWithItsDefaultsAndItsExampleChangesThePicture) {
    const std::string& id = GetParam();
    Subject defaults(id);
    const auto failure = FailureOf([&] { defaults.Render(); });
    EXPECT_FALSE(failure) << id << " with its defaults: " << failure.value_or("");

    if (NeedsShaderMessage(id) != nullptr) {
        Subject without(id);
        without.Set(R"({"shader": ""})");
        Image output;
        const auto withoutFailure = FailureOf([&] { output = without.Render(); });
        if (without.Kind() == Host::InputKind::OneInput) {
            // A one-input effect whose settings leave nothing to draw passes its picture through.
            EXPECT_FALSE(withoutFailure) << withoutFailure.value_or("");
            EXPECT_TRUE(PixelsNear(output, Pattern(24, 16, 0), 0)) << id << " without a shader";
        } else {
            // Several inputs render what the settings say, and without a shader that fails.
            EXPECT_EQ(withoutFailure.value_or("rendered"), NeedsShaderMessage(id)) << id << " without a shader";
        }
    }

    Subject example(id);
    if (!example.ApplyExample()) {
        return;
    }
    // The size the examples are made for.
    const FrameShape shape{640, 360};
    Image output;
    const auto exampleFailure = FailureOf([&] { output = example.Render(shape); });
    ASSERT_FALSE(exampleFailure) << id << " with its example: " << exampleFailure.value_or("");
    // Visibly: some channel of some pixel moves by more than a few levels from every input.
    constexpr int kVisible = 6;
    EXPECT_FALSE(PixelsNear(output, Pattern(shape.width, shape.height, 0), kVisible))
        << id << "'s example leaves the picture as it was";
    if (example.Kind() == Host::InputKind::TwoInput) {
        EXPECT_FALSE(PixelsNear(output, Pattern(shape.width, shape.height, 5), kVisible))
            << id << "'s example gives the second picture";
    }
}

TEST_P(EveryRegistration, RendersEveryShapeAndPixelFormatWithoutNaN) {
    const std::string& id = GetParam();
    const std::vector<FrameShape> shapes{{1, 1}, {2, 1}, {1, 800}, {33, 17}, {10, 18}, {16, 10, PixFmt::RGBA, 4, 3}};
    const auto example = ExampleSettings(id);
    for (const bool withExample : {false, true}) {
        if (withExample && !example) {
            continue;
        }
        for (const PixFmt format : {PixFmt::RGB, PixFmt::RGBA, PixFmt::RGBAHalf}) {
            for (FrameShape shape : shapes) {
                shape.format = format;
                const std::string what =
                    fmt::format("{} {} on {}x{} (aspect {}:{}) of format {}", id,
                                withExample ? "with its example" : "with its defaults", shape.width, shape.height,
                                shape.aspectNum, shape.aspectDen, static_cast<int>(format));
                Subject subject(id);
                if (withExample) {
                    subject.Set(*example);
                }
                const auto failure = FailureOf([&] {
                    const auto output = subject.Submit(subject.Inputs(shape, 0.4));
                    output->Wait();
                    const auto info = output->GetFrameInfo();
                    EXPECT_GT(info.width, 0) << what;
                    EXPECT_GT(info.height, 0) << what;
                    if (output->GetPixelFormat() == PixFmt::RGBAHalf) {
                        const auto values = output->DownloadRGBAFloat();
                        const auto nan =
                            std::find_if(values.begin(), values.end(), [](float value) { return std::isnan(value); });
                        EXPECT_EQ(nan, values.end()) << what << ": NaN at pixel " << (nan - values.begin()) / 4;
                    }
                });
                EXPECT_TRUE(RenderedOrNeedsShader(id, failure, withExample)) << what;
            }
        }
    }
}

TEST_P(EveryRegistration, RendersTheLargestFramesOrRefusesThemByTheirOwnSize) {
    const std::string& id = GetParam();
    // A side of 16384 is the largest the GL holds; whatever an effect makes on the way must fit
    // beside it, or the refusal must name the frame the user gave.
    for (const FrameShape shape : {FrameShape{16384, 1}, FrameShape{1, 16384}}) {
        const std::string size = fmt::format("{}x{}", shape.width, shape.height);
        Subject subject(id);
        const auto failure = FailureOf([&] { subject.Submit(subject.Inputs(shape, 0.4))->Wait(); });
        if (failure && !IsSoundRefusal(id, *failure) && NeedsShaderMessage(id) == nullptr) {
            EXPECT_NE(failure->find(size), std::string::npos) << id << " on " << size << " failed: " << *failure;
        }
    }
}

/// The most memory the process has held, in bytes.
std::size_t PeakMemory() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    constexpr std::size_t kKilobyte = 1024;
    return static_cast<std::size_t>(usage.ru_maxrss) * kKilobyte;
}

TEST_P(EveryRegistration, RendersEachFieldAtItsEndsAndGivesAPictureOrAnErrorPastThem) {
    const std::string& id = GetParam();
    auto base = ExampleSettings(id);
    const bool haveShader = base != nullptr;
    if (!base) {
        base = Proc::MakeSettings(id);
    }
    ASSERT_NE(base, nullptr);
    const FrameShape shape{12, 8};

    for (const auto& field : base->Describe()) {
        for (const auto& end : FieldEnds(field)) {
            auto settings = base->Clone();
            Core::Property property;
            property.AsJson() = Core::Property::Json{{field.name, end}};
            settings->Deserialize(property);
            Subject subject(id);
            subject.Set(*settings);
            const auto failure = FailureOf([&] { subject.Render(shape, 0.6); });
            EXPECT_TRUE(RenderedOrNeedsShader(id, failure, haveShader)) << field.name << " = " << end.dump();
        }
    }

    // What a C++ caller can assign that no file could: each is drawn, or refused by an exception,
    // soon and within memory.
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const std::vector<double> beyond{-1, -1e9, 1e9, std::numeric_limits<double>::quiet_NaN(), kInfinity, -kInfinity};
    constexpr double kSecondsBound = 30;
    constexpr std::size_t kMemoryBound = std::size_t{2} << 30;
    const std::size_t memoryBefore = PeakMemory();
    for (const auto& field : base->Describe()) {
        for (const double value : beyond) {
            auto settings = base->Clone();
            if (!settings->AssignUnchecked(field.name, value)) {
                break;
            }
            const auto start = std::chrono::steady_clock::now();
            const auto failure = FailureOf([&] {
                Subject subject(id);
                subject.Set(*settings);
                subject.Render(shape, 0.6);
            });
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            EXPECT_LT(took.count(), kSecondsBound) << id << " " << field.name << " = " << value;
            EXPECT_LT(PeakMemory() - memoryBefore, kMemoryBound) << id << " " << field.name << " = " << value;
            if (failure) {
                // An exception with something to say, not a crash.
                EXPECT_FALSE(failure->empty()) << id << " " << field.name << " = " << value;
            }
        }
    }
}

void SetPoison(const std::optional<std::array<float, 4>>& value) {
    auto& manager = Ogl::OglManager::GetInstance();
    manager.Invoke([&](const Ogl::ShaderStorage&) { manager.Pool().SetPoison(value); });
}

TEST_P(EveryRegistration, WritesEveryPixelAndLeavesItsInputsAndTheGlStateAlone) {
    const std::string& id = GetParam();
    const FrameShape shape{14, 9};
    const auto render = [&](const std::array<float, 4>& poison, bool example) {
        SetPoison(poison);
        Subject subject(id);
        if (example) {
            subject.ApplyExample();
        }
        const auto inputs = subject.Inputs(shape, 0.45);
        Image output;
        const auto failure = FailureOf([&] {
            const auto frame = subject.Submit(inputs);
            frame->Wait();
            output = {frame->GetFrameInfo().width, frame->GetFrameInfo().height, frame->DownloadRGBA8()};
        });
        EXPECT_TRUE(RenderedOrNeedsShader(id, failure, example));
        const std::vector<int> seeds{0, 5, 9};
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            EXPECT_TRUE(PixelsNear(Download(inputs[i]), Pattern(shape.width, shape.height, seeds[i]), 0))
                << id << " changed its input " << i;
        }
        SetPoison(std::nullopt);
        return output;
    };
    const bool hasExample = ExampleSettings(id) != nullptr;
    for (const bool example : {false, true}) {
        if (example && !hasExample) {
            continue;
        }
        const Image overMagenta = render({1, 0, 1, 1}, example);
        const Image overClear = render({0, 1, 0, 0}, example);
        if (!Host::DrawsAtRandom(id)) {
            EXPECT_TRUE(PixelsNear(overMagenta, overClear, 0))
                << id << (example ? " with its example" : "") << " shows what its textures held before";
        }
    }

    // The next effect starts from a clean state.
    const Image probeInput = Pattern(5, 4, 2);
    const Image inverted = probeInput.Map([](const std::array<double, 4>& c) {
        return std::array{1 - c[0], 1 - c[1], 1 - c[2], c[3]};
    });
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectInvert", "", probeInput), inverted, 0)) << "the effect after " << id;
}

/// Effects whose output depends on the frames before: clocks, histories and accumulators kept in
/// the cache, and random draws.
bool KeepsHistory(const std::string& id) {
    static const std::set<std::string> kHistory{
        // A clock of their own, advanced by each frame rendered.
        "EffectGlitchSecurityCam", "EffectTelevision70s", "EffectChromaticAberration",
        // Frame histories and accumulators.
        "EffectMotionBlur", "EffectFilmStrip", "TransitionMotionSpin", "TransitionRageZoom", "TransitionParallax"};
    return kHistory.contains(id) || Host::DrawsAtRandom(id);
}

TEST_P(EveryRegistration, RendersAfterNewSettingsOrANewSizeAsAFreshOneDoes) {
    const std::string& id = GetParam();
    if (KeepsHistory(id)) {
        GTEST_SKIP() << id << " keeps what earlier frames left";
    }
    const auto example = ExampleSettings(id);
    const FrameShape first{12, 8};
    const FrameShape second{7, 11, PixFmt::RGB};

    Subject running(id);
    static_cast<void>(FailureOf([&] { running.Render(first, 0.2); }));
    if (example) {
        running.Set(*example);
    }
    for (const FrameShape& shape : {second, first}) {
        Subject fresh(id);
        if (example) {
            fresh.Set(*example);
        }
        Image again;
        Image anew;
        const auto failure = FailureOf([&] { again = running.Render(shape, 0.7); });
        const auto freshFailure = FailureOf([&] { anew = fresh.Render(shape, 0.7); });
        EXPECT_EQ(failure, freshFailure) << id;
        if (!failure && !freshFailure) {
            EXPECT_TRUE(PixelsNear(again, anew, 1))
                << id << " on " << shape.width << "x" << shape.height << " differs from a fresh one";
        }
    }
}

/// The settings through the effect, a property tree and its JSON text into a new effect.
void ExpectRoundTrip(const std::string& id, const Proc::Settings& settings, const std::string& what) {
    Subject first(id);
    first.Set(settings);
    const std::string text = first.Effect().GetSettingsProperty().ToJsonText();
    // As the application does, the new effect gets an object of the registered class first.
    Subject second(id);
    second.Set(*Proc::MakeSettings(id));
    const auto failure = FailureOf([&] { second.Effect().SetSettings(Core::Property::FromJsonText(text)); });
    ASSERT_FALSE(failure) << id << " " << what << ": " << failure.value_or("") << " reading " << text;
    EXPECT_TRUE(second.Effect().GetSettings().IsEqualTo(settings)) << id << " " << what << ": " << text;

    auto copy = Proc::MakeSettings(id);
    copy->Deserialize(settings.Serialize());
    EXPECT_TRUE(copy->IsEqualTo(settings)) << id << " " << what;
    EXPECT_EQ(copy->Serialize(), settings.Serialize()) << id << " " << what;
}

TEST_P(EveryRegistration, SettingsSurviveAPropertyTree) {
    const std::string& id = GetParam();
    const auto defaults = Proc::MakeSettings(id);
    ASSERT_NE(defaults, nullptr);
    ExpectRoundTrip(id, *defaults, "defaults");
    if (const auto example = ExampleSettings(id)) {
        ExpectRoundTrip(id, *example, "example");
    }
    for (const auto& field : defaults->Describe()) {
        // The example that describe and the reference show must read, and come back the same.
        if (!field.example.is_null()) {
            auto settings = defaults->Clone();
            Core::Property property;
            property.AsJson() = Core::Property::Json{{field.name, field.example}};
            settings->Deserialize(property);
            EXPECT_EQ(settings->Serialize().AsJson().at(field.name), field.example) << id << ": " << field.name;
            ExpectRoundTrip(id, *settings, field.name + " = its example");
        }
        for (const auto& end : FieldEnds(field)) {
            auto settings = defaults->Clone();
            Core::Property property;
            property.AsJson() = Core::Property::Json{{field.name, end}};
            settings->Deserialize(property);
            ExpectRoundTrip(id, *settings, field.name + " = " + end.dump());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Registry, EveryRegistration, ::testing::ValuesIn(RegisteredIds()), IdName);

}  // namespace
}  // namespace Kelpin::Test
