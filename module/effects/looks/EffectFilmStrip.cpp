#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "effects/looks/OverlayEffects.h"
#include "framework/OglCache.h"
#include "framework/Pass.h"
#include "framework/Quads.h"
#include "ogl/Mesh.h"

namespace Kelpin::Ogl {
namespace {

using Layout = Proc::FilmStripLayout;

struct LayoutTable {
    uint32_t gridSize;
    uint32_t frameCount;
    /// For each history entry (0 the current frame, 1 the one before, ...), the tiles that show it;
    /// tile t lies in row t / gridSize from the top and column t % gridSize from the left.
    std::vector<std::vector<uint32_t>> tileLists;
};

LayoutTable LastSixteen() {
    constexpr uint32_t kTiles = 16;
    LayoutTable table{4, kTiles, {}};
    for (uint32_t entry = 0; entry < kTiles; ++entry) {
        table.tileLists.push_back({kTiles - 1 - entry});
    }
    return table;
}

// A symmetric pattern of the frames 0, 6, 12 and 18 back.
LayoutTable Pattern() {
    LayoutTable table{9, 19, std::vector<std::vector<uint32_t>>(19)};
    table.tileLists[0] = {0, 2, 6, 8, 10, 16, 18, 26, 54, 62, 64, 70, 72, 74, 78, 80};
    table.tileLists[6] = {3, 4, 5, 12, 14, 22, 27, 28, 34, 35, 36, 38, 42, 44, 45, 46, 52, 53, 58, 66, 68, 75, 76, 77};
    table.tileLists[12] = {13, 30, 31, 32, 37, 39, 41, 43, 48, 49, 50, 67};
    table.tileLists[18] = {1,  7,  9,  11, 15, 17, 19, 20, 21, 23, 24, 25, 29, 33, 40,
                           47, 51, 55, 56, 57, 59, 60, 61, 63, 65, 69, 71, 73, 79};
    return table;
}

LayoutTable Repeated() {
    LayoutTable table{5, 1, {{}}};
    for (uint32_t tile = 0; tile < 25; ++tile) {
        table.tileLists[0].push_back(tile);
    }
    return table;
}

/// Values outside the named layouts take the 4 x 4 grid.
Layout Normalised(Layout layout) {
    return layout == Layout::Pattern || layout == Layout::Repeated ? layout : Layout::LastSixteen;
}

LayoutTable TableOf(Layout layout) {
    switch (layout) {
        case Layout::Pattern:
            return Pattern();
        case Layout::Repeated:
            return Repeated();
        case Layout::LastSixteen:
            break;
    }
    return LastSixteen();
}

constexpr double kAspectTolerance = 0.0001;

}  // namespace

/// The layout, the history of tile-sized frames, newest first, and the quads of each entry's tiles.
class EffectFilmStrip::CacheImpl final : public OglCache {
public:
    struct Entry {
        FramePtr frame;
        double aspect = 0;
    };
    struct Mesh {
        std::shared_ptr<Quad> quad;
        double aspect;
        double outputAspect;
        /// True when the picture fills its tiles, without bars beside it.
        bool fillsTiles = false;
    };

