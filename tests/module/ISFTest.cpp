// The shader-format effects through the loaded module: orientation, passes and their targets,
// persistent targets over a clip, built-ins, vertex shaders, several images, transitions, and
// failures; then the template effect and transition under their uniform contract.
#include <atomic>
#include <cmath>
#include <ctime>
#include <mutex>
#include <thread>

#include <fmt/format.h>
#include <glog/logging.h>
#include <boost/exception/get_error_info.hpp>
#include <nlohmann/json.hpp>

#include "LogCounter.h"
#include "PictureReference.h"
#include "TestHost.h"
#include "foundation/Exception.h"
#include "ogl/OglManager.h"
#include "ogl/ShaderStorage.h"
#include "ogl/Texture.h"
#include "settings/isf/ISFSettings.h"

namespace Kelpin::Test {
namespace {

// Renders small generated pictures through the effects the factory hands out and compares the
// downloads with pictures computed on the CPU. Settings travel as JSON text into SetSettings,
// frames go in with a time stamp, and failures come back as exceptions whose text is matched. An
// effect keeps state between frames (targets, frame count, last time), so the order of the render
// calls within a test is part of what it checks. The later tests look at what the OpenGL side
// holds, and there Finish has to run before the counts are compared.
std::string IsfSettings(const std::string& config, const std::string& fragment, const std::string& vertex = "") {
    return nlohmann::json{{"config", config}, {"pixelShader", fragment}, {"vertexShader", vertex}}.dump();
}

// Declares a single image input. Most tests pair it with a shader that reads inputImage; the
// transition test uses it for the opposite purpose, as a description with one image too few for
// its two inputs.
const std::string kOneImage = R"({"INPUTS": [{"NAME": "inputImage", "TYPE": "image"}]})";

// The settings are applied here, before any frame exists. A description that is refused therefore
// throws out of this call, while a shader that does not compile gets through and fails later, when
// a frame is rendered. Tests place their try blocks accordingly.
boost::intrusive_ptr<Proc::IOneInputEffectVideo> MakeIsf(const std::string& settings) {
    auto effect = Factory().CreateOneInputEffect("EffectISF", Proc::ImplNames::OGL, nullptr);
    effect->SetSettings(Core::Property::FromJsonText(settings));
    return effect;
}

// Time stamps are whole microseconds, so 0.04 s becomes 40000. Rounding rather than truncating
// matters: a product that lands just under a whole number would otherwise lose a microsecond.
Image RenderAt(Proc::IOneInputEffectVideo& effect, const Image& input, double seconds) {
    return RenderFrame(effect, input, std::llround(seconds * 1e6));
}

TEST(EffectISF, PassesThroughUprightAndCountsNormalisedCoordinatesFromTheBottom) {
    const Image input = Pattern(5, 4);
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectISF", IsfSettings(kOneImage, R"(
void main() {
    gl_FragColor = IMG_THIS_PIXEL(inputImage);
}
)"),
                                          input),
                           input, 0));
    // gl_FragCoord counts pixels from the bottom as well, through the same render size.
    const Image expected = Generate(5, 4, [](int x, int y) {
        // Rows of the picture count from the top, while both shader coordinates count from the
        // bottom, hence 3 - y. For y = 0 of 4 rows the normalised value is 3.5 / 4 = 0.875, and
        // the blue channel, pixel.y / 10, is 0.875 * 4 / 10 = 0.35.
        return Rgba{(x + 0.5) / 5, (3 - y + 0.5) / 4, (3 - y + 0.5) / 4 * 4 / 10, 1};
    });
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectISF", IsfSettings(kOneImage, R"(
void main() {
    vec2 pixel = gl_FragCoord.xy;
    gl_FragColor = vec4(isf_FragNormCoord.x, isf_FragNormCoord.y, pixel.y / 10.0, 1.0);
}
)"),
                                          input),
                           expected));
}

TEST(EffectISF, ASizedTargetIsReadByTheNextPass) {
    // Half of 8 is 4, and a target narrower than the output is halved once more: 2 texels wide.
    const std::string config = R"({"INPUTS": [{"NAME": "inputImage", "TYPE": "image"}],
        "PASSES": [{"TARGET": "small", "WIDTH": "$WIDTH/2.0", "HEIGHT": "$HEIGHT", "PERSISTENT": false}, {}]})";
    // One shader text serves both passes and branches on PASSINDEX. Pass 0 fills "small" from the
    // input; pass 1, the empty object in PASSES, has no target of its own and draws the output by
    // stretching "small" over it.
    const std::string fragment = R"(
void main() {
    if (PASSINDEX == 0) {
        gl_FragColor = IMG_THIS_NORM_PIXEL(inputImage);
    } else {
        gl_FragColor = IMG_NORM_PIXEL(small, isf_FragNormCoord);
    }
}
)";
    const Image input = Pattern(8, 3);
    // Each texel of the target averages the two input pixels around its centre.
    std::array<std::vector<Rgba>, 2> target;
    for (int column = 0; column < 2; ++column) {
        for (int y = 0; y < 3; ++y) {
            Rgba mean{};
            for (int c = 0; c < 4; ++c) {
                // Each target texel covers four input pixels. Column 0 has its centre at x = 2, on
                // the border of pixels 1 and 2, and column 1 at x = 6, between pixels 5 and 6. A
                // linear read there weighs both neighbours equally and never sees the outer two
                // pixels.
                const double average = (Texel(input, column * 4 + 1, y)[static_cast<std::size_t>(c)] +
                                        Texel(input, column * 4 + 2, y)[static_cast<std::size_t>(c)]) /
                                       2;
                // The target stores 8 bits a channel, so the mean is rounded to a level before the
                // second pass interpolates. Keeping the exact average would make the reference
                // differ from what the second pass can read.
                mean[static_cast<std::size_t>(c)] = ToByte(average) / 255.0;
            }
            target[static_cast<std::size_t>(column)].push_back(mean);
        }
    }
    const Image expected = Generate(8, 3, [&](int x, int y) {
        // Weight of the right-hand texel when two texels are stretched over eight pixels. Pixel 2
        // gives 2.5 / 4 - 0.5 = 0.125 and pixel 3 gives 0.375. Pixel 0 gives -0.375 and pixel 7
        // gives 1.375, which the clamp turns into 0 and 1, as sampling clamped at the edge does.
        const double t = std::clamp((x + 0.5) / 4 - 0.5, 0.0, 1.0);
        Rgba color{};
        for (std::size_t c = 0; c < 4; ++c) {
            color[c] =
                target[0][static_cast<std::size_t>(y)][c] * (1 - t) + target[1][static_cast<std::size_t>(y)][c] * t;
        }
        return color;
    });
    // Two filtered reads with a rounding in between can add up their errors, so this comparison
    // allows 2 where plain copies elsewhere are held to 0.
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectISF", IsfSettings(config, fragment), input), expected, 2));
}

