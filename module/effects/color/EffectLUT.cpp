/*
 * Maps colours through a three-dimensional table, with a choice of nearest, trilinear or
 * tetrahedral interpolation. The three programs share a head that finds an entry in the texture
 * and a tail that clamps and mixes by intensity; only the step between them differs. The cache
 * holds the table as a 2-D float texture and uploads it again only when the settings carry another
 * table. Processing has to call Upload before it sets the uniforms, since the size and the row
 * shift come from the cache.
 */
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <string>

#include "effects/color/TableEffects.h"
#include "framework/Errors.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Every program reads whole table entries at texel centres; the 3-D index is laid out row by row
// over a 2-D texture.
constexpr const char* kLookupHead = R"glsl(
precision highp float;
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform sampler2D lut;
uniform int lutSize;
uniform float intensity;
// The table's rows are a power of two wide: the row of an entry is its index shifted right by
// rowShift, its place in the row the index masked by rowMask.
uniform int rowShift;
uniform int rowMask;

vec3 transformLUT(int r, int g, int b) {
    int index = r + lutSize * g + lutSize * lutSize * b;
    return texelFetch(lut, ivec2(index & rowMask, index >> rowShift), 0).rgb;
}
)glsl";

/// The program's own body: from `inColor` and `q`, the colour in table units, to `result`.
std::string LookupProgram(const char* body) {
    // The body has to declare result itself. With a lutSize of 33, a channel of 0.5 becomes 16 in
    // table units. The size must be at least 2, because the step divides by lutSize - 1.
    return std::string(kLookupHead) + R"glsl(
void main() {
    vec4 inColor = kelpin_ClampSDR_(texture2D(tex, TexCoord0));
    float entryStep = 1.0 / float(lutSize - 1);
    vec3 q = inColor.rgb / entryStep;
)glsl" + body +
           R"glsl(
    gl_FragColor = kelpin_mixRGBA_(inColor, kelpin_ClampSDR_(vec4(result, inColor.a)), intensity);
}
)glsl";
}

// The corners of the table cell around q, for the two blending programs.
constexpr const char* kCorners = R"glsl(
    ivec3 lower = min(ivec3(q), ivec3(lutSize - 2));
    vec3 d = q - vec3(lower);
    vec3 v000 = transformLUT(lower.r, lower.g, lower.b);
    vec3 v100 = transformLUT(lower.r + 1, lower.g, lower.b);
    vec3 v010 = transformLUT(lower.r, lower.g + 1, lower.b);
    vec3 v110 = transformLUT(lower.r + 1, lower.g + 1, lower.b);
    vec3 v001 = transformLUT(lower.r, lower.g, lower.b + 1);
    vec3 v101 = transformLUT(lower.r + 1, lower.g, lower.b + 1);
    vec3 v011 = transformLUT(lower.r, lower.g + 1, lower.b + 1);
    vec3 v111 = transformLUT(lower.r + 1, lower.g + 1, lower.b + 1);
)glsl";

// A fraction of exactly one half rounds up, so 3.5 reads entry 4.
const ShaderSourceKeeper nearest{"EffectLUTNearest", VShader::Id::FullFrame, LookupProgram(R"glsl(
    vec3 lower = floor(q);
    ivec3 index = ivec3(lower + step(vec3(0.5), q - lower));
    vec3 result = transformLUT(index.r, index.g, index.b);
)glsl"),
                                 "EffectLUT"};

// Seven blends of eight corners: four along red, two along green, one along blue. A channel of 1
// stays in the last cell with a fraction of 1, because the lower corner is held at lutSize - 2;
// otherwise the upper corner would lie outside the table.
const ShaderSourceKeeper trilinear{"EffectLUTTrilinear", VShader::Id::FullFrame,
                                   LookupProgram((std::string(kCorners) + R"glsl(
    vec3 alongRed00 = mix(v000, v100, d.r);
    vec3 alongRed01 = mix(v001, v101, d.r);
    vec3 alongRed10 = mix(v010, v110, d.r);
    vec3 alongRed11 = mix(v011, v111, d.r);
    vec3 alongGreen0 = mix(alongRed00, alongRed10, d.g);
    vec3 alongGreen1 = mix(alongRed01, alongRed11, d.g);
    vec3 result = mix(alongGreen0, alongGreen1, d.b);
)glsl")
                                                     .c_str()),
                                   "EffectLUT"};

