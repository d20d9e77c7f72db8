/*
 * Breaks the outgoing picture into a grid of pieces and lays them, fading, over the incoming one.
 * The settings and frame size give the grid, the cache holds one piece per cell, and both go with
 * the progress into a mesh made afresh for the frame. That mesh is drawn into a scratch frame,
 * which is then converted and overlaid on the incoming picture.
 */
#include "transitions/mesh3d/MeshTransitions.h"
#include "transitions/mesh3d/Scene3d.h"

namespace Kelpin::Ogl {
namespace {

// Each piece shows its own cell of the picture, its edge fading out over about one pixel.
const ShaderSourceKeeper program{"ShatterShader", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float extAlpha;
uniform float wStep;
uniform float hStep;
uniform float thresholdMultiplier;

void main() {
    vec2 cell = floor(TexCoord0 / vec2(wStep, hStep));
    vec2 cellStart = cell * vec2(wStep, hStep);
    vec2 cellEnd = cellStart + vec2(wStep, hStep);
    vec2 fromStart = abs(TexCoord0 - cellStart);
    vec2 fromEnd = abs(TexCoord0 - cellEnd);
    float nearest = min(min(fromStart.x, fromEnd.x), min(fromStart.y, fromEnd.y));
    vec4 color = texture2D(tex, TexCoord0);
    float alpha = min(min(thresholdMultiplier * nearest, 1.0), color.a) * extAlpha;
    gl_FragColor = vec4(color.rgb * alpha, alpha);
}
)glsl",
                                 "TransitionShatter"};

// Recording the grid together with its pieces lets Processing tell from cols and rows alone
// whether the list still fits. The cast widens the product before it is taken.
void RebuildPieces(TransitionShatter::CacheImpl& cache, uint32_t cols, uint32_t rows) {
    cache.cols = cols;
    cache.rows = rows;
    cache.pieces.clear();
    cache.pieces.reserve(static_cast<std::size_t>(cols) * rows);
    for (std::size_t k = 0; k < static_cast<std::size_t>(cols) * rows; ++k) {
        cache.pieces.push_back(DrawShatterPiece());
    }
}

}  // namespace

void TransitionShatter::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                   double progress, const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    const Conf::FrameInfo& info = dst->GetFrameInfo();
    const ShatterGrid grid = ShatterGridFor(settings.GetNum(), info.width, info.height);
    auto& shatter = GetCache<CacheImpl>(cache);
    // The pieces are kept while the grid stays the same, so successive frames move the same set;
    // new ones drawn on each frame would make the pieces jump.
    if (shatter.cols != grid.cols || shatter.rows != grid.rows) {
        RebuildPieces(shatter, grid.cols, grid.rows);
    }
    const auto p = static_cast<float>(progress);
    PackedMesh mesh;
    BuildShatterPieces(mesh, grid, shatter.pieces, static_cast<int>(settings.GetDir()), p);

    // The pieces are composed premultiplied, since only premultiplied colour lays translucent
    // pieces over each other by blending, then laid over the incoming picture as straight colour,
    // which frames hold.
    const FramePtr pieces = ClearedScratch(*dst, storage);
    if (!mesh.indices.empty()) {
        // The object lives to the end of this block, so it spans the piece draw and is gone before
        // the passes below.
        const PremultipliedOver over;
        // The steps are cell sizes in texture coordinates: with 8 columns wStep is 0.125, and x =
        // 0.3 falls in cell 2, from 0.25 to 0.375.
        Pass(storage, program)
            .Sampled("tex", first)
            .Uniform("extAlpha", 1 - p)
            .Uniform("wStep", 1.0 / grid.cols)
            .Uniform("hStep", 1.0 / grid.rows)
            .Uniform("thresholdMultiplier", static_cast<double>(std::min(info.width, info.height)))
            .DrawInto(*pieces, Quad(mesh, GL_STREAM_DRAW));
    }
    const FramePtr straight = pieces->AllocateIntermediate();
    CopyUnpremultiplied(*straight, pieces, storage);
    Pass(storage, BuiltinProgram::Overlay)
        .PerPixel("texDst", second)
        .PerPixel("texSrc", straight)
        .Uniform("scaleoffset", glm::vec4(1, 1, 0, 0))
        .Uniform("extAlpha", 1.0F)
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