TEST(EffectISF, APersistentTargetAccumulatesFromAClipStartingAtZeroAndRestartsWithNewSettings) {
    // The pass names a target and says nothing of persistence, yet the frames below add up: a
    // target persists unless the description says PERSISTENT false, which is what the last part of
    // this test does.
    const std::string config = R"({"INPUTS": [], "PASSES": [{"TARGET": "sum"}]})";
    const std::string fragment = R"(
void main() {
    gl_FragColor = IMG_THIS_NORM_PIXEL(sum) + vec4(0.2);
}
)";
    const Image input = Pattern(3, 2);
    auto effect = MakeIsf(IsfSettings(config, fragment));
    const auto level = [&](int frames) {
        return Generate(3, 2, [&](int, int) {
            // Expected sum after the given number of frames since the last clear. Frame 1 shows
            // 0.2 and frame 5 reaches 1.0; the sixth frame stays at 1.0 because an 8-bit target
            // cannot hold 1.2, and the min mirrors that.
            const double value = std::min(0.2 * frames, 1.0);
            return Rgba{value, value, value, value};
        });
    };
    for (int frame = 1; frame <= 6; ++frame) {
        EXPECT_TRUE(PixelsNear(RenderAt(*effect, input, (frame - 1) * 0.04), level(frame))) << "frame " << frame;
    }
    // The same text again is a new configuration: the sum starts over, also at a later time.
    effect->SetSettings(Core::Property::FromJsonText(IsfSettings(config, fragment + " ")));
    EXPECT_TRUE(PixelsNear(RenderAt(*effect, input, 3), level(1)));
    // The second frame has to show 0.4. It proves that new settings clear the target once and that
    // accumulation then goes on, which the frame at 3 s alone could not tell from a target cleared
    // every time.
    EXPECT_TRUE(PixelsNear(RenderAt(*effect, input, 3.04), level(2)));

    // A target that does not persist is read before its pass writes it: cleared on every frame.
    auto fresh =
        MakeIsf(IsfSettings(R"({"INPUTS": [], "PASSES": [{"TARGET": "sum", "PERSISTENT": false}]})", fragment));
    for (int frame = 1; frame <= 3; ++frame) {
        EXPECT_TRUE(PixelsNear(RenderAt(*fresh, input, (frame - 1) * 0.04), level(1))) << "frame " << frame;
    }
}

TEST(EffectISF, BuiltinsFollowTheClipFromTheConfiguration) {
    // Packs one built-in into each channel, scaled towards the 0 to 1 range. TIMEDELTA is raised
    // by 0.5 so that a zero step is visible as mid-level and small negative steps still fit.
    const std::string fragment = R"(
void main() {
    gl_FragColor = vec4(TIME / 4.0, TIMEDELTA + 0.5, float(FRAMEINDEX) / 10.0, RENDERSIZE.x / 10.0 + RENDERSIZE.y / 100.0);
}
)";
    const Image input = Pattern(6, 2);
    auto effect = MakeIsf(IsfSettings(R"({"INPUTS": []})", fragment));
    // What a frame at `time` should report: the difference from the frame before it and the number
    // of frames already rendered under these settings. The steps depend on each other, so
    // inserting or reordering one changes the delta of the next: 0.5 after 1.25 gives -0.75.
    struct Step {
        double time;
        double delta;
        int index;
    };
    // Stepping backwards gives a negative delta.
    for (const Step& step : {Step{0, 0, 0}, Step{1, 1, 1}, Step{1.25, 0.25, 2}, Step{0.5, -0.75, 3}}) {
        const Image expected = Generate(6, 2, [&](int, int) {
            // The render size of 6 x 2 gives 6 / 10 + 2 / 100 = 0.62 in alpha. A delta of 1 makes
            // 1.5 and one of -0.75 makes -0.25, both outside what 8 bits store, so those two steps
            // show the sign of the delta, and the step of 0.25 shows its exact size.
            return Rgba{step.time / 4, step.delta + 0.5, step.index / 10.0, 0.62};
        });
        EXPECT_TRUE(PixelsNear(RenderAt(*effect, input, step.time), expected)) << "at " << step.time;
    }
    // New settings count frames and time steps from their own first frame.
    effect->SetSettings(Core::Property::FromJsonText(IsfSettings(R"({"INPUTS": []})", fragment + " ")));
    // The first frame here comes after one at 0.5 s. Its delta must be 0 and not 1.5, and its
    // index 0 and not 4, which shows that both counters restart with the settings.
    for (const Step& step : {Step{2, 0, 0}, Step{2.5, 0.5, 1}}) {
        const Image expected = Generate(6, 2, [&](int, int) {
            return Rgba{step.time / 4, step.delta + 0.5, step.index / 10.0, 0.62};
        });
        EXPECT_TRUE(PixelsNear(RenderAt(*effect, input, step.time), expected)) << "after new settings at " << step.time;
    }
}

TEST(EffectISF, DateGivesTheYearTheMonthFromOneTheDayAndTheSecondsOfTheDay) {
    const std::string fragment = R"(
void main() {
    gl_FragColor = vec4((DATE.x - 2000.0) / 200.0, DATE.y / 12.0, DATE.z / 31.0, DATE.w / 86400.0);
}
)";
    // The clock is read before rendering, and the shader gets its own reading a moment later. The
    // two agree only to within the coarse step of each 8-bit channel, so the comparison keeps the
    // default tolerance.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const double seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    const Image expected = Generate(2, 2, [&](int, int) {
        // The C library counts years from 1900 and months from 0, whereas the shader is expected
        // to see the calendar year and months from 1. A tm_year of 100 means 2000 and gives 0 in
        // red; a tm_mon of 0 gives 1 / 12 in green.
        return Rgba{(1900 + local.tm_year - 2000) / 200.0, (local.tm_mon + 1) / 12.0, local.tm_mday / 31.0,
                    seconds / 86400};
    });
    // The seconds' level moves once in 339 seconds; a day boundary between the two readings is not.
    EXPECT_TRUE(
        PixelsNear(RenderOneInput("EffectISF", IsfSettings(R"({"INPUTS": []})", fragment), Pattern(2, 2)), expected));
}

TEST(EffectISF, AVertexShaderOfItsOwnIsCompiledWithTheFragmentAndReplacedWithIt) {
    const std::string fragment = "void main() { gl_FragColor = IMG_THIS_NORM_PIXEL(inputImage); }";
    // The init call sets gl_Position, so the negation has to follow it; done earlier it would be
    // overwritten. Negating x flips the quad left to right while the texture coordinates stay with
    // their corners, which mirrors the picture.
    const std::string mirror = R"(
void main() {
    vv_vertShaderInit();
    gl_Position.x = -gl_Position.x;
}
)";
    const Image input = Pattern(5, 3);
    auto effect = MakeIsf(IsfSettings(kOneImage, fragment, mirror));
    // In a picture 5 wide, column x shows column 4 - x: 0 and 4 swap and 2 stays. Pixel centres
    // land on pixel centres, which is why the comparison can demand exact values.
    const Image mirrored = Generate(5, 3, [&](int x, int y) { return Texel(input, 4 - x, y); });
    EXPECT_TRUE(PixelsNear(RenderAt(*effect, input, 0), mirrored, 0));
    // Same fragment, another vertex shader: a program of its own.
    effect->SetSettings(
        Core::Property::FromJsonText(IsfSettings(kOneImage, fragment, "void main() { vv_vertShaderInit(); }")));
    // The fragment text is the one used before, so a program looked up by its fragment alone would
    // still draw the mirrored picture here.
    EXPECT_TRUE(PixelsNear(RenderAt(*effect, input, 0), input, 0));
}

