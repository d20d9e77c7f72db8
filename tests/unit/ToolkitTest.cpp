// The GL toolkit: how tasks fail and stay apart, Frame::Draw, the prelude's mix, shader build
// failures, the colour models, the texture pool and the buffers that frames go up and come back in.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "GlTestSupport.h"
#include "PictureReference.h"
#include "TestHost.h"
#include "ogl/EnableState.h"
#include "ogl/Frame.h"
#include "ogl/Texture.h"

namespace Kelpin::Test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Small, odd and unequal sides, so that swapped width and height or a wrong row length show up in
// a comparison.
constexpr int kWidth = 5;
constexpr int kHeight = 3;

/// A frame of one colour made by a task.
Ogl::DataVideoPtr Filled(const std::array<float, 4>& color, int width = kWidth, int height = kHeight) {
    // The colour is captured by value because the task may run after this function has returned.
    return MakeFrameByTask(width, height, PixFmt::RGBA, [color](Ogl::Frame& target, const Ogl::ShaderStorage& storage) {
        storage.FBO().Attach(target.GetFirstTexture());
        glClearColor(color[0], color[1], color[2], color[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    });
}

// The pattern only supplies a picture of the right size; the function given to Map ignores its
// values and returns the one colour.
Image Solid(const std::array<float, 4>& color, int width = kWidth, int height = kHeight) {
    return Pattern(width, height).Map([&](const std::array<double, 4>&) {
        return std::array<double, 4>{color[0], color[1], color[2], color[3]};
    });
}

// Turns the outcome of a frame into text. A frame that rendered gives "no failure", so a test that
// expects a message fails with readable words and not with an uncaught exception.
std::string FailureOf(const Ogl::DataVideoPtr& frame) {
    try {
        frame->Wait();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no failure";
}

// An exception thrown by a task happens on the OpenGL thread but has to reach whoever reads the
// frame. The test also makes sure that the OpenGL thread survives it, by rendering another frame
// afterwards.
TEST(TaskFailure, ThrowingTaskFailsItsFrameOnTheReadersThreadAndTheNextFrameRenders) {
    const auto broken = MakeFrameByTask(kWidth, kHeight, PixFmt::RGBA, [](Ogl::Frame&, const Ogl::ShaderStorage&) {
        throw std::runtime_error("the picture is broken");
    });
    // Waits twice on the same frame: the failure must stay with the frame and not be used up by
    // its first reader.
    EXPECT_THROW(broken->Wait(), std::runtime_error);
    EXPECT_EQ(FailureOf(broken), "the picture is broken");
    // Every reader sees the same failure on its own thread, through the download as well.
    std::string otherReader;
    // The join comes before otherReader is read, so the two threads never touch the string at the
    // same time.
    std::thread([&] { otherReader = FailureOf(broken); }).join();
    EXPECT_EQ(otherReader, "the picture is broken");
    EXPECT_THROW(broken->DownloadRGBA8(), std::runtime_error);

    constexpr std::array<float, 4> kColor{0.2F, 0.4F, 0.6F, 0.8F};
    // An ordinary frame rendered after the failure, compared pixel by pixel.
    EXPECT_TRUE(PixelsNear(Download(Filled(kColor)), Solid(kColor)));
}

TEST(TaskFailure, FrameDependingOnAFailedFrameFailsWithoutRunningItsTask) {
    const auto broken = MakeFrameByTask(kWidth, kHeight, PixFmt::RGBA, [](Ogl::Frame&, const Ogl::ShaderStorage&) {
        throw std::invalid_argument("input lost");
    });
    // Captured by reference in a task, which is sound only because the test waits for the
    // dependent frame before it returns.
    bool dependentRan = false;
    const auto dependent = MakeFrameByTask(
        kWidth, kHeight, PixFmt::RGBA, [&](Ogl::Frame&, const Ogl::ShaderStorage&) { dependentRan = true; }, {broken});
    // And one step further down the chain.
    const auto grandchild =
        MakeFrameByTask(kWidth, kHeight, PixFmt::RGBA, [](Ogl::Frame&, const Ogl::ShaderStorage&) {}, {dependent});
    // Asks the last frame of the chain first. The message has to come through two levels
    // unchanged, without anyone having waited on the frames between.
    EXPECT_EQ(FailureOf(grandchild), "input lost");
    EXPECT_EQ(FailureOf(dependent), "input lost");
    // Read after both waits, so the task has either run by now or never will.
    EXPECT_FALSE(dependentRan);
}

TEST(TaskFailure, UploadOfTheWrongByteCountFailsTheFrame) {
    // 2 * 2 pixels of 4 bytes make 16, and 3 are given. Upload itself returns a frame, and the
    // complaint comes only from waiting on it.
    const auto frame = Ogl::DataVideoOGL::Upload(Conf::ColorSpace::BT709, PixFmt::RGBA, {2, 2, 1, 1}, {1, 2, 3});
    EXPECT_EQ(FailureOf(frame), "A 2x2 frame needs 16 bytes, not 3");
}

TEST(TaskFailure, TaskLeavingAGlErrorFailsItsFrameAndTheErrorDoesNotReachTheNextTask) {
    // Not a capability that glEnable knows, so GL records GL_INVALID_ENUM, which is 0x500, and
    // otherwise does nothing.
    constexpr GLenum kNoSuchCapability = 0xFFFF;
    const auto broken = MakeFrameByTask(kWidth, kHeight, PixFmt::RGBA,
                                        [](Ogl::Frame&, const Ogl::ShaderStorage&) { glEnable(kNoSuchCapability); });
    EXPECT_EQ(FailureOf(broken), "FunctionTask left GL error 0x500");

    GLenum errorSeenByNext = GL_NO_ERROR;
    // glGetError returns a recorded error and clears it. One left behind by the broken task would
    // be found here and blamed on the wrong task.
    RunAsTask([&](const Ogl::ShaderStorage&) { errorSeenByNext = glGetError(); });
    EXPECT_EQ(errorSeenByNext, static_cast<GLenum>(GL_NO_ERROR));
}

/// What a task finds when it starts.
struct GlState {
    bool blend = false;
    bool cull = false;
    GLint blendSource = 0;
    GLint blendDestination = 0;
    std::array<GLint, 4> viewport{};
    // The parameters as the Texture object reports them. The two fields below are asked from GL
    // itself, so a reset that reached only one side would show.
    Ogl::Texture::Params params;
    GLint minFilter = 0;
    GLint wrapS = 0;

    bool operator==(const GlState&) const = default;
};

// Reads the texture by its id and without binding it, so looking at the state does not change it.
GlState ReadState(const Ogl::Texture& texture) {
    GlState state;
    state.blend = glIsEnabled(GL_BLEND) == GL_TRUE;
    state.cull = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    glGetIntegerv(GL_BLEND_SRC_RGB, &state.blendSource);
    glGetIntegerv(GL_BLEND_DST_RGB, &state.blendDestination);
    glGetIntegerv(GL_VIEWPORT, state.viewport.data());
    state.params = texture.GetParams();
    glGetTextureParameteriv(texture.Id(), GL_TEXTURE_MIN_FILTER, &state.minFilter);
    glGetTextureParameteriv(texture.Id(), GL_TEXTURE_WRAP_S, &state.wrapS);
    return state;
}

// Three tasks run in turn: one notes the state, one leaves a mess, one notes the state again.
// Tasks share one GL context, so whatever is not undone would reach the next task.
TEST(TaskIsolation, BlendCullingViewportAndTextureTweaksEndWithTheTask) {
    const auto input = Upload(Pattern(kWidth, kHeight));
    // A draw into a frame of another size, so that a viewport left behind would show.
    Filled({0, 0, 0, 1}, kWidth + 2, kHeight + 4)->Wait();
    GlState before;
    MakeFrameByTask(
        kWidth, kHeight, PixFmt::RGBA,
        [&](Ogl::Frame&, const Ogl::ShaderStorage&) { before = ReadState(input->FrameData()->GetFirstTexture()); },
        {input})
        ->Wait();

    // Nobody waits on this frame directly. It is an input of the task that reads the state
    // afterwards, and that fixes the order.
    const auto messy =
        MakeFrameByTask(kWidth, kHeight, PixFmt::RGBA,
                        [&](Ogl::Frame& target, const Ogl::ShaderStorage& storage) {
                            storage.FBO().Attach(target.GetFirstTexture());
                            glEnable(GL_BLEND);
                            glBlendFunc(GL_ONE, GL_ONE);
                            glEnable(GL_CULL_FACE);
                            // Matches neither this target of 5 by 3 nor the larger frame drawn
                            // before.
                            glViewport(1, 2, 3, 4);
                            // Nearest filtering and repeating are both different from the
                            // defaults, linear and clamped to the edge, that are expected of the
                            // input before and after.
                            input->FrameData()->GetFirstTexture().Tweak({GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT});
                        },
                        {input});
    GlState after;
    MakeFrameByTask(
        kWidth, kHeight, PixFmt::RGBA,
        [&](Ogl::Frame&, const Ogl::ShaderStorage&) { after = ReadState(input->FrameData()->GetFirstTexture()); },
        {messy})
        ->Wait();

    // The starting state is checked against fixed values first. Otherwise a mess left by an
    // earlier test could make before and after equal and both wrong.
    EXPECT_FALSE(before.blend);
    EXPECT_FALSE(before.cull);
    EXPECT_EQ(before.params, Ogl::Texture::Params{});
    EXPECT_EQ(before.minFilter, GL_LINEAR);
    EXPECT_EQ(before.wrapS, GL_CLAMP_TO_EDGE);
    // Compared field by field, so that a failure names the piece of state that leaked.
    EXPECT_EQ(after.blend, before.blend);
    EXPECT_EQ(after.cull, before.cull);
    EXPECT_EQ(after.blendSource, before.blendSource);
    EXPECT_EQ(after.blendDestination, before.blendDestination);
    EXPECT_EQ(after.viewport, before.viewport);
    EXPECT_EQ(after.params, before.params);
    EXPECT_EQ(after.minFilter, before.minFilter);
    EXPECT_EQ(after.wrapS, before.wrapS);
}

TEST(FrameDraw, WithOpacityBlendsAllFourChannelsAndDrawsNothingAtZero) {
    const Image below = Pattern(kWidth, kHeight, 1);
    const Image above = Pattern(kWidth, kHeight, 2);
    const auto belowFrame = Upload(below);
    const auto aboveFrame = Upload(above);
    for (const float opacity : {0.0F, 0.25F, 0.6F, 1.0F}) {
        const auto result = MakeFrameByTask(kWidth, kHeight, PixFmt::RGBA,
                                            [&](Ogl::Frame& target, const Ogl::ShaderStorage& storage) {
                                                storage.FBO().Attach(target.GetFirstTexture());
                                                // Drawn without an opacity, the lower picture simply
                                                // replaces what the new target held.
                                                belowFrame->FrameData()->Draw(storage.Quad(), storage);
                                                aboveFrame->FrameData()->Draw(storage.Quad(), storage, opacity);
                                            },
                                            {belowFrame, aboveFrame});
        // At opacity 0 nothing may be drawn, so the lower picture has to come back exactly. For
        // the others a difference of 1 in 255 is allowed for rounding. Alpha is mixed like the
        // colours.
        const Image expected = opacity == 0 ? below : MixPictures(below, above, opacity);
        EXPECT_TRUE(PixelsNear(Download(result), expected, opacity == 0 ? 0 : 1)) << "opacity " << opacity;
    }
}

// The counterpart of the test above: without an opacity, Draw must leave blending as the caller
// set it up, so that the caller can choose how the picture is combined.
TEST(FrameDraw, WithoutOpacityKeepsTheCallersBlendState) {
    const Image below = Pattern(kWidth, kHeight, 1);
    const Image above = Pattern(kWidth, kHeight, 2);
    const auto belowFrame = Upload(below);
    const auto aboveFrame = Upload(above);
    const auto result = MakeFrameByTask(kWidth, kHeight, PixFmt::RGBA,
                                        [&](Ogl::Frame& target, const Ogl::ShaderStorage& storage) {
                                            storage.FBO().Attach(target.GetFirstTexture());
                                            belowFrame->FrameData()->Draw(storage.Quad(), storage);
                                            // Made only after the lower picture is drawn, so that
                                            // this first draw replaces and the second one adds.
                                            // Blending is on for as long as the object lives.
                                            const Ogl::EnableState blend(GL_BLEND);
                                            glBlendFunc(GL_ONE, GL_ONE);
                                            aboveFrame->FrameData()->Draw(storage.Quad(), storage);
                                        },
                                        {belowFrame, aboveFrame});
    Image sum = below;
    for (std::size_t i = 0; i < sum.rgba.size(); ++i) {
        // The target cannot hold more than 1, so 200 + 100 ends at 255 there. The expected value
        // needs the same limit before it is compared.
        sum.rgba[i] = ToByte((below.rgba[i] + above.rgba[i]) / 255.0);
    }
    // Adding whole bytes needs no rounding, so no tolerance is given.
    EXPECT_TRUE(PixelsNear(Download(result), sum, 0));
}

// A draw with opacity blends in its own way, so it must save the caller's switch, factors,
// equation and colour, and put them back.
TEST(FrameDraw, WithOpacityHandsTheCallersBlendStateBack) {
    const auto picture = Upload(Pattern(kWidth, kHeight));
    struct Blend {
        bool enabled;
        GLint source;
        GLint destination;
        GLint equation;
        std::array<GLfloat, 4> color;
    };
    // Reads from GL and not from any record kept by the toolkit, so it shows what the next draw
    // would really use.
    auto read = [] {
        Blend blend{glIsEnabled(GL_BLEND) == GL_TRUE, 0, 0, 0, {}};
        glGetIntegerv(GL_BLEND_SRC_RGB, &blend.source);
        glGetIntegerv(GL_BLEND_DST_RGB, &blend.destination);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &blend.equation);
        glGetFloatv(GL_BLEND_COLOR, blend.color.data());
        return blend;
    };
    Blend callers{};
    Blend afterDraw{};
    MakeFrameByTask(kWidth, kHeight, PixFmt::RGBA,
                    [&](Ogl::Frame& target, const Ogl::ShaderStorage& storage) {
                        storage.FBO().Attach(target.GetFirstTexture());
                        glEnable(GL_BLEND);
                        // The factors, the equation and the colour all differ from the GL
                        // defaults. Putting the defaults back in place of the caller's values
                        // would therefore fail the test.
                        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                        glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
                        glBlendColor(0.1F, 0.2F, 0.3F, 0.4F);
                        // Taken after the calls and not copied from their arguments, so both sides
                        // of the comparison are values as GL reports them.
                        callers = read();
                        picture->FrameData()->Draw(storage.Quad(), storage, 0.5F);
                        afterDraw = read();
                    },
                    {picture})
        ->Wait();
    EXPECT_EQ(afterDraw.enabled, callers.enabled);
    EXPECT_EQ(afterDraw.source, callers.source);
    EXPECT_EQ(afterDraw.destination, callers.destination);
    EXPECT_EQ(afterDraw.equation, callers.equation);
    EXPECT_EQ(afterDraw.color, callers.color);
}

TEST(TextureBinding, UseOfMinusOneBindsUnitZeroAndTweakDisturbsNoBinding) {
    const auto first = Upload(Pattern(kWidth, kHeight, 1));
    const auto second = Upload(Pattern(kWidth, kHeight, 2));
    GLint boundAfterUse = 0;
    GLint boundAfterTweak = 0;
    GLint activeAfterTweak = 0;
    MakeFrameByTask(kWidth, kHeight, PixFmt::RGBA,
                    [&](Ogl::Frame&, const Ogl::ShaderStorage&) {
                        // GL_TEXTURE_BINDING_2D is asked for the active unit, so unit 0 is made
                        // active before anything is bound or read.
                        glActiveTexture(GL_TEXTURE0);
                        first->FrameData()->GetFirstTexture().Use(-1);
                        glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundAfterUse);
                        // Tweaks another texture than the bound one. Had it bound that texture to
                        // change it, the query below would find the second id in place of the
                        // first.
                        second->FrameData()->GetFirstTexture().Tweak(Ogl::Texture::Params::Nearest());
                        glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundAfterTweak);
                        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeAfterTweak);
                    },
                    {first, second})
        ->Wait();
    const auto firstId = static_cast<GLint>(first->FrameData()->GetFirstTexture().Id());
    EXPECT_EQ(boundAfterUse, firstId);
    EXPECT_EQ(boundAfterTweak, firstId);
    EXPECT_EQ(activeAfterTweak, GL_TEXTURE0);
}

