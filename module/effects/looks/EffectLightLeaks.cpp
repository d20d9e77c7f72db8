/*
 * Brightens the picture with slowly moving coloured light made of crossed waves. A preset selects
 * a colour piece and a shape piece, which are joined with a common head and tail into one fragment
 * shader, and supplies the constants of the waves. The cache keeps the sources of the last preset,
 * so the text is described anew only when the preset changes, while the time reaches the shader
 * through uniforms. The source is finally laid back over the result by the intensity.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "effects/looks/OverlayEffects.h"
#include "framework/OglCache.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// Two crossed waves per channel make the light; a colour piece turns them into the leak's colour
// and a shape piece limits where it lies.
const char* const kHead = R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex0;
uniform float t;
uniform vec3 factor2;
uniform vec3 phaseShift1;
uniform vec3 phaseShift2;

const vec3 kMul1 = vec3(1.0 / 232.0, 1.0 / 211.0, 1.0 / 311.0);
const vec3 kMul2 = vec3(1.0 / 212.0, 1.0 / 234.0, 1.0 / 321.0);

void main() {
    float x = TexCoord0.x;
    float y = TexCoord0.y;
    float mixDeg = 0.2;
    vec3 waves = 0.5 + 0.5 * (cos(x * phaseShift1 * cos(y * t * kMul1) + phaseShift2) +
                              sin(y * factor2 * cos(x * t * kMul2)));
    vec4 color = texture2D(tex0, TexCoord0);
    float brightest = max(waves.r, max(waves.g, waves.b));
    float darkest = min(waves.r, min(waves.g, waves.b));
)glsl";

// Each piece has to declare leaks, which the tail reads, from names the head declares. Both give
// red the brightest wave; the first gives the darkest to green and the second to blue.
const std::array<const char*, 2> kColorPieces{
    R"glsl(
    vec3 leaks = vec3(brightest, darkest, waves.b);
)glsl",
    R"glsl(
    vec3 leaks = vec3(brightest, waves.g, darkest);
)glsl"};

// The light reaches 0.6 on one side of a curve, growing with the distance from it, and keeps
// its base level on the other.
const std::array<const char*, 10> kShapePieces{"",
                                               R"glsl(
    float curve = x * x;
    mixDeg = min(abs(y - curve), y < curve ? 0.6 : 0.0);
)glsl",
                                               R"glsl(
    float curve = 1.0 - x * x;
    mixDeg = min(abs(y - curve), y > curve ? 0.6 : 0.0);
)glsl",
                                               R"glsl(
    float curve = x;
    mixDeg = min(abs(y - curve), y > curve ? 0.6 : 0.0);
)glsl",
                                               R"glsl(
    float curve = x;
    mixDeg = min(abs(y - curve), y < curve ? 0.6 : 0.0);
)glsl",
                                               R"glsl(
    float curve = 1.0 - x;
    mixDeg = min(abs(y - curve), y > curve ? 0.6 : 0.0);
)glsl",
                                               R"glsl(
    float curve = 1.0 - x;
    mixDeg = min(abs(y - curve), y < curve ? 0.6 : 0.0);
)glsl",
                                               R"glsl(
    mixDeg = min(abs(x - 0.5), x < 0.5 ? 0.6 : 0.0);
)glsl",
                                               R"glsl(
    mixDeg = min(abs(x - 0.5), x > 0.5 ? 0.6 : 0.0);
)glsl",
                                               R"glsl(
    mixDeg = min(abs(y - 0.5), y > 0.5 ? 0.6 : 0.0);
)glsl"};

// The light only ever brightens.
const char* const kTail = R"glsl(
    gl_FragColor = vec4(max(mix(color.rgb, leaks, mixDeg), color.rgb), color.a);
}
)glsl";

// The first two members index kColorPieces and kShapePieces. The phase and factor1 are combined
// with the time into phaseShift1, factor2 is scaled by the time's sine, and the shift reaches the
// shader unchanged as phaseShift2.
struct LeakPreset {
    uint32_t color;
    uint32_t shape;
    glm::vec3 phase;
    glm::vec3 factor1;
    glm::vec3 factor2;
    glm::vec3 shift;
};

// Close to half of pi, so a channel with this phase follows roughly the negative sine of t where
// one without it follows the cosine, and the channels do not move in step.
constexpr float kQuarterTurn = 1.58F;

// The colour must stay below 2 and the shape below 10, or FragmentText throws. Shape 0 adds no
// code and leaves the head's mixDeg of 0.2 over the whole frame. Several entries share their wave
// constants and differ only in shape.
const std::array<LeakPreset, Proc::SettingsEffectLightLeaks::kPresetCount> kPresets{{
    {0, 2, {0, 0, 0}, {5, 2, 4}, {4, 5, 6}, {0, 0, 0}},
    {0, 3, {0, 0, 0}, {5, 2, 4}, {4, 5, 6}, {0, 0, 0}},
    {0, 1, {kQuarterTurn, 0, 0}, {4, 3, 6}, {5, 3, 6}, {0, 0, 0}},
    {0, 5, {kQuarterTurn, 0, 0}, {4, 3, 6}, {5, 3, 6}, {0, 0, 0}},
    {0, 9, {0, kQuarterTurn, 0}, {6, 3, 5}, {6, 3, 4}, {kQuarterTurn, kQuarterTurn, kQuarterTurn}},
    {0, 6, {0, 0, kQuarterTurn}, {4, 3, 5}, {6, 4, 7}, {kQuarterTurn, 0, kQuarterTurn}},
    {0, 0, {0, kQuarterTurn, kQuarterTurn}, {5, 3, 4}, {7, 3, 5}, {0, kQuarterTurn, 0}},
    {0, 7, {0, kQuarterTurn, kQuarterTurn}, {5, 3, 4}, {7, 3, 5}, {0, kQuarterTurn, 0}},
    {0, 0, {kQuarterTurn, 0, 0}, {6, 3, 4}, {5, 3, 6}, {kQuarterTurn, 0, 0}},
    {0, 8, {kQuarterTurn, 0, 0}, {6, 3, 4}, {5, 3, 6}, {kQuarterTurn, 0, 0}},
    {1, 0, {kQuarterTurn, kQuarterTurn, kQuarterTurn}, {4, 3, 5}, {4, 3, 6}, {0, kQuarterTurn, 0}},
    {1, 6, {kQuarterTurn, kQuarterTurn, kQuarterTurn}, {4, 3, 5}, {4, 3, 6}, {0, kQuarterTurn, 0}},
    {1, 3, {0, 0, 0}, {5, 2, 4}, {4, 5, 6}, {0, 0, 0}},
    {1, 4, {kQuarterTurn, 0, 0}, {4, 3, 6}, {5, 3, 6}, {0, 0, 0}},
    {1, 5, {kQuarterTurn, 0, 0}, {4, 3, 6}, {5, 3, 6}, {0, 0, 0}},
    {1, 9, {kQuarterTurn, 0, 0}, {4, 3, 6}, {5, 3, 6}, {0, 0, 0}},
}};

/// Presets beyond the table behave as the first.
uint32_t PresetIndex(uint32_t preset) {
    return preset < kPresets.size() ? preset : 0;
}

// The order matters: the head opens main and declares the waves, the pieces use them, and the tail
// writes the colour and closes main. An index outside its table throws std::out_of_range.
std::string FragmentText(uint32_t color, uint32_t shape) {
    std::string text = kHead;
    text += kColorPieces.at(color);
    text += kShapePieces.at(shape);
    text += kTail;
    return text;
}

}  // namespace

/// The sources of the program of the last preset used.
class EffectLightLeaks::CacheImpl final : public OglCache {
public:
    // Has to run before Sources in each frame. Only the preset is compared, which suffices because
    // the colour and shape come from that preset's fixed table entry.
    void Init(uint32_t preset, uint32_t color, uint32_t shape) {
        if (preset == sourceKey_) {
            return;
        }
        sourceKey_ = static_cast<uint8_t>(preset);
        // The preset is part of the name, so that different fragment texts do not share one. The
        // lambda holds copies of the two indices and stays valid after Init returns.
        sources_ = std::make_unique<ShaderSources>(
            ShaderSources{"EffectLightLeaks_" + std::to_string(preset), VShader::Id::FullFrame,
                          [color, shape] { return FragmentText(color, shape); }, "EffectLightLeaks"});
    }

    // Dereferences the pointer, which is null until the first Init.
    const ShaderSources& Sources() const { return *sources_; }

private:
    // Marks the empty cache, so this value must never be a real preset index; otherwise Init would
    // return without making any sources.
    static constexpr uint8_t kNoPreset = 255;
    uint8_t sourceKey_ = kNoPreset;
    std::unique_ptr<ShaderSources> sources_;
};

OglCache* EffectLightLeaks::CreateCache() {
    return new CacheImpl();
}

void EffectLightLeaks::Processing(FramePtr& dst, DataVideoPtr& src, double time, double /*progress*/,
                                  const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    // The cosine makes the light sway back and forth while time / 13 lets it drift on, so the
    // pattern does not simply repeat with the sway. At time 0 this is 1, at time 13 about 1.98.
    const auto t = static_cast<float>(std::cos(time * 0.5) + time / 13.0);
    const uint32_t index = PresetIndex(settings.preset);
    const LeakPreset& preset = kPresets.at(index);
    // For the first preset at t = 1 this is 0.54 times (5, 2, 4), about (2.70, 1.08, 2.16), and
    // factor2 is 0.84 times (4, 5, 6).
    const glm::vec3 phaseShift1 = glm::cos(preset.phase + t) * preset.factor1;
    const glm::vec3 factor2 = preset.factor2 * std::sin(t);

    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);
    auto& leaksCache = GetCache<CacheImpl>(cache);
    // The index has already been brought into the table by PresetIndex, so presets beyond it share
    // the first one's sources.
    leaksCache.Init(index, preset.color, preset.shape);
    Pass(storage, leaksCache.Sources())
        .PerPixel("tex0", rgba)
        .Uniform("t", t)
        .Uniform("factor2", factor2)
        .Uniform("phaseShift1", phaseShift1)
        .Uniform("phaseShift2", preset.shift)
        .DrawInto(*dst);
    // The leaks are at full strength in the destination up to here; an intensity of 0.25 lays the
    // source over them with 0.75.
    DrawOver(*dst, *rgba, std::clamp(1.0F - settings.intensity, 0.0F, 1.0F), storage);
}

}  // namespace Kelpin::Ogl
