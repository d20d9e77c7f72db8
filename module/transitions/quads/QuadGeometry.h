#pragma once
// The geometry of the moving-quad transitions: plain functions from the progress to packed
// meshes in clip space (texture (0, 0) at clip (-1, -1)), free of GL; any thread.

#include "ogl/Mesh.h"
#include "settings/transitions/QuadTransitionSettings.h"

namespace Kelpin::Ogl {

/// The barn doors at q, 0 where they are closed: halves or quarters of the picture, each slid
/// outward by q / 2 of the frame and cut at the frame edge. No door for an unknown direction.
PackedMesh BarnDoorMesh(Proc::SettingsTransitionBarnDoor::Directions direction, float q);

/// Whether the doors are the incoming picture closing over the outgoing one.
bool BarnDoorCloses(Proc::SettingsTransitionBarnDoor::Directions direction);

/// The outgoing picture's four strips at p, each uncovered from its edge at lower v.
PackedMesh BlindsMesh(float p);

/// The part of the incoming picture that has slid in at p; all of it for an unknown direction.
PackedMesh SlideMesh(Proc::SettingsTransitionSlide::Directions direction, float p);

/// The clip-space offsets of the outgoing and the incoming picture of a push at p.
struct PushOffsets {
    float outgoingX = 0;
    float outgoingY = 0;
    float incomingX = 0;
    float incomingY = 0;
};
PushOffsets PushOffsetsAt(Proc::SettingsTransitionPush::Direction direction, float p);

/// The four vertices (u, v, x, y) of a whole picture moved by (x, y) and scaled about the centre.
std::array<float, 16> PlacedPicture(float offsetX, float offsetY, float scale);

/// The outgoing picture's four triangles, each slid outward by p across its frame edge; one
/// four-vertex quad each, in the order left, bottom, top, right (of clip space).
PackedMesh CrossTriangles(float p);

/// Two stacked copies of a picture, scrolled towards clip y = 1 by p frames.
PackedMesh ScrolledPair(float p);

}  // namespace Kelpin::Ogl