// Walks from v000 to v111 along the axes in falling order of their fractions, so four corners at
// most count. Fractions of 0.5 blue, 0.3 red and 0.1 green weigh v000, v001, v101 and v111 with
// 0.5, 0.2, 0.2 and 0.1. Ties give the same result in either branch. Equal fractions use only v000
// and v111.
const ShaderSourceKeeper tetrahedral{"EffectLUTTetrahedral", VShader::Id::FullFrame,
                                     LookupProgram((std::string(kCorners) + R"glsl(
    float fr = d.r;
    float fg = d.g;
    float fb = d.b;
    vec3 result;
    if (fb >= fr && fr >= fg) {
        result = v000 + fb * (v001 - v000) + fr * (v101 - v001) + fg * (v111 - v101);
    } else if (fb >= fg && fg >= fr) {
        result = v000 + fb * (v001 - v000) + fg * (v011 - v001) + fr * (v111 - v011);
    } else if (fg >= fb && fb >= fr) {
        result = v000 + fg * (v010 - v000) + fb * (v011 - v010) + fr * (v111 - v011);
    } else if (fr >= fb && fb >= fg) {
        result = v000 + fr * (v100 - v000) + fb * (v101 - v100) + fg * (v111 - v101);
    } else if (fr >= fg && fg >= fb) {
        result = v000 + fr * (v100 - v000) + fg * (v110 - v100) + fb * (v111 - v110);
    } else {
        result = v000 + fg * (v010 - v000) + fr * (v110 - v010) + fb * (v111 - v110);
    }
)glsl")
                                                       .c_str()),
                                     "EffectLUT"};

const ShaderSourceKeeper& GetShaderSource(Proc::LUTInterpolation interpolation) {
    switch (interpolation) {
        case Proc::LUTInterpolation::Nearest:
            return nearest;
        case Proc::LUTInterpolation::Trilinear:
            return trilinear;
        case Proc::LUTInterpolation::Tetrahedral:
            return tetrahedral;
    }
    THROW_EFFECT_EXCEPTION("Unknow interpolation type");
}

/// A power of two at least `value`, worked out as the layout of tables has always been.
int PowerOfTwoAbove(double value) {
    // An exact power stays as it is: 64 gives 64, and 65 gives 128.
    return 1 << static_cast<int>(std::ceil(std::log2(value)));
}

/// The uploaded table; knows it by a weak reference, so that it keeps no old table alive.
struct EffectLUTOGLCache final : OglCache {
    TexturePtr texture;
    uint32_t lutSize = 0;
    int rowShift = 0;
    std::weak_ptr<const Proc::LUT::LUTTable> uploaded;

    // Expects a table that is not null. Tables are told apart by address and not by content, so
    // entries changed in place would not be noticed. An expired reference locks to null and so
    // never matches.
    void Upload(const Proc::LUTTablePtr& table) {
        if (uploaded.lock() == table) {
            return;
        }
        // Checked before any member changes, so a bad table leaves the cache as it was.
        if (const auto problem = Proc::CheckLutTable(*table); !problem.empty()) {
            THROW_EFFECT_EXCEPTION(problem);
        }
        const auto count = static_cast<double>(table->entries.size());
        // A table of size 33 has 35937 entries; the root is about 189.6, so the width is 256, and
        // 35937 / 256 is about 140.4, so the height is 256 too.
        const int width = PowerOfTwoAbove(std::sqrt(count));
        const int height = PowerOfTwoAbove(count / width);
        // The texture usually has more texels than the table has entries. The upload reads all of
        // them, so the rest is filled with zeros.
        std::vector<std::array<float, 3>> texels(static_cast<std::size_t>(width) * height, {0, 0, 0});
        std::copy(table->entries.begin(), table->entries.end(), texels.begin());
        texture = Texture::Create(width, height, GL_RGBA32F);
        texture->Upload(GL_RGB, GL_FLOAT, texels.data());
        lutSize = table->size;
        // A width of 256 gives a shift of 8 and a mask of 255: entry 1000 lies in row 3 at place
        // 232.
        rowShift = std::countr_zero(static_cast<unsigned>(width));
        // Set last, so that an exception on the way makes the next frame try again.
        uploaded = table;
    }
};

}  // namespace

OglCache* EffectLUT::CreateCache() {
    return new EffectLUTOGLCache;
}

void EffectLUT::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                           const ShaderStorage& storage, OglCache* cache) {
    auto& lut = GetCache<EffectLUTOGLCache>(cache);
    const auto settings = CopySettings();
    // Without a table the input is copied unchanged.
    if (!settings.GetTable()) {
        DrawCopy(*dst, *src->FrameData(), storage);
        return;
    }
    lut.Upload(settings.GetTable());
    // The sampler uniform and the binding below must name the same unit.
    constexpr int kTableUnit = 1;
    Pass pass(storage, GetShaderSource(settings.interpolation));
    pass.PerPixel("tex", src)
        .Uniform("lut", kTableUnit)
        .Uniform("lutSize", static_cast<int>(lut.lutSize))
        .Uniform("intensity", settings.intensity)
        .Uniform("rowShift", lut.rowShift)
        .Uniform("rowMask", (1 << lut.rowShift) - 1);
    // Bound after the input is converted, which may draw with other units.
    lut.texture->Tweak(Texture::Params::Nearest());
    lut.texture->Use(kTableUnit);
    pass.DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
