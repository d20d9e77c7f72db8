#include <algorithm>
#include <string>

#include "framework/Pass.h"
#include "ogl/EnableState.h"
#include "transitions/composite/CompositeTransitions.h"

namespace Kelpin::Ogl {
namespace {

// With one picture blurred, its down pass is summed in the mix itself, which reads the sharp one
// as it is. With both, each picture's share of the mix is drawn straight into the destination, the
// second added to the first by blending, so that no blurred picture waits in a frame of its own:
// the only frame besides the output is the blur's, between its across pass and the down pass
// here. The shares are those of the mix of the two pictures weighted by their alphas, which the
// blur leaves as they are, so that both draws work them out from the inputs. Kernels reach the
// fragments as flat values, which the software renderer reads once a triangle.
const std::string kShareVertex = VShader::FullFrameWithFlats({{"int", "size", "taps"},
                                                              {"float", "sigma", "exponent"},
                                                              {"float", "norm", "scale"},
                                                              {"float", "spacing", "step"},
                                                              {"float", "amount", "t"},
                                                              {"bool", "isFirst", "first"},
                                                              {"bool", "withOther", "addOther"}});

// The picture `tex`, summed down by the kernel (none for a sharp picture), times its share of the
// mix with the picture `other` at `t`, and, when `addOther` is set, `other` times its own share,
// with the mix's alpha. The blur keeps each pixel's alpha, so that the picture's own is its centre
// sample's.
const ShaderSourceKeeper shareProgram{"TransitionBlur_share", kShareVertex, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform sampler2D other;
flat in int taps;
flat in float exponent;
flat in float scale;
flat in float step;
flat in float t;
flat in int first;
flat in int addOther;

void main() {
    vec4 centre = texture2D(tex, TexCoord0);
    vec3 sum = centre.rgb;
    for (int i = 1; i <= taps; ++i) {
        float weight = exp(exponent * float(i * i));
        vec2 forward = TexCoord0;
        vec2 backward = TexCoord0;
        forward.y += step * float(i);
        backward.y -= step * float(i);
        sum += (texture2D(tex, forward).rgb + texture2D(tex, backward).rgb) * weight;
    }
    vec4 otherSample = texture2D(other, TexCoord0);
    float otherAlpha = otherSample.a;
    float alphaFirst = first != 0 ? centre.a : otherAlpha;
    float alphaSecond = first != 0 ? otherAlpha : centre.a;
    float weightFirst = clamp(alphaFirst, 0.0, 1.0) * (1.0 - t);
    float weightBoth = weightFirst + clamp(alphaSecond, 0.0, 1.0) * t;
    float shareFirst = weightBoth > 0.0 ? weightFirst / weightBoth : 1.0 - t;
    shareFirst = t <= 0.0 ? 1.0 : (t >= 1.0 ? 0.0 : shareFirst);
    float share = first != 0 ? shareFirst : 1.0 - shareFirst;
    vec3 colour = sum * scale * share;
    if (addOther != 0) {
        colour += otherSample.rgb * (1.0 - share);
    }
    gl_FragColor = vec4(colour, mix(alphaFirst, alphaSecond, t));
}
)glsl",
                                      "TransitionBlur"};

/// The blur radius, as a share of the longer side, that gives a width of 0.5 texel at amount 0
/// and about 2.2 texels at amount 1.
double BlurRadius(double amount, const Conf::FrameInfo& info) {
    constexpr double kWidthPerAmount = 1.6666666666666667;
    constexpr double kSmallestWidth = 0.5;
    constexpr double kWidthToRadius = 3.0;
    return (amount * kWidthPerAmount + kSmallestWidth) * kWidthToRadius / std::max(info.width, info.height);
}

}  // namespace

void TransitionBlur::DrawShare(FramePtr& dst, DataVideoPtr& picture, double blurAmount, bool isFirst, bool withOther,
                               const DataVideoPtr& first, const DataVideoPtr& second, double weight,
                               const ShaderStorage& storage, OglCache* cache) {
    // The across pass first: it draws with a program of its own.
    EffectGaussianBlur::AcrossPass across{nullptr, {0, 0, 1}, 0};
    if (blurAmount >= 0) {
        blur_.SetSettings(Proc::SettingsEffectBlurGaussian(BlurRadius(blurAmount, picture->GetFrameInfo())));
        across = blur_.BlurAcross(picture, storage, cache);
    }
    Pass pass(storage, shareProgram);
    if (across.frame) {
        pass.PerPixel("tex", across.frame);
    } else {
        pass.PerPixel("tex", picture);
    }
    pass.Uniform("size", across.kernel.size)
        .Uniform("sigma", across.kernel.sigma)
        .Uniform("norm", across.kernel.norm)
        .Uniform("spacing", across.spacing);
    pass.PerPixel("other", isFirst ? second : first)
        .Uniform("amount", static_cast<float>(weight))
        .Uniform("isFirst", isFirst)
        .Uniform("withOther", withOther);
    // The second picture's share is drawn first; the first picture's is added to it, colour only.
    const EnableState blend(GL_BLEND, isFirst && !withOther);
    glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    pass.DrawInto(*dst);
}

void TransitionBlur::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                double progress, const ShaderStorage& storage, OglCache* cache) {
    using Direction = Proc::SettingsTransitionBlur::Direction;
    const auto settings = CopySettings();
    constexpr double kSharp = -1;
    // The mix's first picture, blurred by `firstBlur`, and its second, by `secondBlur`, at `weight`.
    DataVideoPtr mixFirst = first;
    DataVideoPtr mixSecond = second;
    double firstBlur = progress;
    double secondBlur = kSharp;
    double weight = progress;
    if (settings.GetDirection() == Direction::Both) {
        secondBlur = 1.0 - progress;
    } else if (settings.GetDirection() == Direction::FocusIncoming) {
        std::swap(mixFirst, mixSecond);
        firstBlur = 1.0 - progress;
        weight = 1.0 - progress;
    }
    if (secondBlur == kSharp) {
        DrawShare(dst, mixFirst, firstBlur, true, true, mixFirst, mixSecond, weight, storage, cache);
        return;
    }
    DrawShare(dst, mixSecond, secondBlur, false, false, mixFirst, mixSecond, weight, storage, cache);
    DrawShare(dst, mixFirst, firstBlur, true, false, mixFirst, mixSecond, weight, storage, cache);
}

}  // namespace Kelpin::Ogl