/// kelpin_mixRGBA_(a, b, t) as the GPU computes it, at float precision.
std::array<float, 4> MixOnGpu(const glm::vec4& a, const glm::vec4& b, float t) {
    // Static, so the sources are put together once and shared by every call. The mixing function
    // is not defined in this text; it comes from the prelude.
    static const Ogl::ShaderSources program{"Test_MixRGBA", Ogl::VShader::Id::FullFrame, std::string(R"glsl(
uniform vec4 a;
uniform vec4 b;
uniform float t;

void main() {
    gl_FragColor = kelpin_mixRGBA_(a, b, t);
}
)glsl"),
                                            "ToolkitTest"};
    std::array<float, 4> result{};
    RunAsTask([&](const Ogl::ShaderStorage& storage) {
        // One pixel of 32-bit floats. An 8-bit target would round to steps of 1/255 and hide the
        // small differences these tests look for.
        const auto target = Ogl::Texture::Create(1, 1, GL_RGBA32F);
        storage.FBO().Attach(*target);
        const Ogl::ShaderProgram& shader = storage.MakeShader(program);
        shader.Uniform("a", a);
        shader.Uniform("b", b);
        shader.Uniform("t", t);
        // The quad has to be activated before it is drawn, and the uniforms are set before the
        // draw that reads them.
        storage.Quad().Activate();
        storage.Quad().Draw(shader);
        const auto pixels = target->DownloadRGBAFloat();
        std::copy(pixels.begin(), pixels.end(), result.begin());
    });
    return result;
}

