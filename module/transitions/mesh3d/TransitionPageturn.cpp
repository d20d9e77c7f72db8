/*
 * Draws a page turn in which the outgoing picture is a curling sheet over the incoming one. The
 * settings pick the corner, its light and the framing; the cached curl then rebuilds the meshes
 * and matrices that both passes read. Background, sheet fronts and sheet backs are blended in that
 * order as premultiplied colour in a scratch frame, which is converted into the destination at the
 * end.
 */
#include <algorithm>
#include <string>

#include "framework/Errors.h"
#include "transitions/mesh3d/MeshTransitions.h"
#include "transitions/mesh3d/Scene3d.h"

namespace Kelpin::Ogl {
namespace {

// local_smooth falls to 0 where the sheet rises to in_out, which lets the edge band fade out
// on the lifted part of the sheet.
const std::string sheetVertex = R"glsl(
attribute vec3 vbo_xyz;
attribute vec3 vbo_norm;
attribute vec2 vbo_uv;
uniform mat4 MVP;
uniform mat3 NormalMatrix;
uniform float in_out;
varying vec2 TexCoord0;
varying vec3 glNormal;
varying float local_smooth;

void main() {
    TexCoord0 = vbo_uv;
    glNormal = normalize(NormalMatrix * vbo_norm);
    local_smooth = (in_out - vbo_xyz.z) * 3.0;
    gl_Position = MVP * vec4(vbo_xyz, 1.0);
}
)glsl";

// The front of the sheet is lit from the viewer; its back shows the picture washed towards grey,
// lit from back_side_light with a highlight. The band along the edges darkens and fades them.
std::string SheetFragment(bool blackSheet) {
    // Builds the sheet's shader from a shared head and tail, so that the two variants differ only
    // in where the base colour comes from.
    const std::string head = R"glsl(
varying vec2 TexCoord0;
varying vec3 glNormal;
varying float local_smooth;
uniform sampler2D tex;
uniform vec3 back_side_light;
uniform float opacity;
uniform float specular_color;
uniform float rChamfer;
uniform float rAspect;

const vec3 BACK_GREY = vec3(0.6);
const vec3 VIEWER = vec3(0.0, 0.0, 1.0);

void main() {
    vec3 normal = normalize(glNormal);
    float smoothness = clamp(local_smooth, 0.0, 1.0);
)glsl";
    // The black variant is opaque and never samples the picture. Its back still comes out grey,
    // since the mix gives 0.6 x 0.784 = 0.47 before lighting.
    const std::string base = blackSheet ? "    vec4 diffColor = vec4(0.0, 0.0, 0.0, 1.0);\n"
                                        : "    vec4 diffColor = texture2D(tex, TexCoord0);\n";
    // The highlight is narrow: at a backLight of 1 it adds the full 0.392, at 0.5 only about
    // 0.013. The indent scales colour and alpha together, as premultiplied blending needs, and a
    // smoothness of 0 leaves no band.
    const std::string tail = R"glsl(
    float front = gl_FrontFacing ? 1.0 : 0.0;
    vec4 frontColor = vec4(diffColor.rgb * dot(normal, VIEWER), diffColor.a);
    float backLight = 0.2 + 0.8 * dot(normal, back_side_light);
    float specular = specular_color / (30.0 * (1.0 - backLight) + backLight) * backLight;
    vec4 backColor = vec4(backLight * (mix(diffColor.rgb, BACK_GREY, opacity) + specular), diffColor.a);
    frontColor.rgb *= frontColor.a;
    backColor.rgb *= backColor.a;
    vec2 edge = min(TexCoord0, 1.0 - TexCoord0);
    float indent = min(1.0, min(edge.x, edge.y * rAspect) * rChamfer);
    indent = 1.0 - (1.0 - indent) * smoothness;
    gl_FragColor = mix(backColor, frontColor, front) * indent;
}
)glsl";
    return head + base + tail;
}

const ShaderSourceKeeper background{"TransitionPageTurnDraw", VShader::Id::Mesh3d, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float rChamfer;
uniform float rAspect;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    vec2 edge = min(TexCoord0, 1.0 - TexCoord0);
    float indent = min(1.0, min(edge.x, edge.y * rAspect) * rChamfer);
    gl_FragColor = vec4(color.rgb * color.a, color.a) * indent;
}
)glsl",
                                    "TransitionPageturn"};
// sheetVertex is built at start-up in order of definition, so it must stay above both keepers that
// use it.
const ShaderSourceKeeper sheet{"TransitionPageTurn", sheetVertex, [] { return SheetFragment(false); },
                               "TransitionPageturn"};
const ShaderSourceKeeper blackSheet{"TransitionBlackTurn", sheetVertex, [] { return SheetFragment(true); },
                                    "TransitionPageturn"};

