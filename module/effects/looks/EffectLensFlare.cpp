/*
 * Adds either a moving sun with its glares or a swinging chain of ghost discs to the picture,
 * depending on the preset. The sun is computed together with the picture in one pass for each
 * frame. The ghosts are rendered once into a cached frame, which is then added to the picture
 * through a slightly turned quad. Both ways end by laying the source back over the result
 * according to the intensity.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "effects/looks/OverlayEffects.h"
#include "framework/OglCache.h"
#include "framework/Pass.h"
#include "ogl/EnableState.h"
#include "ogl/Mesh.h"

namespace Kelpin::Ogl {
namespace {

using Preset = Proc::LensFlarePreset;

// The hashes depend on the loop index alone, so each glare keeps its size and strength from frame
// to frame and only moves with the sun. A glare's place along the line runs from the sun (0)
// through the frame centre (0.5) to the opposite side (1), and the channel shift pulls red, green
// and blue apart on it. Pixels with noticeable light first lose a fifth of their colour to it
// before the light is added.
const ShaderSourceKeeper sunProgram{"EffectLensFlare", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform vec2 position;
uniform float aspect;
uniform vec3 sunLightColor;

const float kRange = 1.0;
const float kColorShift = 0.1;
const float kBrightness = 2.4;
const float kGlareSize = 0.05;
const float kSunSize = 0.004;
const float kSmoothness = 0.45;
const int kGlareCount = 10;

float hash(float n) {
    return abs(fract(cos(n) * 43758.5453));
}

vec3 flare(vec2 uv, vec2 sun) {
    vec2 toSun = uv - sun;
    vec3 light = vec3((0.01 + kSunSize * 0.1) / length(toSun));
    float edgeGain = min(dot(uv, uv) * 0.5 + 0.5, 1.0);
    for (int i = 0; i < kGlareCount; ++i) {
        float place = hash(1.5 * float(i));
        float spread = hash(2.1 * float(i));
        float strength = hash(3.3 * float(i));
        strength += 2.0 * sqrt(strength * strength);
        strength *= 0.65;
        float size = place * place * 9.5 * kSunSize + kGlareSize;
        vec2 scaled = uv * mix(1.5, length(uv), place * place);
        for (int channel = 0; channel < 3; ++channel) {
            float along = place * kRange + float(channel) * kColorShift * spread * spread * spread;
            vec2 offset = mix(scaled - sun, scaled + sun, along);
            float glare = pow(max(0.0, size - length(offset)), kSmoothness) / size;
            light[channel] += glare * kBrightness * kSunSize * strength * edgeGain;
        }
    }
    return light;
}

void main() {
    vec2 uv = TexCoord0 - 0.5;
    uv.x *= aspect;
    vec2 sun = position - 0.5;
    sun.x *= aspect;
    vec4 color = texture2D(tex, TexCoord0);
    vec3 light = flare(uv, sun) * sunLightColor;
    if (max(light.r, max(light.g, light.b)) > 0.01) {
        color.rgb = mix(light, color.rgb, 0.8);
    }
    color.rgb += light;
    gl_FragColor = color;
}
)glsl",
                                    "EffectLensFlare"};

// Seven discs along the line from the light through the centre; each channel's disc sits a little
// further out, which fringes it with colour.
const ShaderSourceKeeper ghostProgram{"EffectLensFlare_OnlyFlares", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform vec2 pos;
uniform float aspect;
uniform float glareD1;
uniform float glareD2;
uniform float glareD3;
uniform float glareD4;
uniform float glareD5;
uniform float glareD6;
uniform float glareD7;

vec3 ghost(vec2 warped, vec3 shift, float exponent, vec3 brightness) {
    vec3 light;
    for (int channel = 0; channel < 3; ++channel) {
        float distance = length(warped + shift[channel] * pos);
        light[channel] = max(0.01 - pow(distance, exponent), 0.0) * brightness[channel];
    }
    return light;
}

void main() {
    vec2 uv = TexCoord0 - 0.5;
    uv.x *= aspect;
    vec2 warped = uv * (length(uv) + 1.0) / 2.0;
    vec3 light = ghost(warped, vec3(-0.9, -0.9125, -0.925), glareD1, vec3(12.0, 11.0, 14.0));
    light += ghost(warped, vec3(-0.6, -0.6125, -0.625), glareD2, vec3(14.0, 13.0, 11.0));
    light += ghost(warped, vec3(-0.5, -0.53125, -0.5325), glareD3, vec3(14.0, 13.0, 11.0));
    light += ghost(warped, vec3(-0.4, -0.425, -0.45), glareD4, vec3(14.0, 13.0, 11.0));
    light += ghost(warped, vec3(-0.1, -0.125, -0.15), glareD5, vec3(14.0, 13.0, 11.0));
    light += ghost(warped, vec3(0.3, 0.325, 0.35), glareD6, vec3(11.0, 13.0, 14.0));
    light += ghost(warped, vec3(0.9, 0.925, 0.95), glareD7, vec3(13.0, 13.0, 11.0));
    gl_FragColor = vec4(light, 0.0);
}
)glsl",
                                      "EffectLensFlare"};

// The light's horizontal position in texture coordinates, and one falloff exponent for each disc.
// A disc ends where the distance raised to its exponent reaches 0.01, so a larger exponent makes a
// larger disc: 1.1 gives a radius of about 0.015 and 1.9 about 0.089 in the shader's warped
// coordinates. The first five discs lie on the light's side of the centre, the last two across it.
struct GhostChain {
    double lightX;
    std::array<double, 7> exponents;
};

// ChainIndex uses the preset's numeric value as the index, so the order here has to follow the
// enumeration. The two positions mirror each other about 0.5.
const std::array<GhostChain, 4> kGhostChains{{
    {0.338, {1.5, 1.1, 1.2, 1.3, 1.3, 1.5, 1.7}},
    {0.338, {1.7, 1.1, 1.2, 1.3, 1.5, 1.7, 1.9}},
    {0.662, {1.5, 1.1, 1.2, 1.3, 1.3, 1.5, 1.7}},
    {0.662, {1.7, 1.1, 1.2, 1.3, 1.5, 1.6, 1.9}},
}};

constexpr glm::vec3 kSunLightColor{1.9F, 1.9F, 2.4F};
// The square of the radius of the sun's arc about the centre, about 0.3536.
constexpr double kSunArcSquared = 0.12503296000000003;
// The square of the radius of the ghosts' light's circle about the centre.
constexpr double kLightCircleSquared = 0.0625;
// The sun sways this far to either side of its base, between 0.20 and 0.30 on the left. It must
// stay small enough for the square root in Processing: the largest distance from the centre is
// 0.3, and its square 0.09 stays below kSunArcSquared.
constexpr double kSwing = 0.05;
// An eighth of a right angle less a third of it, that is 7.5 degrees, to either side.
constexpr double kMaxTurn = 0.25 * M_PI / 6;

bool IsSun(Preset preset) {
    return preset == Preset::SunTopLeft || preset == Preset::SunTopRight;
}

/// Values outside the named presets take the first chain.
uint32_t ChainIndex(Preset preset) {
    // The cast is to an unsigned type, so a negative value becomes a large one and also falls back
    // to 0.
    const auto index = static_cast<uint32_t>(preset);
    return index < kGhostChains.size() ? index : 0;
}

}  // namespace

/// The rendered ghost chain, with what it was rendered for.
class EffectLensFlare::CacheImpl final : public OglCache {
public:
    // Everything compared here shapes the chain's pixels; the aspect stretches both the light's
    // position and the discs. The comparison is exact, so even a tiny change of aspect renders
    // again.
    struct Key {
        uint32_t chain = 0;
        int width = 0;
        int height = 0;
        double aspect = 0;
        bool operator==(const Key&) const = default;
    };

    // Null until BuildFlares has run once, and until then the key says nothing.
    FramePtr chain;
    Key key;
};

OglCache* EffectLensFlare::CreateCache() {
    return new CacheImpl();
}

namespace {

/// Renders the chain when there is none yet, or when the preset, the size or the aspect has
/// changed since.
void BuildFlares(EffectLensFlare::CacheImpl& cache, const Conf::ColorSpace& colorSpace, const Conf::FrameInfo& info,
                 uint32_t chainIndex, double aspect, const ShaderStorage& storage) {
    const EffectLensFlare::CacheImpl::Key key{chainIndex, info.width, info.height, aspect};
    if (cache.chain && cache.key == key) {
        return;
    }
    const GhostChain& chain = kGhostChains.at(chainIndex);
    const double offset = chain.lightX - 0.5;
    // Puts the light in the half of the circle with the smaller y. For lightX 0.338 the offset is
    // -0.162 and this is about 0.190, so y is about 0.310. A lightX more than 0.25 away from the
    // centre would make the root's argument negative.
    const double below = std::sqrt(kLightCircleSquared - offset * offset);
    // Relative to the frame centre, with x scaled by the aspect as the shader scales its own
    // coordinates; otherwise the discs would leave the line through the light.
    const glm::vec2 light{(static_cast<float>(chain.lightX) - 0.5F) * static_cast<float>(aspect),
                          static_cast<float>(0.5 - below) - 0.5F};
    FramePtr frame = Frame::CreateIntermediate(colorSpace, PixFmt::RGBA, info);
    Pass(storage, ghostProgram)
        .Uniform("pos", light)
        .Uniform("aspect", aspect)
        .Uniform("glareD1", chain.exponents[0])
        .Uniform("glareD2", chain.exponents[1])
        .Uniform("glareD3", chain.exponents[2])
        .Uniform("glareD4", chain.exponents[3])
        .Uniform("glareD5", chain.exponents[4])
        .Uniform("glareD6", chain.exponents[5])
        .Uniform("glareD7", chain.exponents[6])
        .DrawInto(*frame);
    // The frame and its key are stored together once the pass is done, so an exception before this
    // point leaves the previous pair matching.
    cache.chain = frame;
    cache.key = key;
}

/// The full-frame quad turned by `angle` about the centre of clip space.
PackedMesh TurnedQuad(double angle) {
    // The turn takes place in clip space, where both axes run from -1 to 1 whatever the frame's
    // aspect.
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0F), static_cast<float>(angle), glm::vec3(0, 0, 1));
    const std::array<glm::vec2, 4> corners{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
    const std::array<glm::vec2, 4> uvs{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    std::vector<float> vertices;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const glm::vec4 turned = turn * glm::vec4(corners[i], 1, 1);
        // Each vertex is u, v, x, y. Only the positions are turned, so the chain's texture turns
        // with the quad.
        vertices.insert(vertices.end(), {uvs[i].x, uvs[i].y, turned.x, turned.y});
    }
    return PackedMesh::OneQuad(std::move(vertices));
}

}  // namespace

void EffectLensFlare::Processing(FramePtr& dst, DataVideoPtr& src, double time, double /*progress*/,
                                 const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    const double aspect = dst->GetFrameInfo().DisplayAspect();
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    if (IsSun(settings.preset)) {
        const double baseX = settings.preset == Preset::SunTopLeft ? 0.25 : 0.75;
        const double x = std::sin(time * 0.5) * kSwing + baseX;
        // The sun follows the arc as x sways: at time 0 the left preset has x 0.25 and y about
        // 0.25.
        const double y = 0.5 - std::sqrt(kSunArcSquared - (x - 0.5) * (x - 0.5));
        Pass(storage, sunProgram)
            .PerPixel("tex", rgba)
            .Uniform("position", glm::vec2(x, y))
            .Uniform("aspect", aspect)
            .Uniform("sunLightColor", kSunLightColor)
            .DrawInto(*dst);
    } else {
        auto& flareCache = GetCache<CacheImpl>(cache);
        // This comes before the destination is attached, because a rebuild draws into the chain's
        // own frame.
        BuildFlares(flareCache, dst->GetColorSpace(), rgba->GetFrameInfo(), ChainIndex(settings.preset), aspect,
                    storage);
        // The turned quad leaves some edges of the frame uncovered. Since the ghosts are only
        // added, the picture simply stays as it is there.
        const Quad turned(TurnedQuad(std::sin(time * 0.5) * kMaxTurn), GL_STREAM_DRAW);
        storage.FBO().Attach(dst->GetFirstTexture());
        rgba->Draw(storage.Quad(), storage);
        // Blending starts after the picture is drawn, so that the picture replaces what the
        // destination held and does not mix with it. The object's scope ends with this branch,
        // before DrawOver.
        const EnableState blend(GL_BLEND);
        // Adds the ghosts' colour at full strength and keeps the picture's alpha.
        glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
        flareCache.chain->Draw(turned, storage);
    }
    // An intensity of 0.3 lays the source over the result with 0.7, and values outside 0 to 1 act
    // as the nearer end.
    DrawOver(*dst, *rgba, std::clamp(1.0F - settings.intensity, 0.0F, 1.0F), storage);
}

}  // namespace Kelpin::Ogl
