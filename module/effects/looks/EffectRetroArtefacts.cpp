#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "effects/looks/OverlayEffects.h"
#include "framework/OglCache.h"
#include "framework/Pass.h"
#include "framework/Random.h"
#include "ogl/EnableState.h"
#include "ogl/Mesh.h"

namespace Kelpin::Ogl {
namespace {

const ShaderSourceKeeper artefactProgram{"EffectRetroArtefacts", std::string(R"glsl(
attribute vec4 vbo_xy;
attribute vec4 vbo_color;
varying vec4 PixColor;

void main() {
    PixColor = vbo_color;
    gl_Position = vec4(vbo_xy.x, vbo_xy.y, 0.0, 1.0);
}
)glsl"),
                                         std::string(R"glsl(
varying vec4 PixColor;

void main() {
    gl_FragColor = PixColor;
}
)glsl"),
                                         "EffectRetroArtefacts"};

const ShaderSourceKeeper vignetteProgram{"EffectRetroArtefacts_vignetting", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;

const float kClear = 0.4;
const float kDark = 0.75;

void main() {
    float fromCentre = distance(TexCoord0, vec2(0.5));
    gl_FragColor = vec4(0.0, 0.0, 0.0, smoothstep(kClear, kDark, fromCentre));
}
)glsl",
                                         "EffectRetroArtefacts"};

/// Six hairs and grains of dust, 8 x 8 dots each, rows from the top, a 1 for a dot.
constexpr std::array<std::array<uint8_t, 8>, 6> kDustGlyphs{{
    {0b11110000, 0b00011100, 0b00000110, 0b00000010, 0b00000010, 0b00011110, 0b00011110, 0b00001000},
    {0b00000001, 0b00000001, 0b00000010, 0b00001100, 0b00110000, 0b01000000, 0b10000000, 0b10000000},
    {0b11111100, 0b00000001, 0b00000001, 0b00000001, 0b00000000, 0b10000000, 0b11000000, 0b00110000},
    {0b10000000, 0b10000000, 0b10000000, 0b10000000, 0b01110000, 0b00001100, 0b00000011, 0b00000001},
    {0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b11000000, 0b11110000, 0b11111100},
    {0b10000000, 0b10000000, 0b01111000, 0b00000110, 0b00000001, 0b00000001, 0b00000001, 0b00000010},
}};
constexpr int kGlyphSide = 8;

/// The dot of a glyph at row `row` and column `column`, column 0 being the leftmost digit.
bool GlyphDot(int glyph, int row, int column) {
    return ((kDustGlyphs.at(glyph).at(row) >> (kGlyphSide - 1 - column)) & 1) != 0;
}

constexpr int kFramesPerPlacement = 16;
constexpr double kMaxDrift = 0.0005;
constexpr double kMaxLineAlpha = 0.235;
constexpr double kMaxDustAlpha = 0.588;
constexpr double kMaxScratchAlpha = 0.098;
constexpr float kScratchHalf = 0.05F;
constexpr double kShake = 0.0025;

float RandomPosition() {
    return static_cast<float>(2 * RandomUnit() - 1);
}

/// The items of one kind drawn at this intensity. Counts and intensities beyond their ranges act as
/// the largest in them, so that no setting fills the memory with points.
uint32_t ItemCount(uint32_t count, uint32_t largest, float intensity) {
    const float items = static_cast<float>(std::min(count, largest)) * std::min(intensity, 1.0F);
    return items >= 1 ? static_cast<uint32_t>(items) : 0;
}

/// Points and colours of one kind of artefact, built on the CPU.
struct ColoredPoints {
    std::vector<glm::vec2> points;
    std::vector<glm::vec4> colors;

    void Clear(std::size_t room) {
        points.clear();
        colors.clear();
        points.reserve(room);
        colors.reserve(room);
    }
    void AddPoint(const glm::vec2& point, const glm::vec4& color) {
        points.push_back(point);
        colors.push_back(color);
    }
};

}  // namespace

/// The lines, their drift and the countdown to their next placement; the meshes of this frame.
class EffectRetroArtefacts::CacheImpl final : public OglCache {
public:
    /// Fills the meshes for one frame; a kind with no items this frame has no mesh.
    void UpdateArtefacts(const Proc::SettingsEffectRetroArtefacts& settings, const Conf::FrameInfo& info) {
        using Settings = Proc::SettingsEffectRetroArtefacts;
        UpdateLines(ItemCount(settings.lineCount, Settings::kMaxLines, settings.intensity));
        UpdateDust(ItemCount(settings.dustCount, Settings::kMaxDust, settings.intensity), info);
        UpdateScratches(ItemCount(settings.scratchCount, Settings::kMaxScratches, settings.intensity));
    }