using Direction = Proc::SettingsTransitionPageturn::Direction;
using Type = Proc::SettingsTransitionPageturn::Type;

constexpr float kBackOpacity = 0.78431374F;  // 200 / 255
constexpr float kSpecular = 0.39215687F;     // 100 / 255
// The edge band is 1/300 of the frame in the middle of the turn and vanishes towards the ends.
constexpr double kBandRise = 25;
constexpr double kBandChamfer = 300;
// Multiplies the background's chamfer so far that its band becomes narrower than a pixel.
constexpr double kNoBand = 1000000;
constexpr double kFramedLift = 10;
constexpr double kPlainLiftPerProgress = 3;

struct Corner {
    CurlCorner curl;
    glm::vec3 backLight;
};

// Each light has a negative z because the normal points away from the viewer where the back shows.
// A normal of (0, 0, -1) gives a dot product of 0.667 and so a backLight of 0.73.
Corner CornerOf(Direction direction) {
    switch (direction) {
        case Direction::FromBottomRight:
            return {CurlCorner::U1V1, glm::normalize(glm::vec3(1, 0.5F, -1))};
        case Direction::FromBottomLeft:
            return {CurlCorner::U0V1, glm::normalize(glm::vec3(-1, 0.5F, -1))};
        case Direction::FromTopRight:
            return {CurlCorner::U1V0, glm::normalize(glm::vec3(1, -0.5F, -1))};
        case Direction::FromTopLeft:
            return {CurlCorner::U0V0, glm::normalize(glm::vec3(-1, -0.5F, -1))};
    }
    // Reached when the setting holds a value outside the four directions.
    THROW_EFFECT_EXCEPTION("Unknown page turn direction");
}

}  // namespace

void TransitionPageturn::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                    double progress, const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    const Corner corner = CornerOf(settings.GetDir());
    // The projection frames the picture for every type but plain; the band and the lift only for
    // the framed type.
    const bool framedBand = settings.GetType() == Type::Framed;
    const float aspect = DisplayAspect(first->GetFrameInfo());
    auto& page = GetCache<CacheImpl>(cache);
    // Must run before the passes, which take their matrices and meshes from page.frame.
    page.curl.Update(page.frame, progress, aspect, corner.curl, settings.GetType() != Type::Plain);

    // The band has its full width from progress 0.04 to 0.96. At 0.02 the rise is 0.5 and the
    // chamfer 600, half the width; the small addend keeps the division below finite at both ends.
    const double rise = std::min(kBandRise * std::min(progress, 1 - progress), 1.0) + 1e-6;
    const double chamfer = kBandChamfer / rise;
    // A lift of 10 keeps the band at full strength for heights up to 9.67. The plain lift starts
    // at 0, so the flat sheet has no band at first; at progress 0.1 the band is gone from height
    // 0.3 upwards.
    const double lift = framedBand ? kFramedLift : kPlainLiftPerProgress * progress;
    const FramePtr scratch = ClearedScratch(*dst, storage);
    {
        // The braces end the lifetime of the blend and culling objects before the copy into the
        // destination.
        const PremultipliedOver over;
        DrawMesh(Pass(storage, background)
                     .Sampled("tex", second)
                     .Uniform("rChamfer", chamfer * (framedBand ? 1 : kNoBand))
                     .Uniform("rAspect", 1.0 / aspect)
                     .Uniform("MVP", page.frame.mvp),
                 *scratch, page.frame.background);

        // An empty transparent picture would give a sheet with zero alpha and nothing to see
        // turning, so opaque black takes its place. The reciprocal aspect puts vertical edge
        // distances into units of the width, for an even band on all sides.
        const Pass turning = Pass(storage, first->IsEmptyTransparentFrame() ? blackSheet : sheet)
                                 .Sampled("tex", first)
                                 .Uniform("NormalMatrix", page.frame.normalMatrix)
                                 .Uniform("MVP", page.frame.mvp)
                                 .Uniform("rAspect", 1.0 / aspect)
                                 .Uniform("opacity", kBackOpacity)
                                 .Uniform("specular_color", kSpecular)
                                 .Uniform("back_side_light", corner.backLight)
                                 .Uniform("rChamfer", chamfer)
                                 .Uniform("in_out", lift);
        const EnableState culling(GL_CULL_FACE);
        // Front faces first, then the back faces over them.
        glCullFace(GL_BACK);
        DrawMesh(turning, *scratch, page.frame.sheet);
        glCullFace(GL_FRONT);
        DrawMesh(turning, *scratch, page.frame.sheet);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    // Blending needed premultiplied colour; the destination receives it divided by alpha again.
    CopyUnpremultiplied(*dst, scratch, storage);
}

}  // namespace Kelpin::Ogl