TEST(EffectMultiInputISF, ImagesSampleTheInputsInOrder) {
    // Three different patterns, one per image. The shader takes red from the first, green from the
    // second and blue with alpha from the third, so two inputs bound in the wrong order would show
    // up in the colours.
    const std::vector<Image> inputs{Pattern(4, 3, 1), Pattern(4, 3, 2), Pattern(4, 3, 3)};
    auto effect = Factory().CreateVarInputEffect("EffectMultiInputISF");
    effect->SetSettings(Core::Property::FromJsonText(IsfSettings(
        R"({"INPUTS": [{"NAME": "one", "TYPE": "image"}, {"NAME": "two", "TYPE": "image"},
                       {"NAME": "three", "TYPE": "image"}]})",
        R"(
void main() {
    gl_FragColor = vec4(IMG_THIS_PIXEL(one).r, IMG_THIS_PIXEL(two).g, IMG_THIS_PIXEL(three).b, IMG_THIS_PIXEL(three).a);
}
)")));
    std::vector<boost::intrusive_ptr<Proc::IData>> frames;
    frames.reserve(inputs.size());
    for (const auto& input : inputs) {
        frames.emplace_back(ToFrame(input));
    }
    // The result comes back as general data and is cast to video for the download. The `output`
    // variable keeps the frame alive while the raw pointer from the cast is in use.
    const auto output = effect->ProcessData(frames);
    const Image expected = Generate(4, 3, [&](int x, int y) {
        return Rgba{Texel(inputs[0], x, y)[0], Texel(inputs[1], x, y)[1], Texel(inputs[2], x, y)[2],
                    Texel(inputs[2], x, y)[3]};
    });
    EXPECT_TRUE(PixelsNear(Download(dynamic_cast<Proc::IDataVideo*>(output.get())), expected, 0));
}

TEST(EffectMultiInputISF, PixelReadsCountPixelsOfTheOutputOnImagesOfAnotherSize) {
    const Image first = Pattern(6, 4, 1);
    const Image second = Pattern(3, 2, 2);
    auto effect = Factory().CreateVarInputEffect("EffectMultiInputISF");
    // The shader reads the second image by output pixel position. The term multiplied by 0.0 adds
    // nothing to the colour; it makes the shader mention both declared images.
    effect->SetSettings(Core::Property::FromJsonText(
        IsfSettings(R"({"INPUTS": [{"NAME": "one", "TYPE": "image"}, {"NAME": "two", "TYPE": "image"}]})", R"(
void main() {
    gl_FragColor = IMG_PIXEL(two, gl_FragCoord.xy) + 0.0 * IMG_THIS_PIXEL(one);
}
)")));
    const auto output = effect->ProcessData({ToFrame(first), ToFrame(second)});
    // A position in output pixels over the output's size: the smaller picture is stretched over it.
    const Image expected = Shade(6, 4, [&](int, int, double u, double v) { return Sample(second, u, v); });
    EXPECT_TRUE(PixelsNear(Download(dynamic_cast<Proc::IDataVideo*>(output.get())), expected));
}

TEST(TransitionISF, ProgressDrivesTheMixAndAMismatchOfImagesGivesTheErrorColour) {
    const Image a = Pattern(5, 3, 1);
    const Image b = Pattern(5, 3, 4);
    // PROGRESS is declared as an ordinary input with DEFAULT 0, and the transition's own progress
    // has to win over that default. Otherwise the renders at 0.3 and 1.0 would both show plain A.
    const std::string config = R"({"INPUTS": [{"NAME": "from", "TYPE": "image"}, {"NAME": "to", "TYPE": "image"},
                                               {"NAME": "PROGRESS", "TYPE": "float", "DEFAULT": 0}]})";
    const std::string fragment =
        "void main() { gl_FragColor = mix(IMG_THIS_NORM_PIXEL(from), IMG_THIS_NORM_PIXEL(to), PROGRESS); }";
    for (const double progress : {0.0, 0.3, 1.0}) {
        const Image expected = Generate(5, 3, [&](int x, int y) {
            Rgba color{};
            for (std::size_t c = 0; c < 4; ++c) {
                color[c] = Texel(a, x, y)[c] * (1 - progress) + Texel(b, x, y)[c] * progress;
            }
            return color;
        });
        EXPECT_TRUE(
            PixelsNear(RenderTwoInput("TransitionISF", IsfSettings(config, fragment), a, b, progress), expected))
            << "at " << progress;
    }
    // One declared image against the two a transition supplies. The shader itself would draw
    // white, so white in the output would mean that the mismatch went unnoticed.
    auto settings = nlohmann::json::parse(IsfSettings(kOneImage, "void main() { gl_FragColor = vec4(1.0); }"));
    settings["errorColor"] = "#3366cc80";
    // The colour text reads as red, green, blue, alpha: 0x33 is 51 / 255 = 0.2, 0x66 is 0.4, 0xcc
    // is 0.8 and 0x80 is 128 / 255. These are exact 8-bit levels, so no tolerance is needed.
    const Image error = Generate(5, 3, [](int, int) { return Rgba{0.2, 0.4, 0.8, 128 / 255.0}; });
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionISF", settings.dump(), a, b, 0.5), error, 0));
}

TEST(TransitionISF, PlaysAPublishedTransitionThroughItsLowerCaseProgressInput) {
    // The published transitions declare "progress" rather than the built-in PROGRESS. This one
    // wipes from the left: B where the pixel's centre lies left of the progress.
    const Image a = Pattern(5, 3, 1);
    const Image b = Pattern(5, 3, 4);
    const std::string config = R"({"INPUTS": [{"NAME": "startImage", "TYPE": "image"},
        {"NAME": "endImage", "TYPE": "image"},
        {"NAME": "progress", "TYPE": "float", "DEFAULT": 0, "MIN": 0, "MAX": 1}]})";
    const std::string fragment = R"(
vec4 getFromColor(vec2 uv) { return IMG_NORM_PIXEL(startImage, uv); }
vec4 getToColor(vec2 uv) { return IMG_NORM_PIXEL(endImage, uv); }
vec4 transition(vec2 uv) { return mix(getFromColor(uv), getToColor(uv), step(uv.x, progress)); }
void main() { gl_FragColor = transition(isf_FragNormCoord.xy); }
)";
    // The pixel centres lie at 0.1, 0.3, 0.5, 0.7 and 0.9. A progress of 0.2 turns one column to B
    // and 0.8 turns four. Both values fall between centres, so the equal case of step, where
    // rounding could decide either way, does not arise.
    for (const double progress : {0.2, 0.8}) {
        const Image expected =
            Generate(5, 3, [&](int x, int y) { return (x + 0.5) / 5 < progress ? Texel(b, x, y) : Texel(a, x, y); });
        EXPECT_TRUE(
            PixelsNear(RenderTwoInput("TransitionISF", IsfSettings(config, fragment), a, b, progress), expected))
            << "at " << progress;
    }
}

// Applies the settings without rendering a frame and turns the outcome into text. Success is a
// text too, so a test can compare for acceptance and for refusal in the same way. Errors from the
// shader compiler do not appear here.
std::string SettingsFailure(const std::string& settings) {
    try {
        MakeIsf(settings);
    } catch (const std::exception& failure) {
        return DescribeException(failure);
    }
    return "no failure";
}

