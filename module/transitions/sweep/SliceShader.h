#pragma once
// The slice programs: the whipe or the half-turn spin played in every slice of the frame with a
// time offset of its own, and optionally a direction of its own. One object per key is made and
// registered while the module loads (SliceShaderTable); each is shared by every slice transition
// that selects its key. SetUniforms runs on the OpenGL thread.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/OglCache.h"
#include "ogl/Texture.h"
#include "transitions/sweep/ProgressShaders.h"

namespace Kelpin::Ogl {

/// Which slice program: the base kind, the direction rule (0 to 3) and the slice type (0 to 10).
struct SliceKey {
    Proc::SettingsTransitionSlice::BaseTransitionType kind;
    int32_t rule;
    int32_t type;
    auto operator<=>(const SliceKey&) const = default;
};

/// The numbering matrix of the grid types, and what it was built for.
class SliceShaderOglCache final : public OglCache {
public:
    bool IsInitialized() const { return initialized; }

    TexturePtr matrix;
    bool initialized = false;
    int32_t builtForCount = 0;
    int32_t builtForType = -1;
};

template <class T>
class SliceShader final : public T {
public:
    SliceShader(int32_t rule, int32_t type);
    std::string GetMainSource() const override;

    void SetUniforms(const ShaderProgram& program, double progress, int width, int height,
                     const Proc::SettingsTransitionSlice& settings, SliceShaderOglCache& cache) const;
    void SetCommonSliceVariables(const ShaderProgram& program, const Proc::SettingsTransitionSlice& settings,
                                 SliceShaderOglCache& cache) const;
    static void UseTextures(SliceShaderOglCache& cache, const ShaderProgram& program);

private:
    SliceKey key_;
};

extern template class SliceShader<WhipeShader>;
extern template class SliceShader<ModifiedMotionSpinShader>;

/// Whether the slice type numbers the cells of a square grid through the numbering matrix.
bool IsGridType(int32_t type);
/// The side of the square grid for `count` slices: at least 2, at most 255; a larger count throws.
int GridSide(int32_t count);
/// The numbers of a side x side grid, row by row: row-major from 0, or an inward spiral from 1
/// that starts at the top-left cell heading right.
std::vector<int> RowMajorNumbers(int side);
std::vector<int> SpiralNumbers(int side);

/// Builds the cache's matrix for the settings' count and type when it was built for others.
void UpdateNumberingMatrix(SliceShaderOglCache& cache, const Proc::SettingsTransitionSlice& settings);

/// All 88 programs, by key.
const std::map<SliceKey, std::shared_ptr<ProgressControlledShaderBase>>& SliceShaderTable();

}  // namespace Kelpin::Ogl