std::array<float, 4> AsArray(const glm::vec4& value) {
    return {value.r, value.g, value.b, value.a};
}

// Compares without a tolerance, so a formula that multiplies by an alpha and divides by it again
// must not let its rounding show at the ends. In the third pair a has alpha 0, and in the fourth b
// has; at those ends the mixed alpha is 0 and dividing by it would give no number.
TEST(MixRGBA, IsExactlyAAtZeroAndBAtOne) {
    const std::array<std::pair<glm::vec4, glm::vec4>, 4> pairs{{
        {{0.1F, 0.7F, 0.3F, 0.3F}, {0.9F, 0.2F, 0.55F, 0.7F}},
        {{0.123F, 0.456F, 0.789F, 0.77F}, {0.0F, 1.0F, 0.5F, 1.0F}},
        {{0.333F, 0.111F, 0.999F, 0.0F}, {0.25F, 0.75F, 0.6F, 0.1F}},
        {{0.7F, 0.3F, 0.2F, 0.13F}, {0.3F, 0.6F, 0.9F, 0.0F}},
    }};
    for (const auto& [a, b] : pairs) {
        EXPECT_EQ(MixOnGpu(a, b, 0), AsArray(a));
        EXPECT_EQ(MixOnGpu(a, b, 1), AsArray(b));
    }
}

