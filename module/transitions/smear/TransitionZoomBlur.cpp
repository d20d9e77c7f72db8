#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include <glm/glm.hpp>

#include "framework/Errors.h"
#include "framework/Pass.h"
#include "transitions/smear/SmearTransitions.h"

namespace Kelpin::Ogl {
namespace {

// A picture zoomed by z about the centre and blurred along the ray to the centre by b: 21 taps
// whose spacing grows with the distance from the centre.
const ShaderSourceKeeper program{"TransitionZoomBlur", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform vec2 zoomScale;
uniform vec2 blurScale;
uniform float extAlpha;

const int SAMPLES = 20;

vec4 zoomed(sampler2D tex, float zoom, float blur) {
    vec2 toCentre = 0.5 - TexCoord0;
    vec2 c = TexCoord0 + toCentre * zoom;
    toCentre = 0.5 - c;
    // The streak grows with the distance from the centre, the vector's length, alike in every
    // direction.
    vec2 k = length(toCentre) * toCentre * blur / float(SAMPLES);
    vec4 sum = vec4(0.0);
    for (int i = 0; i <= SAMPLES; ++i) {
        sum += texture2D(tex, c + k * float(i));
    }
    return sum / float(SAMPLES + 1);
}

void main() {
    if (extAlpha == 0.0) {
        gl_FragColor = zoomed(tex0, zoomScale.x, blurScale.x);
    } else if (extAlpha < 1.0) {
        vec4 outgoing = zoomed(tex0, zoomScale.x, blurScale.x);
        vec4 incoming = zoomed(tex1, zoomScale.y, blurScale.y);
        gl_FragColor = kelpin_mixRGBA_(outgoing, incoming, extAlpha);
    } else {
        gl_FragColor = zoomed(tex1, zoomScale.y, blurScale.y);
    }
}
)glsl",
                                 "TransitionZoomBlur"};

/// The zoom direction of the outgoing and the incoming picture by type: 1 zooms in, -1 out.
const std::map<uint32_t, std::pair<float, float>> ZoomBlurTypeTable{
    {0, {1.0F, -1.0F}}, {1, {-1.0F, 1.0F}}, {2, {1.0F, 1.0F}}, {3, {-1.0F, -1.0F}}};

Texture::Params WrapFor(float zoom) {
    // A zoom out reads beyond the picture and sees mirrored copies of it.
    const GLint wrap = zoom < 0 ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE;
    return {GL_LINEAR, GL_LINEAR, wrap, wrap};
}

}  // namespace

void TransitionZoomBlur::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                    double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const auto found = ZoomBlurTypeTable.find(static_cast<uint32_t>(settings.zoomBlurType));
    if (found == ZoomBlurTypeTable.end()) {
        THROW_INVALID_ARGUMENT("Invalid zoom blur transition type");
    }
    const auto [signA, signB] = found->second;
    const auto pf = static_cast<float>(progress);
    const float overlap = settings.zoomBlurOverlap;
    // A's zoom is full at pf = c, B's until 1 - c.
    const float c = overlap * 0.5F + 0.5F;
    const float kA = std::pow(std::min(1.0F, pf / c), settings.zoomBlurPower) * signA;
    const float kB = std::pow(std::min(1.0F, (1 - pf) / c), settings.zoomBlurPower) * signB;
    float mix = pf < 0.5F ? 0.0F : 1.0F;
    if (overlap > 0) {
        mix = std::clamp((c + pf - 1) / overlap, 0.0F, 1.0F);
    }
    const FramePtr outgoing = first->FrameData()->ConvertToRGBA(storage);
    const FramePtr incoming = second->FrameData()->ConvertToRGBA(storage);
    outgoing->GetFirstTexture().Tweak(WrapFor(kA));
    incoming->GetFirstTexture().Tweak(WrapFor(kB));
    Pass(storage, program)
        .Sampled("tex0", outgoing)
        .Sampled("tex1", incoming)
        .Uniform("zoomScale", glm::vec2(settings.zoomBlurZoom * kA, settings.zoomBlurZoom * kB))
        .Uniform("blurScale", glm::vec2(settings.zoomBlurBlur * kA, settings.zoomBlurBlur * kB))
        .Uniform("extAlpha", mix)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
