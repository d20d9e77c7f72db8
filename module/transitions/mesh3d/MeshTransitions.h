#pragma once
// Transitions drawn as meshes under a camera: cube, spin, page turn, the origami folds, tile
// mosaic and shatter. Settings may arrive on any thread; CreateCache runs on an application
// thread; Processing runs on the OpenGL thread.

#include <array>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "framework/EffectAlgorithm.h"
#include "ogl/Mesh.h"
#include "settings/transitions/MeshTransitionSettings.h"
#include "transitions/mesh3d/OrigamiGeometry.h"
#include "transitions/mesh3d/PageCurl.h"
#include "transitions/mesh3d/PieceLayouts.h"

namespace Kelpin::Ogl {

class TransitionCube final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionCube> {
public:
    /// The two faces, uploaded on the first frame.
    struct CacheImpl : OglCache {
        std::unique_ptr<Mesh3d> sideFace;
        std::unique_ptr<Mesh3d> frontFace;
    };

    KELPIN_ALGORITHM_NAME("TransitionCube")
    OglCache* CreateCache() override { return new CacheImpl; }
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionSpin final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionSpin> {
public:
    KELPIN_ALGORITHM_NAME("TransitionSpin")
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionPageturn final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionPageturn> {
public:
    /// The fitted trajectories of the curl and this frame's sheet.
    struct CacheImpl : OglCache {
        PageCurl curl;
        PageFrame frame;
    };

    KELPIN_ALGORITHM_NAME("TransitionPageturn")
    OglCache* CreateCache() override { return new CacheImpl; }
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionOrigamiFlips final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionOrigamiFlips> {
public:
    struct CacheImpl : OglCache {
        OrigamiCamera camera = OrigamiCamera::Make(true);
        FlipsMeshes meshes;
    };

    KELPIN_ALGORITHM_NAME("TransitionOrigamiFlips")
    OglCache* CreateCache() override { return new CacheImpl; }
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionOrigamiPleats final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionOrigamiPleats> {
public:
    struct CacheImpl : OglCache {
        OrigamiCamera camera = OrigamiCamera::Make(false);
        PleatsMeshes meshes;
    };

    KELPIN_ALGORITHM_NAME("TransitionOrigamiPleats")
    OglCache* CreateCache() override { return new CacheImpl; }
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionOrigamiValley final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionOrigamiValley> {
public:
    struct CacheImpl : OglCache {
        OrigamiCamera camera = OrigamiCamera::Make(false);
        ValleyMeshes meshes = ValleyMeshes::Make();
    };

    KELPIN_ALGORITHM_NAME("TransitionOrigamiValley")
    OglCache* CreateCache() override { return new CacheImpl; }
    KELPIN_TWO_INPUT_PROCESSING;
};

class TransitionMosaic final : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionMosaic> {
public:
    /// Draws the moment at which each tile starts to turn.
    TransitionMosaic();

    KELPIN_ALGORITHM_NAME("TransitionMosaic")
    KELPIN_TWO_INPUT_PROCESSING;

private:
    MosaicDelays tileDelays_;
};

class TransitionShatter final
    : public EffectAlgorithmWithSettings<TransitionAlgorithm, Proc::SettingsTransitionShatter> {
public:
    /// The pieces' random motions, drawn again whenever the grid changes.
    struct CacheImpl : OglCache {
        std::vector<ShatterPiece> pieces;
        uint32_t cols = 0;
        uint32_t rows = 0;
    };

    KELPIN_ALGORITHM_NAME("TransitionShatter")
    OglCache* CreateCache() override { return new CacheImpl; }
    KELPIN_TWO_INPUT_PROCESSING;
};

}  // namespace Kelpin::Ogl