TEST(MixRGBA, IsAPlainMixForEqualAlphasAndATransparentPixelLendsNoColour) {
    // Between the ends the GPU may round differently from glm, so these comparisons allow a small
    // error.
    constexpr float kTolerance = 1e-5F;
    const glm::vec4 a{0.1F, 0.7F, 0.3F, 0.6F};
    const glm::vec4 b{0.9F, 0.2F, 0.5F, 0.6F};
    for (const float t : {0.25F, 0.5F, 0.8F}) {
        // Both alphas are 0.6, so weighting by alpha cancels out and the result must be the
        // ordinary mix.
        const auto mixed = MixOnGpu(a, b, t);
        const glm::vec4 plain = glm::mix(a, b, t);
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(mixed[c], plain[c], kTolerance) << "t " << t << " channel " << c;
        }

        // Bright magenta but fully transparent, so any colour it lends to the mix is easy to see.
        const glm::vec4 clear{1.0F, 0.0F, 1.0F, 0.0F};
        const auto overClear = MixOnGpu(clear, b, t);
        const auto underClear = MixOnGpu(a, clear, t);
        // The colour must be that of the visible pixel for every t, so only three channels are
        // compared here.
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(overClear[c], b[c], kTolerance) << "t " << t << " channel " << c;
            EXPECT_NEAR(underClear[c], a[c], kTolerance) << "t " << t << " channel " << c;
        }
        // Only alpha fades. For t = 0.25 it is 0.6 * 0.25 = 0.15 when b comes in over the clear
        // pixel, and 0.6 * 0.75 = 0.45 when a goes out.
        EXPECT_NEAR(overClear[3], b.a * t, kTolerance);
        EXPECT_NEAR(underClear[3], a.a * (1 - t), kTolerance);
    }
}

