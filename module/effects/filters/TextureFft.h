#pragma once
// Fast Fourier transforms of float textures, one render pass per butterfly stage, for convolving a
// frame with a picture. A spectrum texel holds two complex numbers, (r + i g) and (b + i a); the
// one-channel forms use (r + i g) only. Transforms are forward and unnormalised: run twice, they
// give the input mirrored and multiplied by the length. Column transforms count rows from the last
// one, as FrameQuad presents them. The table maths is plain; the rest is for the OpenGL thread.

#include <vector>

#include "ogl/ShaderStorage.h"
#include "ogl/Texture.h"

namespace Kelpin::Ogl {

/// A transform of n = 2^log points, in log passes.
struct FftSize {
    int log = 0;
    int n = 1;
    bool operator==(const FftSize&) const = default;
};

/// The transform along a frame side of `dimension` pixels: a quarter of the smallest power of two
/// of at least 256 that is not below dimension + 256.
FftSize FftSizeFor(int dimension);

/// The butterfly table of `size`: log rows of n texels of four floats. Texel x of row r holds the
/// texture coordinates of the two inputs of output x in pass r, then the twiddle factor
/// (real, imaginary) that multiplies the second.
std::vector<float> ButterflyTable(const FftSize& size);
/// The table as a float texture, to be sampled with nearest filtering.
TexturePtr MakeButterflyTexture(const FftSize& size);

enum class FftChannels { Two, One };

/// Transforms along the rows (horizontal) or the columns of `current`, using `other` of the same
/// size as scratch; the result ends in `current`. The table must be the one of that axis.
void FftRows(const ShaderStorage& storage, FftChannels channels, Texture& table, int log, TexturePtr& current,
             TexturePtr& other);
void FftColumns(const ShaderStorage& storage, FftChannels channels, Texture& table, int log, TexturePtr& current,
                TexturePtr& other);

/// The two axes in turn: rows first, then columns.
struct FftTables {
    Texture& rows;
    int rowLog;
    Texture& columns;
    int columnLog;
};
void Fft2d(const ShaderStorage& storage, FftChannels channels, const FftTables& tables, TexturePtr& current,
           TexturePtr& other);

/// Multiplies both complex numbers of every texel of `spectrum` by the one-channel `kernel` at the
/// same texel, into `target`.
void MultiplySpectra(const ShaderStorage& storage, const TexturePtr& spectrum, const TexturePtr& kernel,
                     const Texture& target);

}  // namespace Kelpin::Ogl