TEST(EffectISF, UnreadableDescriptionsAreRefusedAndTheLastGoodOneRendersOn) {
    const std::string fragment = "void main() { gl_FragColor = vec4(0.25); }";
    // Pairs of a description and a piece of the message it must cause. In the last row the value
    // starts after 54 bytes, already inside 3 open levels. 61 more brackets reach the allowed 64
    // at byte 115, so the bracket at byte 116 is the first one too deep.
    for (const auto& [config, message] : std::vector<std::pair<std::string, std::string>>{
             {"{\"INPUTS\": [] } x", "parse error"},
             {"[1, 2]", "INPUT section not found!"},
             {R"({"INPUTS": [{"NAME": "a"}]})", R"(TYPE_KEY for element not found: input 0 ("a") has no TYPE)"},
             {R"({"INPUTS": [{"NAME": "level", "TYPE": "float"}]})",
              "DEFAULT_KEY for element with name: level not found"},
             {R"({"INPUTS": [{"NAME": "a", "TYPE": "image"}, {"NAME": 3, "TYPE": "float", "DEFAULT": 1}]})",
              "NAME of input 1 must be a text, not 3"},
             {R"({"INPUTS": [{"NAME": "a", "TYPE": ["float"]}]})",
              R"(TYPE of input 0 ("a") must be a text such as "float", not ["float"])"},
             {R"({"INPUTS": [], "PASSES": [{"PERSISTENT": 1}]})", "PERSISTENT of pass 0 must be true or false, not 1"},
             {R"({"INPUTS": [], "PASSES": [{}, {"TARGET": "half", "WIDTH": 512}]})",
              R"(WIDTH of pass 1 ("half") must be a text such as "$WIDTH / 2", not 512)"},
             {R"({"INPUTS": [], "PASSES": [{"TARGET": "big", "HEIGHT": ")" + std::string(1001, '1') + R"("}]})",
              R"(HEIGHT of pass 0 ("big") is 1001 bytes long; a size expression may have at most 1000)"},
             {R"({"INPUTS": [{"NAME": "n", "TYPE": "long", "DEFAULT": "3"}]})", "type must be number, but is string"},
             {R"({"INPUTS": [{"NAME": "n", "TYPE": "float", "DEFAULT": )" + std::string(100, '[') +
                  std::string(100, ']') + "}]}",
              "parse error at byte 116: lists and objects nest more than 64 levels deep"},
         }) {
        // The fragment is the same valid one for every row, so a failure can only stem from the
        // description. Both the common prefix and the row's own message are required, since the
        // prefix alone would hide a refusal for the wrong reason.
        const std::string failure = SettingsFailure(IsfSettings(config, fragment));
        EXPECT_NE(failure.find("Error parsing JSON: "), std::string::npos) << config << ": " << failure;
        EXPECT_NE(failure.find(message), std::string::npos) << config << ": " << failure;
    }
    // Shader texts are taken up to a stated length, whatever the driver would make of them.
    const std::string longest = fragment + "//" + std::string(100000 - fragment.size() - 2, 'a');
    EXPECT_EQ(SettingsFailure(IsfSettings(R"({"INPUTS": []})", longest)), "no failure");
    EXPECT_EQ(SettingsFailure(IsfSettings(R"({"INPUTS": []})", longest + "a")),
              "The fragment shader is 100001 bytes long; a shader may have at most 100000");
    EXPECT_EQ(SettingsFailure(IsfSettings(R"({"INPUTS": []})", fragment, longest + "a")),
              "The vertex shader is 100001 bytes long; a shader may have at most 100000");
    // Without a description there is nothing to render, but the text is still refused.
    EXPECT_EQ(SettingsFailure(IsfSettings("", std::string(1000000, ' '))),
              "The fragment shader is 1000000 bytes long; a shader may have at most 100000");
    const Image input = Pattern(3, 2);
    auto effect = MakeIsf(IsfSettings(R"({"INPUTS": []})", fragment));
    // The refused settings must leave the effect as it was. The frame rendered next still has to
    // show the 0.25 of the settings given before; an effect that dropped its old configuration
    // first would fail there.
    EXPECT_ANY_THROW(effect->SetSettings(Core::Property::FromJsonText(IsfSettings("{", fragment))));
    const Image quarter = Generate(3, 2, [](int, int) { return Rgba{0.25, 0.25, 0.25, 0.25}; });
    EXPECT_TRUE(PixelsNear(RenderAt(*effect, input, 0), quarter));
    // Settings with no description are not unreadable: there is nothing to draw, so the input
    // passes through.
    EXPECT_NO_THROW(effect->SetSettings(Proc::SettingsEffectISF()));
    EXPECT_TRUE(PixelsNear(RenderAt(*effect, input, 0), input, 0));
}

TEST(EffectISF, AGlslErrorReachesTheCallerAndTheNextSettingsRender) {
    const Image input = Pattern(3, 2);
    // Stays outside the try block on purpose of order: applying the settings has to succeed,
    // because the shader is compiled when a frame is rendered. An exception from this line would
    // fail the test.
    auto effect =
        MakeIsf(IsfSettings(kOneImage, "void main() { vec4 colour = undeclaredColour; gl_FragColor = colour; }"));
    try {
        RenderAt(*effect, input, 0);
        ADD_FAILURE() << "a shader that does not compile rendered";
    } catch (const std::exception& failure) {
        // The message names the program, and below that line carries the driver's log, which
        // names what it could not compile.
        const std::string message = failure.what();
        EXPECT_NE(message.find("Program \"EffectISF_"), std::string::npos) << message;
        EXPECT_NE(message.find("the fragment shader does not compile"), std::string::npos) << message;
        // The search for the variable starts at the position of the phrase, so the name has to
        // stand behind it, in the driver's part of the message. If the phrase is absent, the
        // search starts past the end and finds nothing, so the check fails as well.
        EXPECT_NE(message.find("undeclaredColour", message.find("does not compile")), std::string::npos) << message;
    }
    effect->SetSettings(Core::Property::FromJsonText(
        IsfSettings(kOneImage, "void main() { gl_FragColor = IMG_THIS_PIXEL(inputImage); }")));
    EXPECT_TRUE(PixelsNear(RenderAt(*effect, input, 0), input, 0));
}