/// One of the prelude's colour-model conversions of `input`, as the GPU computes it.
glm::vec3 ColourModelOnGpu(const std::string& function, const glm::vec3& input) {
    // One program for each conversion, kept between calls because the table of colours asks for
    // every function many times.
    static std::map<std::string, std::unique_ptr<Ogl::ShaderSources>> programs;
    // Creates an empty entry the first time a function is asked for; the check below then fills
    // it. The function is part of the program's name because such programs are found by name
    // alone, and a shared name would bring back the first conversion.
    auto& program = programs[function];
    if (!program) {
        program = std::make_unique<Ogl::ShaderSources>(
            "Test_" + function, Ogl::VShader::Id::FullFrame,
            "uniform vec3 c;\n\nvoid main() {\n    gl_FragColor = vec4(" + function + "(c), 1.0);\n}\n", "ToolkitTest");
    }
    glm::vec3 result{};
    RunAsTask([&](const Ogl::ShaderStorage& storage) {
        const auto target = Ogl::Texture::Create(1, 1, GL_RGBA32F);
        storage.FBO().Attach(*target);
        const Ogl::ShaderProgram& shader = storage.MakeShader(*program);
        shader.Uniform("c", input);
        storage.Quad().Activate();
        storage.Quad().Draw(shader);
        const auto pixels = target->DownloadRGBAFloat();
        // The fourth value is the constant alpha of the test program and carries no result.
        result = {pixels[0], pixels[1], pixels[2]};
    });
    return result;
}

TEST(ColourModels, HueSaturationValueAndLightnessMatchTheHexconeInEverySector) {
    struct Case {
        glm::vec3 rgb;
        glm::vec3 hsv;
        glm::vec3 hsl;
    };
    // Hue in turns: red 0, yellow 1/6, green 1/3, cyan 1/2, blue 2/3, magenta 5/6; between two
    // corners one channel runs linearly from the largest to the smallest or back.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 1}, {0, 1, 0.5}},
        {{1, 0.5, 0}, {1.0 / 12, 1, 1}, {1.0 / 12, 1, 0.5}},
        {{1, 1, 0}, {1.0 / 6, 1, 1}, {1.0 / 6, 1, 0.5}},
        {{0, 1, 0}, {1.0 / 3, 1, 1}, {1.0 / 3, 1, 0.5}},
        {{0, 1, 1}, {0.5, 1, 1}, {0.5, 1, 0.5}},
        {{0.4, 0.6, 0.8}, {7.0 / 12, 0.5, 0.8}, {7.0 / 12, 0.5, 0.6}},
        {{0, 0, 1}, {2.0 / 3, 1, 1}, {2.0 / 3, 1, 0.5}},
        {{1, 0, 1}, {5.0 / 6, 1, 1}, {5.0 / 6, 1, 0.5}},
        {{0.6, 0.45, 0.54}, {0.9, 0.25, 0.6}, {0.9, 0.15 / 0.95, 0.525}},
        {{0.3, 0.3, 0.3}, {0, 0, 0.3}, {0, 0, 0.3}},
    };
    // Two rows worked out. For (0.4, 0.6, 0.8) the spread is 0.4, so the hue is (4 + (0.4 - 0.6) /
    // 0.4) / 6 = 7/12 and the HSV saturation 0.4 / 0.8 = 0.5. For (0.6, 0.45, 0.54) the hue is
    // (0.45 - 0.54) / 0.15 / 6 = -0.1, which one more turn makes 0.9. Grey has no spread to divide
    // by and must give 0 for hue and saturation.
    constexpr float kTolerance = 1e-5F;
    // Every component must be close. The hue is compared as a plain number and not round the
    // circle, so red has to come out as 0 and not as 1.
    const auto near = [&](const glm::vec3& actual, const glm::vec3& expected) {
        return glm::all(glm::lessThanEqual(glm::abs(actual - expected), glm::vec3(kTolerance)));
    };
    const auto text = [](const glm::vec3& v) { return fmt::format("({}, {}, {})", v.x, v.y, v.z); };
    for (const Case& c : cases) {
        const std::string name = text(c.rgb);
        // The conversion in the message is run again, but only when the check fails, since the
        // streamed text is not evaluated otherwise.
        EXPECT_TRUE(near(ColourModelOnGpu("kelpin_RGB2HSV_", c.rgb), c.hsv))
            << name << " to HSV gives " << text(ColourModelOnGpu("kelpin_RGB2HSV_", c.rgb));
        EXPECT_TRUE(near(ColourModelOnGpu("kelpin_HSV2RGB_", c.hsv), c.rgb))
            << name << " from HSV gives " << text(ColourModelOnGpu("kelpin_HSV2RGB_", c.hsv));
        EXPECT_TRUE(near(ColourModelOnGpu("kelpin_RGB2HSL_", c.rgb), c.hsl))
            << name << " to HSL gives " << text(ColourModelOnGpu("kelpin_RGB2HSL_", c.rgb));
        EXPECT_TRUE(near(ColourModelOnGpu("kelpin_HSL2RGB_", c.hsl), c.rgb))
            << name << " from HSL gives " << text(ColourModelOnGpu("kelpin_HSL2RGB_", c.hsl));
    }
}

