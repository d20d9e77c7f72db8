/*
 * Measures how sharply the brightness changes around each pixel, then either dims the flat parts
 * of the picture or draws the edges as lines. Both programs come from one shader text and differ
 * only in the output expression put into it. Processing picks one by the type and gives either the
 * same uniforms in a single pass.
 */
#include <string>

#include "effects/filters/FilterEffects.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// A 3 x 3 Sobel gradient of the luma. The colours program darkens away from edges, the lines one
// draws dark edges on white; EDGES stands for the output of either.
constexpr const char* kFindEdgesShader = R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform vec2 delta;
uniform float blend;
uniform float sensibility;

const vec4 lumaWeights = vec4(0.299, 0.587, 0.114, 0.0);

float Luma(float i, float j) {
    return dot(lumaWeights, texture2D(tex, TexCoord0 + vec2(i, j) * delta));
}

void main() {
    float topLeft = Luma(-1.0, -1.0);
    float top = Luma(0.0, -1.0);
    float topRight = Luma(1.0, -1.0);
    float left = Luma(-1.0, 0.0);
    float right = Luma(1.0, 0.0);
    float bottomLeft = Luma(-1.0, 1.0);
    float bottom = Luma(0.0, 1.0);
    float bottomRight = Luma(1.0, 1.0);
    float gradientY = (bottomLeft - topLeft) + 2.0 * (bottom - top) + (bottomRight - topRight);
    float gradientX = (topRight - topLeft) + 2.0 * (right - left) + (bottomRight - bottomLeft);
    float edge = clamp(sensibility * sqrt(gradientX * gradientX + gradientY * gradientY), 0.0, 1.0);
    float newLum = mix(1.0, edge, blend);
    vec4 color = texture2D(tex, TexCoord0);
    gl_FragColor = EDGES;
}
)glsl";

std::string FindEdgesShader(const std::string& edges) {
    std::string source = kFindEdgesShader;
    const std::string placeholder = "EDGES";
    // Replaces the first occurrence only, so the text must hold the placeholder once; without it,
    // replace would throw std::out_of_range.
    source.replace(source.find(placeholder), placeholder.size(), edges);
    return source;
}

// With blend 0.5 an edge of 0.2 gives a newLum of 0.6, which scales the colour; blend 0 leaves the
// picture as it is.
const ShaderSourceKeeper colors{"EffectFindEdges", VShader::Id::FullFrame,
                                [] { return FindEdgesShader("vec4(color.rgb * newLum, color.a)"); }, "EffectFindEdges"};
// At blend 1 a flat area comes out white and a full edge black; a lower blend darkens the flat
// areas, to 0.5 at blend 0.5.
const ShaderSourceKeeper lines{"EffectFindEdges_lines", VShader::Id::FullFrame,
                               [] { return FindEdgesShader("vec4(vec3(1.0 - newLum), color.a)"); }, "EffectFindEdges"};

}  // namespace

void EffectFindEdges::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                 const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    const Conf::FrameInfo& info = rgba->GetFrameInfo();
    const bool keepColors = settings.type == Proc::SettingsEffectFindEdges::Type::Colors;
    // A vertical border from black to white has a gradient of 1 + 2 + 1 = 4, so a sensibility of
    // 0.25 already brings it to the full edge of 1.
    Pass(storage, keepColors ? colors : lines)
        .PerPixel("tex", rgba)
        .Uniform("blend", settings.blend)
        .Uniform("sensibility", settings.sensibility)
        .Uniform("delta", glm::vec2(1.0F / static_cast<float>(info.width), 1.0F / static_cast<float>(info.height)))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