TEST(EffectISF, NewFrameSizesAndAHugeTargetAreHandled) {
    const std::string config = R"({"INPUTS": [{"NAME": "inputImage", "TYPE": "image"}],
        "PASSES": [{"TARGET": "copy", "PERSISTENT": false}]})";
    auto effect = MakeIsf(IsfSettings(config, "void main() { gl_FragColor = IMG_THIS_NORM_PIXEL(inputImage); }"));
    // One effect sees three sizes in turn, growing and then shrinking, at the same time stamp. The
    // target has to follow the output each time; a target kept from the size before would be
    // resampled and break the exact comparison.
    for (const auto& [width, height] : {std::pair{4, 3}, std::pair{7, 5}, std::pair{2, 2}}) {
        const Image input = Pattern(width, height);
        EXPECT_TRUE(PixelsNear(RenderAt(*effect, input, 0), input, 0)) << width << "x" << height;
    }
    auto huge = MakeIsf(IsfSettings(R"({"INPUTS": [], "PASSES": [{"TARGET": "big", "WIDTH": "1e6"}]})",
                                    "void main() { gl_FragColor = vec4(1.0); }"));
    try {
        RenderAt(*huge, Pattern(3, 2), 0);
        ADD_FAILURE() << "a target beyond the limit rendered";
    } catch (const std::exception& failure) {
        EXPECT_NE(DescribeException(failure).find("beyond the limit"), std::string::npos) << DescribeException(failure);
    }
    // Each of these fits the GL, but the two would hold more than a gigabyte on a 3x2 output.
    auto greedy = MakeIsf(IsfSettings(R"({"INPUTS": [], "PASSES": [{"TARGET": "a", "WIDTH": "16000", "HEIGHT": "9000"},
                                                                   {"TARGET": "b", "WIDTH": "16000", "HEIGHT": "9000"}]})",
                                      "void main() { gl_FragColor = vec4(1.0); }"));
    // At four bytes a pixel, 16000 x 9000 takes 576000000 bytes, about 549 MiB. The first target
    // stays under the 1024 MiB, and the second brings the sum to about 1099 MiB. That is why the
    // message has to name pass 1.
    try {
        RenderAt(*greedy, Pattern(3, 2), 0);
        ADD_FAILURE() << "targets of more than a gigabyte rendered";
    } catch (const std::exception& failure) {
        EXPECT_NE(DescribeException(failure).find(
                      R"(The target of pass 1 ("b") would be 16000 x 9000 pixels, more than the 1024 MiB that one )"
                      "shader's targets may hold together"),
                  std::string::npos)
            << DescribeException(failure);
    }
}

TEST(EffectISF, ReconfiguringWhileFramesRenderIsClean) {
    const Image input = Pattern(4, 3);
    auto effect = MakeIsf(IsfSettings(kOneImage, "void main() { gl_FragColor = IMG_THIS_PIXEL(inputImage); }"));
    // The application calls one effect from one thread at a time, so its two threads take turns;
    // the frames they submit render on the GL thread meanwhile.
    std::mutex hostCalls;
    std::atomic<bool> done{false};
    // Alternates between the factors 1.0 and 2.0, so each round brings a text different from the
    // one before and the effect has to switch programs. The settings are parsed before the lock is
    // taken, which keeps the other thread's waiting short.
    std::thread configurer([&] {
        for (int i = 0; !done; ++i) {
            const auto settings = Core::Property::FromJsonText(IsfSettings(
                R"({"INPUTS": [{"NAME": "inputImage", "TYPE": "image"}], "PASSES": [{"TARGET": "t"}]})",
                fmt::format("void main() {{ gl_FragColor = IMG_THIS_PIXEL(inputImage) * {}.0; }}", 1 + i % 2)));
            const std::lock_guard lock(hostCalls);
            effect->SetSettings(settings);
        }
    });
    std::vector<boost::intrusive_ptr<Proc::IDataVideo>> outputs;
    for (int frame = 0; frame < 30; ++frame) {
        Ogl::DataVideoPtr uploaded = Upload(input);
        uploaded->SetTimeStamp(static_cast<int64_t>(frame) * 40000);
        uploaded->SetDuration(40000);
        // Process takes the pointer by reference and leaves the output in it, so `data` holds the
        // input before the call and the result afterwards. The upload happens outside the lock
        // because it does not touch the effect.
        boost::intrusive_ptr<Proc::IDataVideo> data = uploaded;
        {
            const std::lock_guard lock(hostCalls);
            effect->Process(data);
        }
        outputs.push_back(data);
    }
    // The brightness of a frame depends on which settings were in force when it was submitted, so
    // pixel values cannot be predicted. Downloading waits for each frame and would throw its
    // error; the width shows that a picture arrived.
    for (const auto& output : outputs) {
        EXPECT_EQ(Download(output).width, input.width);
    }
    // The flag must be set before the join, since the loop in the other thread ends on nothing
    // else. It is atomic because one thread writes it while the other reads it.
    done = true;
    configurer.join();
}

// Converts a test picture into the byte order the aux picture uses. A pixel stored as 10, 20, 30,
// 40 in red, green, blue, alpha order goes in as 30, 20, 10, 40.
std::shared_ptr<const Proc::ImageHandler> Bgra(const Image& image) {
    auto handler = std::make_shared<Proc::ImageHandler>();
    handler->width = static_cast<uint32_t>(image.width);
    handler->height = static_cast<uint32_t>(image.height);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        handler->pixels.insert(handler->pixels.end(),
                               {image.rgba[i + 2], image.rgba[i + 1], image.rgba[i], image.rgba[i + 3]});
    }
    return handler;
}

// Gives each output channel its own part of the contract: red needs tex and intensity, green the
// aux picture, blue both sizes, alpha the time. Uniforms that are not set read as 0, so a missing
// size would spoil blue by turning the ratio into 0 or a division by 0.
const std::string kAuxShader = R"(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform sampler2D auxTex;
uniform vec2 texSize;
uniform vec2 auxTexSize;
uniform float intensity;
uniform float pts;

void main() {
    vec4 source = texture2D(tex, TexCoord0);
    vec4 aux = texture2D(auxTex, TexCoord0);
    gl_FragColor = vec4(source.r * intensity, aux.g, aux.b * texSize.x / auxTexSize.x, pts);
}
)";

TEST(EffectTemplateQon, SetsTheContractsUniformsAndReadsTheAuxPictureUpright) {
    const Image input = Pattern(4, 3, 1);
    Proc::SettingsEffectTemplateQon settings;
    settings.shader = kAuxShader;
    settings.intensity = 0.5F;
    settings.auxImage = Bgra(Pattern(4, 3, 5));
    auto effect = Factory().CreateOneInputEffect("EffectTemplateQon", Proc::ImplNames::OGL, nullptr);
    effect->SetSettings(settings);
    const auto expected = [&](const Image& aux) {
        return Generate(4, 3, [&](int x, int y) {
            // Both pictures are 4 wide, so the ratio of the sizes is 1 and blue passes unchanged.
            // Alpha is the frame's time in seconds, 0.25, and matches the stamp used in the
            // renders below.
            return Rgba{Texel(input, x, y)[0] * 0.5, Texel(aux, x, y)[1], Texel(aux, x, y)[2], 0.25};
        });
    };
    EXPECT_TRUE(PixelsNear(RenderAt(*effect, input, 0.25), expected(Pattern(4, 3, 5))));
    // A new picture is uploaded again.
    settings.auxImage = Bgra(Pattern(4, 3, 6));
    effect->SetSettings(settings);
    EXPECT_TRUE(PixelsNear(RenderAt(*effect, input, 0.25), expected(Pattern(4, 3, 6))));

    // Taking the picture away is accepted by SetSettings, which stands outside the try block. The
    // error belongs to the frame, and the function recorded with it confirms that it was thrown
    // while processing.
    settings.auxImage = nullptr;
    effect->SetSettings(settings);
    try {
        RenderAt(*effect, input, 0);
        ADD_FAILURE() << "rendered without the picture the shader reads";
    } catch (const std::exception& failure) {
        EXPECT_EQ(DescribeException(failure), "There is no aux image required by shader");
        EXPECT_EQ(RecordedFunction(failure), "Processing");
    }
}