TEST(ShaderBuild, FailureNamesTheProgramAndGivesTheDriversLogAtTheProgramsOwnLine) {
    struct Case {
        const char* name;
        // The vertex stage is either one of the built-in shaders, given by its id, or a text of
        // its own.
        std::variant<Ogl::VShader::Id, std::string> vertex;
        std::string fragment;
        const char* stage;
    };
    // The undeclared name sits on line 3 of each broken text.
    const std::string brokenVertex =
        "attribute vec4 vbo_xy_uv;\nvoid main() {\n    gl_Position = undeclaredInVertex;\n}\n";
    const std::string brokenFragment =
        "void main() {\n    vec4 color = vec4(1.0);\n    gl_FragColor = undeclaredInFragment;\n}\n";
    const std::string fine = "void main() {\n    gl_FragColor = vec4(1.0);\n}\n";
    // Each case breaks one stage only, so the stage named in the message can be told apart.
    const std::array cases{
        Case{"Test_BrokenFragment", Ogl::VShader::Id::FullFrame, brokenFragment, "fragment"},
        Case{"Test_BrokenVertex", brokenVertex, fine, "vertex"},
    };
    for (const auto& item : cases) {
        std::string message;
        try {
            // The exception is thrown inside the task and caught out here, so RunAsTask has to
            // carry it back to the calling thread.
            RunAsTask([&](const Ogl::ShaderStorage& storage) {
                storage.MakeShader(Ogl::ShaderSources{item.name, item.vertex, item.fragment, "ToolkitTest"});
            });
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
        // The first line, which is all that many callers show, carries the driver's first error.
        EXPECT_THAT(message, StartsWith(fmt::format("Program \"{}\": the {} shader does not compile: 0:3(", item.name,
                                                    item.stage)));
        // The stage is a C string, so it is compared through std::string; == on two pointers would
        // compare addresses.
        const std::string undeclared =
            item.stage == std::string("vertex") ? "undeclaredInVertex" : "undeclaredInFragment";
        // Looks only at the text before the first line break. If there is none, find returns npos
        // and the whole message is used.
        EXPECT_THAT(message.substr(0, message.find('\n')), HasSubstr(undeclared));
        EXPECT_THAT(message, HasSubstr("0:3(")) << "the log should count the program's own lines";
    }
    // A failed build keeps nothing, and the same name still builds once its text is sound.
    bool built = false;
    RunAsTask([&](const Ogl::ShaderStorage& storage) {
        // Had the failed program stayed under its name, the next request for that name would find
        // it and never compile the corrected text.
        EXPECT_FALSE(storage.HasShader("Test_BrokenVertex"));
        built =
            storage.MakeShader(Ogl::ShaderSources{"Test_BrokenVertex", Ogl::VShader::Id::FullFrame, fine, ""}).Id() !=
            0;
    });
    EXPECT_TRUE(built);
}

// Programs made by FromText are told apart by name and text together. All three here share a name,
// so only the text can decide.
TEST(ShaderStorage, ProgramsOfGivenTextAreFoundOnlyForTheSameTexts) {
    // Names made from a hash of the text may be equal for different texts.
    const auto given = [](const std::string& fragment) {
        return Ogl::ShaderSources::FromText("Test_OneName", Ogl::VShader::Id::FullFrame, fragment, "ToolkitTest");
    };
    const std::string one = "void main() { gl_FragColor = vec4(1.0); }";
    const std::string other = "void main() { gl_FragColor = vec4(0.5); }";
    const auto first = given(one);
    const auto second = given(other);
    // A separate object with the same text as the first, so it must be matched by content and not
    // by address.
    const auto again = given(one);
    RunAsTask([&](const Ogl::ShaderStorage& storage) {
        const GLuint firstId = storage.MakeShader(first).Id();
        EXPECT_NE(storage.MakeShader(second).Id(), firstId);
        EXPECT_EQ(storage.MakeShader(again).Id(), firstId);
        // The module's own programs are found by name alone, as before.
        const Ogl::ShaderSources own{"Test_OneName", Ogl::VShader::Id::FullFrame, other, "ToolkitTest"};
        // Made with the constructor and not with FromText. Sharing the name must not bring back
        // the program that was given as text.
        EXPECT_NE(storage.MakeShader(own).Id(), firstId);
    });
}

// Counts inside a task. Tasks queued earlier, such as those that hand textures back, have run by
// then, and the pool is read on its own thread.
std::size_t LiveTextures() {
    std::size_t live = 0;
    RunAsTask([&](const Ogl::ShaderStorage&) { live = Ogl::OglManager::GetInstance().Pool().LiveCount(); });
    return live;
}

// Follows one texture through the pool: taken, handed back, taken again for a frame of the same
// size, and freed by Finish.
TEST(TexturePool, ReusesTexturesAndCountsEveryOneBack) {
    // Empties the pool before counting. The count is then only a starting point and not assumed to
    // be zero, since textures may be in use elsewhere.
    Ogl::OglManager::GetInstance().Finish();
    const std::size_t start = LiveTextures();
    // An unusual size, so that the pool has no other texture of that shape to hand out.
    constexpr int kOddWidth = 13;
    constexpr int kOddHeight = 7;
    GLuint firstId = 0;
    {
        auto frame = Upload(Pattern(kOddWidth, kOddHeight));
        // The id is read only after the upload has run, when the frame is sure to have its
        // texture.
        frame->Wait();
        firstId = frame->FrameData()->GetFirstTexture().Id();
        std::vector<Ogl::DataVideoPtr> more;
        more.reserve(4);
        // Widths 5 to 8, so no two of the frames share a shape.
        for (int i = 0; i < 4; ++i) {
            more.push_back(Upload(Pattern(kWidth + i, kHeight)));
        }
        for (const auto& other : more) {
            other->Wait();
        }
        // One texture for the odd frame and one for each of the four others.
        EXPECT_EQ(LiveTextures(), start + 5);
    }
    // The frames were let go on this thread; their textures go back on the OpenGL thread, by
    // work queued before the count.
    EXPECT_EQ(LiveTextures(), start);

    auto again = Upload(Pattern(kOddWidth, kOddHeight));
    again->Wait();
    // The same id shows that the texture came out of the pool and was not made anew.
    EXPECT_EQ(again->FrameData()->GetFirstTexture().Id(), firstId);
    // Let go before Finish, so that the texture is back in the pool and gets freed with the rest.
    again.reset();
    // Finish keeps none for reuse.
    Ogl::OglManager::GetInstance().Finish();
    EXPECT_EQ(LiveTextures(), start);
    // Starts at 1, so that the 0 expected below can only have come from the task.
    std::size_t pooled = 1;
    RunAsTask([&](const Ogl::ShaderStorage&) { pooled = Ogl::OglManager::GetInstance().Pool().PooledBytes(); });
    EXPECT_EQ(pooled, 0U);
}

TEST(TexturePool, KeepsArrayTexturesApartFromPlainOnesAndCountsTheirLayers) {
    RunAsTask([](const Ogl::ShaderStorage&) {
        // A pool of its own, apart from the manager's, so the byte counts are those of this test
        // alone. Its limit of 2^30 bytes is far out of reach here.
        Ogl::TexturePool pool(std::size_t{1} << 30);
        const GLuint plain = pool.Take(6, 3, GL_RGBA32F);
        pool.Give(plain, 6, 3, GL_RGBA32F);
        // Same width, height and format, but with 8 layers. A texture's kind is fixed once it is
        // made, so the pool has to keep the layer count as part of the shape.
        const GLuint layered = pool.Take(6, 3, GL_RGBA32F, 8);
        EXPECT_NE(layered, plain) << "a plain texture handed out for an array one";
        pool.Give(layered, 6, 3, GL_RGBA32F, 8);
        // An RGBA32F texel takes 16 bytes, so a layer is 6 * 3 * 16 = 288 bytes. One plain texture
        // and eight layers make 9 * 288 = 2592.
        EXPECT_EQ(pool.PooledBytes(), std::size_t{6} * 3 * 16 * (1 + 8));
        EXPECT_EQ(pool.Take(6, 3, GL_RGBA32F), plain);
        // Given back first, since Clear can only free what the pool holds at that moment.
        pool.Give(plain, 6, 3, GL_RGBA32F);
        pool.Clear();
    });
}

// Age is counted in textures given back and not in time. The byte limit is never reached here, so
// whatever is freed has gone by its age.
TEST(TexturePool, KeepsATextureOnlyUntilAFewDozenOthersHaveComeBack) {
    RunAsTask([](const Ogl::ShaderStorage&) {
        constexpr std::size_t kLimit = std::size_t{1} << 30;
        Ogl::TexturePool pool(kLimit);
        constexpr int kRows = 5;
        // An RGBA8 texel takes 4 bytes.
        const auto bytes = [](int width) { return static_cast<std::size_t>(width) * kRows * 4; };
        // Sizes asked for once each, as the target of a pass that follows an animated value is.
        const auto giveOthers = [&](int count, int firstWidth) {
            // Every width is new to the pool, so each turn makes a texture and gives it back, and
            // each one counts as a return since the kept texture's own.
            for (int i = 0; i < count; ++i) {
                pool.Give(pool.Take(firstWidth + i, kRows, GL_RGBA8), firstWidth + i, kRows, GL_RGBA8);
            }
        };
        constexpr auto kIdle = static_cast<int>(Ogl::TexturePool::kIdleGives);
        const GLuint kept = pool.Take(7, kRows, GL_RGBA8);
        pool.Give(kept, 7, kRows, GL_RGBA8);
        // Exactly kIdleGives others come back, the most that the kept texture may sit through.
        // Taking it out and giving it back then starts its count again.
        giveOthers(kIdle, 100);
        EXPECT_EQ(pool.Take(7, kRows, GL_RGBA8), kept) << "taken again while few others came back";
        pool.Give(kept, 7, kRows, GL_RGBA8);
        // One more than before, which is what drops the texture of width 7. The widths start at
        // 1000 to stay clear of the first series from 100.
        giveOthers(kIdle + 1, 1000);
        // Only the last kIdleGives + 1 given are kept: the first ones, and the one of width 7, are
        // freed.
        std::size_t expected = 0;
        // The sum over the second series alone. Anything left of the first series or of width 7
        // would make the pool's count larger.
        for (int i = 0; i < kIdle + 1; ++i) {
            expected += bytes(1000 + i);
        }
        EXPECT_EQ(pool.PooledBytes(), expected);
        pool.Clear();
        EXPECT_EQ(pool.PooledBytes(), 0U);
    });
}

// The host's raw frames go round in buffers: an upload hands its pixels back once they are on the
// GPU, and a read-back fills a buffer it is given, keeping its memory.
TEST(FrameBuffers, AnUploadGivesItsPixelsBackAndAReadBackFillsTheBufferItIsGiven) {
    const Image picture = Pattern(kWidth, kHeight);
    // Carries the pixels from the callback to this thread, whichever thread the callback runs on.
    std::promise<std::vector<uint8_t>> givenBack;
    auto frame =
        Ogl::DataVideoOGL::Upload(Conf::ColorSpace::BT709, PixFmt::RGBA, {kWidth, kHeight, 1, 1}, picture.rgba,
                                  [&](std::vector<uint8_t> pixels) { givenBack.set_value(std::move(pixels)); });
    auto pixels = givenBack.get_future();
    // The limit turns a callback that never comes into a failure. The test has to stop here then,
    // because get would wait for ever.
    ASSERT_EQ(pixels.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    std::vector<uint8_t> buffer = pixels.get();
    EXPECT_EQ(buffer, picture.rgba);

    // Cleared first, so that the comparison after the download can only succeed if the pixels were
    // really written.
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    const uint8_t* memory = buffer.data();
    frame->DownloadRGBA8(buffer);
    EXPECT_EQ(buffer, picture.rgba);
    // The buffer already has the right size, so filling it must not allocate. The same address
    // shows that it kept its memory.
    EXPECT_EQ(buffer.data(), memory);
}

/// Sets an environment variable for the programs started meanwhile, and gives the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        if (old != nullptr) {
            // Copied before setenv is called, because the pointer from getenv may no longer be
            // valid once the variable changes.
            old_ = old;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
        // A variable that was not set is removed again. Setting it to an empty text would not be
        // the same state.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // A copy would restore the old value a second time, possibly after someone else had set a new
    // one.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object. The callers here pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// A program may end while frames are still on their way to the GPU. The driver frees tables it
// built on first use from exit handlers, which run before the manager's own end only if they were
// registered after it; the transfers still running must not find them gone.
TEST(ProgramExit, FramesStillUploadingWhenTheProgramEndsDoNotCrashIt) {
    // In this style the test program is started afresh for the death test. A plain fork would copy
    // only the calling thread, and the child would be without a running OpenGL thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr int kInFlight = 300;
    // The program that exits is started again: these make its allocator fill what it frees with a
    // pattern at once, so that memory read after it was freed shows.
    ScopedEnvironment noCache("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0");
    // glibc reads both variables when a program starts, so they act on the restarted child and
    // leave this process as it was. They must be set before EXPECT_EXIT and stay set until it is
    // done.
    ScopedEnvironment perturb("MALLOC_PERTURB_", "165");
    EXPECT_EXIT(
        {
            // RGB frames are converted on their way up; the first is complete before the rest go.
            Download(Upload(Pattern(kWidth, kHeight), true));
            std::vector<Ogl::DataVideoPtr> inFlight;
            for (int i = 0; i < kInFlight; ++i) {
                // Not waited for, so many of the 300 uploads should still be queued or running
                // when exit is called. std::exit runs exit handlers and the destructors of static
                // objects but does not unwind the stack, so this vector is never destroyed and
                // still holds its frames.
                inFlight.push_back(Upload(Pattern(kWidth, kHeight, i), true));
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The same ending as above, but with drawing and shader building under way in place of uploads.
TEST(ProgramExit, FramesStillDrawingWhenTheProgramEndsDoNotCrashIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Fewer frames than in the upload test, since each of them has a program of its own to build.
    constexpr int kInFlight = 60;
    constexpr int kSide = 16;
    ScopedEnvironment noCache("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0");
    ScopedEnvironment perturb("MALLOC_PERTURB_", "165");
    // Each frame draws with a program of its own, which the driver compiles as it draws.
    const auto drawing = [](int number) {
        // The number is captured by value because the tasks run after the loop has moved on.
        return [number](Ogl::Frame& target, const Ogl::ShaderStorage& storage) {
            // The text goes through fmt, so braces that belong to the shader are doubled. The
            // number 3 gives TexCoord0 * 3.0 and float(3), so each number makes a different text.
            const std::string fragment = fmt::format(R"glsl(
varying vec2 TexCoord0;

void main() {{
    gl_FragColor = vec4(TexCoord0 * {0}.0, fract(sqrt(float({0}))), 1.0);
}}
)glsl",
                                                     number);
            // The number is in the name as well, because programs made this way are found by name.
            // With one shared name only the first would be compiled.
            auto& program = storage.MakeShader(Ogl::ShaderSources{
                fmt::format("ProgramExit_{}", number), Ogl::VShader::Id::FullFrame, fragment, "ToolkitTest"});
            storage.FBO().Attach(target.GetFirstTexture());
            storage.Quad().Activate();
            storage.Quad().Draw(program);
        };
    };
    EXPECT_EXIT(
        {
            MakeFrameByTask(kSide, kSide, PixFmt::RGBA, drawing(0))->Wait();
            std::vector<Ogl::DataVideoPtr> inFlight;
            for (int i = 1; i <= kInFlight; ++i) {
                // Counts from 1 because program 0 was drawn and waited for first. What the driver
                // builds on its first draw therefore exists already when these are still running.
                inFlight.push_back(MakeFrameByTask(kSide, kSide, PixFmt::RGBA, drawing(i)));
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace Kelpin::Test
