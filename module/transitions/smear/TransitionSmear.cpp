/*
 * Smears each picture along its own motion matrix and cross-fades the two. The vertex shader turns
 * the matrix into a smear vector per vertex, and the generated fragment shader averages taps along
 * it in premultiplied colour. Processing adds both weighted results in a cleared scratch frame and
 * then writes the sum to the destination.
 */
#include <array>

#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>

#include "framework/Pass.h"
#include "ogl/EnableState.h"
#include "transitions/smear/SmearTransitions.h"

namespace Kelpin::Ogl {
namespace {

// The count sets both the number of taps written into the shader and the divisor, which keeps the
// brightness of the average.
constexpr int kTaps = 20;

// blur_step is the smear vector at the vertex: (u, v, 1) times v_blur.
const char* const kSmearVertex = R"glsl(
attribute vec4 vbo_xy_uv;
uniform mat3 v_blur;
varying vec2 TexCoord0;
varying vec2 blur_step;

void main() {
    TexCoord0 = vbo_xy_uv.xy;
    blur_step = (vec3(vbo_xy_uv.xy, 1.0) * v_blur).xy;
    gl_Position = vec4(vbo_xy_uv.zw, 0.0, 1.0);
}
)glsl";

const ShaderSourceKeeper program{"TransitionSmear", std::string(kSmearVertex), &BuildSmearFragmentSource,
                                 "TransitionSmear"};

}  // namespace

std::string BuildSmearFragmentSource() {
    // The step grows with the cube of the vector, so short smears stay fine.
    std::string source = R"glsl(
varying vec2 TexCoord0;
varying vec2 blur_step;
uniform sampler2D tex;
uniform float blend_alpha;

const float STEP_SCALE = 0.025;

void main() {
    vec2 step = blur_step * (blur_step.x * blur_step.x + blur_step.y * blur_step.y) * STEP_SCALE;
    vec2 coord = TexCoord0;
    vec4 sumColor = vec4(0.0);
    vec4 tap;
)glsl";
    // The first tap falls on the pixel itself, so 20 taps reach 19 steps back. A vector of length
    // 1 gives steps of 0.025 and a smear of 0.475; one of length 0.5 gives steps of 0.003125.
    for (int i = 0; i < kTaps; ++i) {
        source += R"glsl(
    tap = texture2D(tex, coord);
    sumColor += vec4(tap.rgb * tap.a, tap.a);
    coord -= step;)glsl";
    }
    source += "\n    sumColor = sumColor * blend_alpha / ";
    // The fixed format writes 20.000000, a float literal; a bare 20 would be an integer, by which
    // older GLSL does not divide a vec4.
    source += fmt::format("{:f}", static_cast<double>(kTaps));
    source += ";";
    source += R"glsl(
    gl_FragColor = sumColor;
}
)glsl";
    return source;
}

void TransitionSmear::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                 double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const auto pf = static_cast<float>(progress);
    std::array<float, 9> motionA{};
    std::array<float, 9> motionB{};
    settings.GetMatrices(motionA.data(), motionB.data(), pf);
    const FramePtr outgoing = first->FrameData()->ConvertToRGBA(storage);
    const FramePtr incoming = second->FrameData()->ConvertToRGBA(storage);

    // The two smeared pictures, premultiplied, add up to the mix in a scratch frame, which comes
    // out in straight colour.
    const FramePtr sum = Frame::CreateIntermediate(dst->GetColorSpace(), PixFmt::RGBA, dst->GetFrameInfo());
    storage.FBO().Attach(sum->GetFirstTexture());
    // The sum has to start from zero because the draws below add to what is there.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    {
        const EnableState blend(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        const Quad& quad = storage.Quad();
        ShaderProgram& smear = storage.MakeShader(program);
        smear.Uniform("tex", 0);
        const auto draw = [&](const Frame& picture, const std::array<float, 9>& motion, float weight) {
            smear.Uniform("v_blur", glm::make_mat3(motion.data()), true);
            smear.Uniform("blend_alpha", weight);
            picture.GetFirstTexture().Use(-1);
            quad.Activate();
            quad.Draw(smear);
        };
        // The weights add up to 1, so two opaque pictures give alpha 1: at progress 0.25 they are
        // 0.75 and 0.25.
        draw(*outgoing, motionA, 1 - pf);
        draw(*incoming, motionB, pf);
    }
    CopyUnpremultiplied(*dst, sum, storage);
}

}  // namespace Kelpin::Ogl