TEST(EffectTemplateQon, WarnsOfWhatTheShaderLacksAndStillDraws) {
    const Image input = Pattern(3, 2);
    Proc::SettingsEffectTemplateQon settings;
    settings.shader = R"(
varying vec2 TexCoord0;
uniform sampler2D tex;
void main() {
    gl_FragColor = texture2D(tex, TexCoord0).bgra;
}
)";
    settings.intensity = 0.7F;
    settings.auxImage = Bgra(Pattern(2, 2));
    // Both counters have to exist before the render, as they count what is logged during their
    // lifetime. One frame is drawn afterwards, so a count of 1 means that the warning was given,
    // and given once.
    const LogCounter intensity(google::GLOG_WARNING, "Can't set intensity due to attribute missing");
    const LogCounter aux(google::GLOG_WARNING, "Can't set aux image due to attribute missing");
    const Image swapped = Generate(3, 2, [&](int x, int y) {
        const Rgba c = Texel(input, x, y);
        return Rgba{c[2], c[1], c[0], c[3]};
    });
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectTemplateQon", settings, input), swapped, 0));
    EXPECT_EQ(intensity.Count(), 1);
    EXPECT_EQ(aux.Count(), 1);
}

TEST(EffectTemplateQon, AShaderTextBeyondTheStatedLengthIsRefusedAndTheLastOneRendersOn) {
    const Image input = Pattern(3, 2);
    auto effect = MakeEffect("EffectTemplateQon", R"({"shader": "varying vec2 TexCoord0;\nuniform sampler2D tex;\n)"
                                                  R"(void main() { gl_FragColor = texture2D(tex, TexCoord0); }"})");
    // Runs the same refusal through both template classes. For the effect, the instance that
    // already has a good shader is used, so that its survival can be checked after the loop; the
    // transition is created fresh.
    for (const char* id : {"EffectTemplateQon", "TransitionTemplateQon"}) {
        auto settings = Proc::MakeSettings(id);
        Core::Property property;
        property.SetChild("shader", Core::Property(std::string(100001, ' ')));
        // Deserialize stands outside the try block, so reading the long text has to succeed. The
        // limit is enforced when the settings are handed to the effect.
        settings->Deserialize(property);
        try {
            (std::string(id) == "EffectTemplateQon"
                 ? effect->SetSettings(*settings)
                 : Factory().CreateTwoInputEffect(id, Proc::ImplNames::OGL, nullptr)->SetSettings(*settings));
            ADD_FAILURE() << id << " took a shader of 100001 bytes";
        } catch (const std::exception& failure) {
            EXPECT_EQ(DescribeException(failure), "The shader is 100001 bytes long; a shader may have at most 100000")
                << id;
        }
    }
    EXPECT_TRUE(PixelsNear(RenderFrame(*effect, input), input, 0));
}

TEST(TransitionTemplateQon, MixesItsTwoInputsByProgress) {
    Proc::SettingsTransitionTemplateQon settings;
    settings.shader = R"(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform float prg;
void main() {
    gl_FragColor = mix(texture2D(tex0, TexCoord0), texture2D(tex1, TexCoord0), prg);
}
)";
    const Image a = Pattern(5, 3, 2);
    const Image b = Pattern(5, 3, 7);
    const Image expected = Generate(5, 3, [&](int x, int y) {
        Rgba color{};
        for (std::size_t c = 0; c < 4; ++c) {
            // With progress at 0.25 the mix keeps three quarters of the first input. The uneven
            // split matters: at 0.5, swapped inputs would give the same picture.
            color[c] = Texel(a, x, y)[c] * 0.75 + Texel(b, x, y)[c] * 0.25;
        }
        return color;
    });
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionTemplateQon", settings, a, b, 0.25), expected));
}

TEST(TransitionTemplateQon, ReadsTheAuxPictureOnItsOwnUnitAndWarnsOfWhatIsAmiss) {
    const Image a = Pattern(5, 3, 2);
    const Image b = Pattern(5, 3, 7);
    const Image picture = Pattern(5, 3, 9);
    Proc::SettingsTransitionTemplateQon settings;
    settings.shader = R"(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D auxTex;
uniform float intensity;
void main() {
    gl_FragColor = vec4(texture2D(tex0, TexCoord0).r, texture2D(tex1, TexCoord0).g, texture2D(auxTex, TexCoord0).b,
                        intensity);
}
)";
    settings.intensity = 0.6F;
    settings.auxImage = Bgra(picture);
    const Image expected = Generate(5, 3, [&](int x, int y) {
        // Every channel comes from another source: tex0, tex1, the aux picture and the intensity.
        // If the aux picture were bound over one of the inputs, at least one channel would carry
        // the wrong pattern.
        return Rgba{Texel(a, x, y)[0], Texel(b, x, y)[1], Texel(picture, x, y)[2], 0.6};
    });
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionTemplateQon", settings, a, b, 0.5), expected));

    // Neither intensity nor the picture is read, and the second input's pixels are not square.
    settings.shader = R"(
varying vec2 TexCoord0;
uniform sampler2D tex1;
void main() {
    gl_FragColor = texture2D(tex1, TexCoord0);
}
)";
    const LogCounter intensity(google::GLOG_WARNING, "Can't set intensity due to attribute missing");
    const LogCounter aux(google::GLOG_WARNING, "Can't set aux image due to attribute missing");
    const LogCounter sizes(google::GLOG_WARNING, "Input frames have different resolution");
    auto transition = Factory().CreateTwoInputEffect("TransitionTemplateQon", Proc::ImplNames::OGL, nullptr);
    transition->SetSettings(settings);
    boost::intrusive_ptr<Proc::IDataVideo> data = ToFrame(a);
    // Both inputs hold 5 x 3 pixels; the trailing 4, 3 is what sets this frame apart. The warning
    // about different resolutions therefore covers the pixel shape as well as the pixel count, and
    // the picture must still be drawn unchanged.
    transition->Process(data, new Host::CpuFrame(Conf::ColorSpace::BT709, PixFmt::RGBA, {5, 3, 4, 3}, b.rgba));
    EXPECT_TRUE(PixelsNear(Download(data), b, 0));
    EXPECT_EQ(intensity.Count(), 1);
    EXPECT_EQ(aux.Count(), 1);
    EXPECT_EQ(sizes.Count(), 1);
}

TEST(EffectTemplateQon, RefusesAnAuxPictureWithoutPixels) {
    Proc::SettingsEffectTemplateQon settings;
    settings.shader = kAuxShader;
    // The handler gets a width but no pixels. It is not null, so it takes a different path from a
    // missing picture: the message differs, and the recorded function is "Init" rather than
    // "Processing".
    auto empty = std::make_shared<Proc::ImageHandler>();
    empty->width = 4;
    settings.auxImage = empty;
    try {
        RenderOneInput("EffectTemplateQon", settings, Pattern(4, 3));
        ADD_FAILURE() << "an empty picture was read";
    } catch (const Kelpin::Exception& failure) {
        EXPECT_EQ(DescribeException(failure), "Provided aux image is not valid");
        const char* const* function = boost::get_error_info<boost::throw_function>(failure);
        // The lookup gives null when the exception carries no function name, so this has to stop
        // the test before the pointer is followed on the next line.
        ASSERT_NE(function, nullptr);
        EXPECT_STREQ(*function, "Init");
    }
}

// Shader texts that anyone may send: what their programs and targets hold, texts of one hash, the
// depth a text may reach, and settings without a shader.

