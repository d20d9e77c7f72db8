/*
 * Warps both pictures by moving their corners, each into its own frame, then dissolves between the
 * two frames around the middle of the transition.
 */
#include <cmath>

#include "framework/Pass.h"
#include "framework/Quads.h"
#include "transitions/mixing/MixingTransitions.h"

namespace Kelpin::Ogl {
namespace {

using DirMat = Proc::SettingsTransitionKenBurns::DirMat;

/// The picture's quad with each frame corner moved by its offset times `weight`.
PackedMesh DisplacedQuad(const DirMat& offsets, float weight) {
    PackedMesh mesh;
    uint32_t next = 0;
    AppendQuad(0, 0, -1, -1, 1, 1, 1, 1, mesh.vertices, mesh.indices, next);
    constexpr std::size_t kFloatsPerVertex = 4;
    for (std::size_t corner = 0; corner < 4; ++corner) {
        // Floats 2 and 3 of a vertex are its position; the texture coordinates before them stay
        // put, so the whole picture follows the corners. Corner 2, for example, takes offsets 4
        // and 5.
        mesh.vertices[corner * kFloatsPerVertex + 2] += weight * offsets[2 * corner];
        mesh.vertices[corner * kFloatsPerVertex + 3] += weight * offsets[2 * corner + 1];
    }
    return mesh;
}

/// The input drawn through the displaced quad into a cleared frame of its own.
FramePtr Displaced(const DataVideoPtr& input, const Conf::ColorSpace& colorSpace, Quad& quad, const DirMat& offsets,
                   float weight, const ShaderStorage& storage) {
    const PackedMesh mesh = DisplacedQuad(offsets, weight);
    // Only vertices are replaced: the indices do not depend on the weight, so those the quad was
    // built with still fit.
    quad.UpdateVertices(mesh.vertices.data(), mesh.vertices.size() * sizeof(float));
    FramePtr frame = Frame::CreateIntermediate(colorSpace, PixFmt::RGBA, input->GetFrameInfo());
    storage.FBO().Attach(frame->GetFirstTexture());
    // A picture moved inward leaves a border that must not show old texture contents.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    input->FrameData()->Draw(quad, storage);
    return frame;
}

}  // namespace

double KenBurnsMix(double fade, double x) {
    // With fade 0.4 and x 0.4, 0.4 > 0.2 holds and the weight is 0.2 / 0.8 = 0.25. A fade of 0
    // never passes this strict test, so it cannot divide by zero and becomes a hard cut at one
    // half.
    if (fade > std::abs(2 * x - 1)) {
        return (fade + 2 * x - 1) / (2 * fade);
    }
    return std::floor(x + 0.5);
}

void TransitionKenBurns::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                    double progress, const ShaderStorage& storage, OglCache* /*cache*/) {
    const auto settings = CopySettings();
    const auto p = static_cast<float>(progress);
    const float zoom = settings.GetZoom();
    Quad quad(DisplacedQuad(settings.GetDirection(), 0), GL_DYNAMIC_DRAW);
    // The weights run in opposite directions: the outgoing picture starts unmoved and the incoming
    // one ends unmoved, so neither end of the transition shows a displaced picture at full mix.
    const FramePtr incoming =
        Displaced(second, dst->GetColorSpace(), quad, settings.GetDirection(), (1 - p) * zoom, storage);
    const FramePtr outgoing = Displaced(first, dst->GetColorSpace(), quad, settings.GetDirection(), p * zoom, storage);
    Pass(storage, BuiltinProgram::Mix)
        .PerPixel("tex0", outgoing)
        .PerPixel("tex1", incoming)
        .Uniform("extAlpha", static_cast<float>(KenBurnsMix(settings.GetFade(), p)))
        .DrawInto(*dst);
}

}  // namespace Kelpin::Ogl