    void Draw(const ShaderProgram& program) const {
        for (const auto& mesh : {&lineMesh_, &dustMesh_, &scratchMesh_}) {
            if (mesh->has_value()) {
                (*mesh)->Activate();
                (*mesh)->Draw(program);
            }
        }
    }

private:
    // The lines are placed anew every 16 frames, and at once when their number changes.
    void UpdateLines(uint32_t count) {
        lineMesh_.reset();
        if (count == 0) {
            lineSpeeds_.clear();
            linesLeft_ = 0;
            return;
        }
        if (linesLeft_ == 0 || lineSpeeds_.size() != count) {
            lines_.Clear(2 * static_cast<std::size_t>(count));
            lineSpeeds_.clear();
            for (uint32_t line = 0; line < count; ++line) {
                const float x = RandomPosition();
                const auto speed = static_cast<float>((2 * RandomUnit() - 1) * kMaxDrift);
                lines_.AddPoint({x, -1}, {0, 0, 0, 0});
                lines_.AddPoint({x, 1}, {0, 0, 0, 0});
                lineSpeeds_.push_back(speed);
            }
            linesLeft_ = kFramesPerPlacement;
        }
        for (uint32_t line = 0; line < count; ++line) {
            const auto alpha = static_cast<float>(RandomUnit() * kMaxLineAlpha);
            const float grey = RandomBool() ? 1.0F : 0.0F;
            const std::size_t first = 2 * static_cast<std::size_t>(line);
            for (std::size_t end = first; end < first + 2; ++end) {
                lines_.points[end].x += lineSpeeds_[line];
                lines_.colors[end] = {grey, grey, grey, alpha};
            }
        }
        --linesLeft_;
        lineMesh_.emplace(lines_.points, lines_.colors, GL_LINES, GL_STREAM_DRAW);
    }

    // Dots half a pixel apart, so that a speck is a soft grain of four pixels by four.
    void UpdateDust(uint32_t count, const Conf::FrameInfo& info) {
        dustMesh_.reset();
        if (count == 0) {
            return;
        }
        constexpr std::size_t kTypicalDots = 20;
        dust_.Clear(kTypicalDots * count);
        const float dotX = 1.0F / static_cast<float>(info.width);
        const float dotY = 1.0F / static_cast<float>(info.height);
        for (uint32_t speck = 0; speck < count; ++speck) {
            const auto glyph = static_cast<int>(RandomInt() % static_cast<int64_t>(kDustGlyphs.size()));
            const int64_t mirror = RandomInt();
            const bool mirrorAcross = (mirror & 1) != 0;
            const bool mirrorDown = (mirror & 2) != 0;
            const auto alpha = static_cast<float>(RandomUnit() * kMaxDustAlpha);
            const float x0 = RandomPosition();
            const float y0 = RandomPosition();
            for (int row = 0; row < kGlyphSide; ++row) {
                for (int column = 0; column < kGlyphSide; ++column) {
                    if (GlyphDot(glyph, mirrorDown ? kGlyphSide - 1 - row : row,
                                 mirrorAcross ? kGlyphSide - 1 - column : column)) {
                        dust_.AddPoint({x0 + static_cast<float>(column) * dotX, y0 + static_cast<float>(row) * dotY},
                                       {1, 1, 1, alpha});
                    }
                }
            }
        }
        dustMesh_.emplace(dust_.points, dust_.colors, GL_POINTS, GL_STREAM_DRAW);
    }

    // A dark streak that fades in and out along its length.
    void UpdateScratches(uint32_t count) {
        scratchMesh_.reset();
        if (count == 0) {
            return;
        }
        scratches_.Clear(4 * static_cast<std::size_t>(count));
        for (uint32_t scratch = 0; scratch < count; ++scratch) {
            const float x = RandomPosition();
            const float y = RandomPosition();
            const auto alpha = static_cast<float>(RandomUnit() * kMaxScratchAlpha);
            scratches_.AddPoint({x, y}, {0, 0, 0, 0});
            scratches_.AddPoint({x, y + kScratchHalf}, {0, 0, 0, alpha});
            scratches_.AddPoint({x, y + kScratchHalf}, {0, 0, 0, alpha});
            scratches_.AddPoint({x, y + 2 * kScratchHalf}, {0, 0, 0, 0});
        }
        scratchMesh_.emplace(scratches_.points, scratches_.colors, GL_LINES, GL_STREAM_DRAW);
    }

    uint32_t linesLeft_ = 0;
    std::vector<float> lineSpeeds_;
    ColoredPoints lines_;
    ColoredPoints dust_;
    ColoredPoints scratches_;
    std::optional<ColoredMesh2d> lineMesh_;
    std::optional<ColoredMesh2d> dustMesh_;
    std::optional<ColoredMesh2d> scratchMesh_;
};

OglCache* EffectRetroArtefacts::CreateCache() {
    return new CacheImpl();
}

namespace {

/// The full-frame quad reading `shift` of the picture's height further up.
PackedMesh ShiftedQuad(float shift) {
    return PackedMesh::OneQuad({0, -shift, -1, -1, 1, -shift, 1, -1, 1, 1 - shift, 1, 1, 0, 1 - shift, -1, 1});
}

}  // namespace

void EffectRetroArtefacts::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                      const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    auto& artefacts = GetCache<CacheImpl>(cache);
    artefacts.UpdateArtefacts(settings, dst->GetFrameInfo());

    storage.FBO().Attach(dst->GetFirstTexture());
    const float shift = settings.GetShake() && RandomBool() ? static_cast<float>(kShake) : 0.0F;
    src->FrameData()->Draw(Quad(ShiftedQuad(shift), GL_STREAM_DRAW), storage);

    // The artefacts cover the picture by their own alpha and leave its alpha alone.
    const EnableState blend(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    artefacts.Draw(storage.MakeShader(artefactProgram));
    if (settings.GetVignetting()) {
        storage.Quad().Activate();
        storage.Quad().Draw(storage.MakeShader(vignetteProgram));
    }
}

}  // namespace Kelpin::Ogl