std::string ScaledCopy(int n) {
    // The factor runs from 1 / 64 to 64 / 64 as n goes from 0 to 63, and n = 64 yields the text of
    // n = 0 again. Callers that need distinct texts have 64 of them.
    return fmt::format(R"(varying vec2 TexCoord0;
uniform sampler2D tex;

void main() {{
    gl_FragColor = texture2D(tex, TexCoord0) * {}.0 / 64.0;
}}
)",
                       n % 64 + 1);
}

/// A description whose one pass is `scale` times the output in each direction.
std::string ScaledPass(double scale) {
    // The scale goes into the description as the default of an input that the size expressions
    // read, so a new scale changes the description while the shader text stays the same. At scale
    // 0.5 a 16 x 9 output asks for a target 8 wide. Pass 0 fills the target and the empty second
    // pass draws it.
    return IsfSettings(fmt::format(R"({{"INPUTS": [{{"NAME": "inputImage", "TYPE": "image"}},
        {{"NAME": "scale", "TYPE": "float", "DEFAULT": {}}}],
        "PASSES": [{{"TARGET": "scaled", "WIDTH": "$WIDTH * $scale", "HEIGHT": "$HEIGHT * $scale"}}, {{}}]}})",
                                   scale),
                       "void main() { gl_FragColor = PASSINDEX == 0 ? IMG_THIS_NORM_PIXEL(inputImage) : "
                       "IMG_THIS_NORM_PIXEL(scaled); }");
}

// A snapshot of the counts the OpenGL side reports. The tests compare two snapshots and not
// absolute numbers, since programs and textures from earlier work may still be held.
struct GlHoldings {
    std::size_t givenPrograms = 0;
    std::size_t builds = 0;
    std::size_t liveTextures = 0;
    std::size_t pooledBytes = 0;
};

GlHoldings Holdings() {
    auto& manager = Ogl::OglManager::GetInstance();
    GlHoldings holdings;
    // The counts are collected inside the manager's Invoke, which supplies the shader storage. The
    // lambda writes to a local that is returned right after, so this relies on Invoke coming back
    // after the lambda has run. The values are listed in the order of the struct's fields.
    manager.Invoke([&](const Ogl::ShaderStorage& storage) {
        holdings = {storage.GivenProgramCount(), storage.BuildCount(), manager.Pool().LiveCount(),
                    manager.Pool().PooledBytes()};
    });
    return holdings;
}

TEST(ShaderTexts, ChangedEveryFrameTheyHoldBoundedProgramsAndFinishFreesThoseOfReleasedEffects) {
    auto& manager = Ogl::OglManager::GetInstance();
    // Clears what earlier tests left idle, so that the starting counts hold nothing that could
    // vanish later and make the final comparison fail or pass by chance.
    manager.Finish();
    const GlHoldings start = Holdings();
    EXPECT_EQ(start.pooledBytes, 0U) << "Finish keeps no texture for reuse";
    const Image input = Pattern(16, 9);
    auto copy = MakeEffect("EffectTemplateQon", nlohmann::json{{"shader", ScaledCopy(0)}}.dump());
    auto passes = MakeIsf(ScaledPass(1));
    const auto render = [&](int frame) {
        const int64_t stamp = int64_t{40000} * frame;
        // Chains the two effects: the output of the pass effect is the input of the copy. One call
        // thus exercises both changed settings. The stamp is computed in 64 bits, 40 ms a frame.
        const Image output = RenderFrame(*copy, RenderFrame(*passes, input, stamp), stamp);
        EXPECT_EQ(output.width, input.width);
    };
    // A template text and a pass size that change every frame, as animated settings do: what the
    // frames let go of is kept up to the bound, beside the one text each effect holds.
    constexpr int kFrames = 3 * static_cast<int>(Ogl::ShaderStorage::kIdlePrograms);
    for (int frame = 0; frame < kFrames; ++frame) {
        copy->SetSettings(Core::Property::FromJsonText(nlohmann::json{{"shader", ScaledCopy(frame)}}.dump()));
        // Widens the target by a sixteenth of the output per frame: 0.25 at frame 0, 0.5 at frame
        // 4, 1 at frame 12. No two frames share a scale, so each one brings a new description.
        passes->SetSettings(Core::Property::FromJsonText(ScaledPass(0.25 + frame / 16.0)));
        render(frame);
        // Checked on every frame and not just at the end, because the bound has to hold
        // throughout. Three times as many frames as idle programs are run, enough for an unbounded
        // store to overshoot.
        ASSERT_LE(Holdings().givenPrograms, start.givenPrograms + 3 + Ogl::ShaderStorage::kIdlePrograms)
            << "at frame " << frame;
    }
    // Going back and forth between two texts builds each once.
    const std::size_t builds = Holdings().builds;
    for (int frame = 0; frame < 8; ++frame) {
        copy->SetSettings(Core::Property::FromJsonText(nlohmann::json{{"shader", ScaledCopy(frame % 2)}}.dump()));
        passes->SetSettings(Core::Property::FromJsonText(ScaledPass(frame % 2 == 0 ? 0.5 : 2)));
        render(frame);
    }
    // Two settings for each of the two effects make 4 builds; building at every switch would make
    // 16 over the 8 frames. The exact count also depends on the texts seen early in the first loop
    // having been dropped since, so that they are built again here.
    EXPECT_EQ(Holdings().builds, builds + 4);
    // Both effects have to go before Finish, because the programs they hold count as in use until
    // then. After that, programs and textures must be back at the starting numbers and the pool
    // empty.
    copy.reset();
    passes.reset();
    manager.Finish();
    const GlHoldings end = Holdings();
    EXPECT_EQ(end.givenPrograms, start.givenPrograms);
    EXPECT_EQ(end.liveTextures, start.liveTextures);
    EXPECT_EQ(end.pooledBytes, 0U);
}

// Two texts of one 64-bit FNV-1a hash, found by a search over the comment's sixteen digits: the
// first draws green, the second red.
const std::string kGreenOfOneHash = R"(varying vec2 TexCoord0;
uniform sampler2D tex;

void main() {
    gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);
}
// a4bc1ef5bd523ae3)";
// The hash covers the whole text, so changing a single character of either shader, even a space,
// separates the pair. A new pair of comment digits would then have to be found.
const std::string kRedOfOneHash = R"(varying vec2 TexCoord0;
uniform sampler2D tex;

void main() {
    gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);
}
// 67ec392214a525a2)";

// Mixes in each byte before multiplying, with the product wrapping at 64 bits, which is defined
// for unsigned numbers. The cast to an unsigned byte matters: a negative char would be
// sign-extended and disturb the upper bits.
uint64_t Fnv1a(const std::string& text) {
    uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
    }
    return hash;
}

TEST(ShaderTexts, TextsOfOneHashEachDrawWithTheirOwnProgram) {
    // Guards the premise. If the two texts no longer shared a hash, the renders below would still
    // pass and prove nothing.
    ASSERT_EQ(Fnv1a(kGreenOfOneHash), Fnv1a(kRedOfOneHash));
    const Image input = Pattern(3, 2);
    const Image green = Generate(3, 2, [](int, int) { return Rgba{0, 1, 0, 1}; });
    const Image red = Generate(3, 2, [](int, int) { return Rgba{1, 0, 0, 1}; });
    // Green is drawn a second time after red, so the test also catches a store in which the later
    // text replaces the program of the earlier one.
    for (const auto& [text, expected] :
         {std::pair{kGreenOfOneHash, green}, std::pair{kRedOfOneHash, red}, std::pair{kGreenOfOneHash, green}}) {
        EXPECT_TRUE(PixelsNear(RenderOneInput("EffectTemplateQon", nlohmann::json{{"shader", text}}.dump(), input),
                               expected, 0));
    }
}

