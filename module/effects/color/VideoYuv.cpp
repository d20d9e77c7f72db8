/*
 * Converts RGBA frames to packed Y, U, V, A and back, with one full-frame pass each way. Both
 * programs start with the same GLSL functions, so their scales agree and both need the lumaWeights
 * uniform. ToVideoYuva gives its frame the source's colour space, and FromVideoYuva later reads
 * the matrix from there.
 */
#include "effects/color/VideoYuv.h"

#include <string>

#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSourceKeeper toYuva{"VideoYuvFromRgba", VShader::Id::FullFrame, std::string(kVideoYuvFunctions) + R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;

void main() {
    gl_FragColor = videoYuva(texture2D(tex, TexCoord0));
}
)glsl",
                                "VideoYuv"};

const ShaderSourceKeeper fromYuva{"VideoYuvToRgba", VShader::Id::FullFrame, std::string(kVideoYuvFunctions) + R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform bool keepAlpha;

void main() {
    vec4 color = videoRgba(texture2D(tex, TexCoord0));
    gl_FragColor = vec4(color.rgb, keepAlpha ? color.a : 1.0);
}
)glsl",
                                  "VideoYuv"};

}  // namespace

FramePtr ToVideoYuva(const FramePtr& rgba, const ShaderStorage& storage) {
    // Half floats keep fractions between 8-bit levels and values outside 0 to 1 for the way back.
    FramePtr yuva = Frame::CreateIntermediate(rgba->GetColorSpace(), PixFmt::RGBAHalf, rgba->GetFrameInfo());
    Pass(storage, toYuva)
        .PerPixel("tex", rgba)
        .Uniform("lumaWeights", LumaWeights(rgba->GetColorSpace().matrix))
        .DrawInto(*yuva);
    return yuva;
}

void FromVideoYuva(const Frame& target, const FramePtr& yuva, bool keepAlpha, const ShaderStorage& storage) {
    Pass(storage, fromYuva)
        .PerPixel("tex", yuva)
        .Uniform("lumaWeights", LumaWeights(yuva->GetColorSpace().matrix))
        .Uniform("keepAlpha", keepAlpha)
        .DrawInto(target);
}

}  // namespace Kelpin::Ogl