    void UpdateLayout(const Conf::ColorSpace& colorSpace, PixFmt format, Layout layout, const ShaderStorage& storage) {
        if (!blankFrame) {
            blankFrame = Frame::CreateIntermediate(colorSpace, format, {1, 1, 1, 1});
            storage.FBO().Attach(blankFrame->GetFirstTexture());
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        if (layoutType == layout && !table.tileLists.empty()) {
            return;
        }
        layoutType = layout;
        table = TableOf(layout);
        history.assign(table.frameCount - 1, Entry{blankFrame, 1.0});
        meshes.assign(table.tileLists.size(), Mesh{nullptr, 1.0, 1.0});
    }

    /// Rebuilds the quads of each entry whose picture or output changed shape.
    void BuildMeshes(double outputAspect) {
        const uint32_t n = table.gridSize;
        for (std::size_t i = 0; i < table.tileLists.size(); ++i) {
            const auto& tiles = table.tileLists[i];
            const double aspect = history[i].aspect;
            Mesh& mesh = meshes[i];
            if (tiles.empty() || (mesh.quad && std::abs(mesh.aspect - aspect) < kAspectTolerance &&
                                  std::abs(mesh.outputAspect - outputAspect) < kAspectTolerance)) {
                continue;
            }
            // Each picture keeps its own shape in its tile, with transparent bars beside it.
            const double insetX = outputAspect > aspect ? 0.5 - aspect / (2 * outputAspect) : 0.0;
            const double insetY = outputAspect > aspect ? 0.0 : 0.5 - outputAspect / (2 * aspect);
            PackedMesh packed;
            packed.ReserveQuad(tiles.size());
            uint32_t next = 0;
            for (const uint32_t tile : tiles) {
                const uint32_t rowIndex = tile / n;
                const auto row = static_cast<double>(rowIndex);
                const double column = tile % n;
                const auto toClip = [n](double position) { return static_cast<float>((2 * position - n) / n); };
                AppendQuad(0, 0, toClip(column + insetX), toClip(row + insetY), 1, 1, toClip(column + 1 - insetX),
                           toClip(row + 1 - insetY), packed.vertices, packed.indices, next);
            }
            mesh =
                Mesh{std::make_shared<Quad>(packed, GL_STATIC_DRAW), aspect, outputAspect, insetX == 0 && insetY == 0};
        }
    }

    Layout layoutType{0};
    LayoutTable table{0, 0, {}};
    FramePtr blankFrame;
    std::deque<Entry> history;
    std::vector<Mesh> meshes;
};

OglCache* EffectFilmStrip::CreateCache() {
    return new CacheImpl();
}

void EffectFilmStrip::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                 const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    const Conf::FrameInfo& info = src->FrameData()->GetFrameInfo();
    auto& strip = GetCache<CacheImpl>(cache);
    strip.UpdateLayout(dst->GetColorSpace(), dst->GetPixelFormat(), Normalised(settings.layoutType), storage);

    // At least a pixel a tile, so that every frame joins the history however small.
    const uint32_t n = strip.table.gridSize;
    const int tileWidth = std::max(1, static_cast<int>(std::lround(info.width / static_cast<double>(n))));
    const int tileHeight = std::max(1, static_cast<int>(std::lround(info.height / static_cast<double>(n))));
    const FramePtr small =
        Frame::CreateIntermediate(dst->GetColorSpace(), dst->GetPixelFormat(),
                                  {tileWidth, tileHeight, info.aspectNumerator, info.aspectDenominator});
    // The average reads the input at texel centres only.
    const FramePtr input = src->FrameData()->ConvertToRGBA(storage);
    input->GetFirstTexture().Tweak(Texture::Params::Nearest());
    Pass(storage, BuiltinProgram::AreaAverage)
        .Sampled("tex0", input)
        .Uniform("amount", glm::vec2(tileWidth, tileHeight))
        .Uniform("rFrameSize", glm::vec2(1.0F / static_cast<float>(info.width), 1.0F / static_cast<float>(info.height)))
        .Uniform("tile_av_size", glm::vec2(n, n))
        .DrawInto(*small);
    const double aspect = info.DisplayAspect();
    strip.history.push_front({small, aspect});
    strip.BuildMeshes(dst->GetFrameInfo().DisplayAspect());

    // Every layout gives each tile a picture, so only bars beside a picture are left to clear.
    const Conf::FrameInfo& output = dst->GetFrameInfo();
    const bool barsLeft = std::any_of(strip.meshes.begin(), strip.meshes.end(),
                                      [](const CacheImpl::Mesh& mesh) { return mesh.quad && !mesh.fillsTiles; });
    storage.FBO().Attach(dst->GetFirstTexture());
    if (barsLeft) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The oldest first, the current frame last.
    for (std::size_t k = 1; k <= strip.table.frameCount; ++k) {
        const std::size_t i = strip.table.frameCount - k;
        const CacheImpl::Mesh& mesh = strip.meshes[i];
        if (!mesh.quad) {
            continue;
        }
        // A picture that fills tiles of its own size lies texel for pixel in each of them.
        Texture& picture = strip.history[i].frame->GetFirstTexture();
        if (mesh.fillsTiles && picture.Width() * static_cast<int>(n) == output.width &&
            picture.Height() * static_cast<int>(n) == output.height) {
            picture.Tweak(Texture::Params::Nearest());
        }
        strip.history[i].frame->Draw(*mesh.quad, storage);
    }
    strip.history.resize(strip.table.frameCount - 1);
}

}  // namespace Kelpin::Ogl