TEST(ShaderTexts, TheLongestChainOfTermsCompilesAndARefusedOneSaysWhy) {
    // A sum of one-letter terms as long as a text may be: the compiler recurses once a term.
    const std::string head = R"(varying vec2 TexCoord0;
uniform sampler2D tex;

void main() {
    float x = texture2D(tex, TexCoord0).r / TERMS.0;
    gl_FragColor = vec4(vec3()";
    const std::string tail = "x), 1.0);\n}\n";
    // Works out how many two-byte "x+" pieces fit beside the head and the tail, with 6 bytes to
    // spare. The loop adds one piece fewer than there are terms, because the tail brings the last
    // x: 4 terms become x+x+x+x.
    const std::size_t terms = (100000 - head.size() - tail.size() - 6) / 2;
    std::string text = head;
    for (std::size_t i = 1; i < terms; ++i) {
        text += "x+";
    }
    text += tail;
    text.replace(text.find("TERMS"), 5, std::to_string(terms));
    ASSERT_LE(text.size(), 100000U);
    const Image input = Opaque(Pattern(3, 2));
    const Image expected = Generate(3, 2, [&](int x, int y) {
        // The shader divides red by the number of terms and adds it up that many times, so the sum
        // is red again. A compiler that lost part of the chain would draw a darker picture.
        const double red = Texel(input, x, y)[0];
        return Rgba{red, red, red, 1};
    });
    EXPECT_TRUE(
        PixelsNear(RenderOneInput("EffectTemplateQon", nlohmann::json{{"shader", text}}.dump(), input), expected));
    // Nested beyond what the driver's parser takes, a text fails with its message.
    std::string nested = head + std::string(20000, '(') + "x" + std::string(20000, ')') + tail;
    // The placeholder has to become a number here too. Left in place it would also fail to
    // compile, and the test would pass without the nesting mattering. At a little over 40000 bytes
    // the text is within the length limit and does reach the compiler.
    nested.replace(nested.find("TERMS"), 5, "1");
    try {
        RenderOneInput("EffectTemplateQon", nlohmann::json{{"shader", nested}}.dump(), input);
        ADD_FAILURE() << "a text nested 20000 deep rendered";
    } catch (const std::exception& failure) {
        const std::string message = DescribeException(failure);
        EXPECT_NE(message.find("does not compile: "), std::string::npos) << message.substr(0, 200);
    }
}

TEST(ShaderTexts, EmptyShadersOfSeveralInputsFailTheirFrames) {
    const Image a = Pattern(3, 2, 1);
    const Image b = Pattern(3, 2, 2);
    const std::string fragment = "void main() { gl_FragColor = IMG_THIS_PIXEL(one); }";
    const std::string twoImages = R"({"INPUTS": [{"NAME": "one", "TYPE": "image"}, {"NAME": "two", "TYPE": "image"}]})";
    struct Case {
        const char* classId;
        std::string settings;
        const char* message;
    };
    // Covers a missing description and a missing shader separately for the ISF transition. This
    // differs from EffectISF, which passes its one input through when there is no description;
    // with several inputs the frame fails instead.
    for (const auto& [classId, settings, message] : std::vector<Case>{
             {"TransitionTemplateQon", R"({"shader": ""})", "Shader is not provided by effect init"},
             {"TransitionISF", IsfSettings("", fragment), "Shader is not set"},
             {"TransitionISF", IsfSettings(twoImages, ""), "Shader is not set"},
             {"EffectMultiInputISF", IsfSettings("", fragment), "Shader is not set"},
         }) {
        try {
            if (std::string(classId) == "EffectMultiInputISF") {
                auto effect = Factory().CreateVarInputEffect(classId);
                effect->SetSettings(Core::Property::FromJsonText(settings));
                // The frame returned by ProcessData is a temporary that lives until the end of
                // this statement, so the download has to happen within the same expression for the
                // raw pointer to stay valid.
                Download(dynamic_cast<Proc::IDataVideo*>(effect->ProcessData({ToFrame(a), ToFrame(b)}).get()));
            } else {
                RenderTwoInput(classId, settings, a, b, 0.5);
            }
            ADD_FAILURE() << classId << " rendered with " << settings;
        } catch (const std::exception& failure) {
            EXPECT_EQ(DescribeException(failure), message) << classId << " with " << settings;
        }
    }
}

TEST(ShaderTexts, FailuresNameWhatTheUserWrote) {
    const Image input = Pattern(3, 2);
    // Unlike SettingsFailure this also renders a frame, so it catches errors from compiling,
    // linking and evaluating sizes. Both returns have to be of one type for the lambda, hence the
    // explicit std::string below.
    const auto failure = [&](const std::string& classId, const std::string& settings) {
        try {
            RenderOneInput(classId, settings, input);
        } catch (const std::exception& error) {
            return DescribeException(error);
        }
        return std::string("no failure");
    };
    // A program without main compiles, but does not link: the reason stands on the first line.
    const std::string unlinked =
        failure("EffectTemplateQon", R"({"shader": "uniform sampler2D tex;\nvec4 colour() { return vec4(1.0); }\n"})");
    const std::string firstLine = unlinked.substr(0, unlinked.find('\n'));
    EXPECT_NE(firstLine.find("\" does not link: "), std::string::npos) << unlinked;
    EXPECT_NE(firstLine.find("main"), std::string::npos) << unlinked;
    // A size expression is named as written, with its pass, not by a line of a program the
    // user never saw.
    const std::string size =
        failure("EffectISF", IsfSettings(R"({"INPUTS": [], "PASSES": [{"TARGET": "small", "WIDTH": "$WIDTH/"}, {}]})",
                                         "void main() { gl_FragColor = vec4(1.0); }"));
    // Compares up to and including the first colon, where the fixed part of the message ends and
    // the reason begins. Without a colon, find gives npos, adding 1 wraps to 0, and the empty text
    // fails the comparison.
    EXPECT_EQ(size.substr(0, size.find(':') + 1),
              R"(The WIDTH "$WIDTH/" of pass 0 ("small") is not a valid expression:)");
    EXPECT_EQ(size.find('\n'), std::string::npos) << size;
    EXPECT_NE(size.find("syntax error"), std::string::npos) << size;
    // The WIDTH of this pass is valid and the HEIGHT uses an undeclared name. The message
    // therefore shows that the two expressions are judged apart and that the faulty one is quoted.
    const std::string height = failure(
        "EffectISF",
        IsfSettings(
            R"({"INPUTS": [], "PASSES": [{"TARGET": "t", "WIDTH": "$WIDTH / 2", "HEIGHT": "$HEIGHT * nothing"}]})",
            "void main() { gl_FragColor = vec4(1.0); }"));
    EXPECT_EQ(height.substr(0, height.find(':') + 1),
              R"(The HEIGHT "$HEIGHT * nothing" of pass 0 ("t") is not a valid expression:)");
}

}  // namespace
}  // namespace Kelpin::Test
