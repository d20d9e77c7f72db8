#include "effects/filters/EffectBokehBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "framework/ImageTexture.h"
#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

// The aperture, real-valued, in the corner of the transform grid.
const ShaderSourceKeeper placeKernelProgram{"EffectBokehBlur_bm", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D mask_tex;
uniform vec2 size;

void main() {
    float mask = 0.0;
    if (TexCoord0.x < size.x && TexCoord0.y < size.y) {
        mask = texture2D(mask_tex, vec2(TexCoord0.x / size.x, 1.0 - TexCoord0.y / size.y)).r;
    }
    gl_FragColor = vec4(mask, 0.0, 0.0, 0.0);
}
)glsl",
                                            "EffectBokehBlur"};

// Pixels brighter than the frame reduced by the kernel size stand out through the blur.
const ShaderSourceKeeper highlightProgram{"EffectBokehBlur_mag_light", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform sampler2D down_tex;
uniform float scale;
uniform float treshhold;

void main() {
    vec4 color = texture2D(tex, TexCoord0);
    vec4 smeared = texture2D(down_tex, vec2(TexCoord0.x, 1.0 - TexCoord0.y));
    float excess = kelpin_RGBA2Y_(color - smeared);
    if (excess > treshhold) {
        color *= vec4(scale, scale, scale, 1.0);
    }
    gl_FragColor = color;
}
)glsl",
                                          "EffectBokehBlur"};

// The grid covers the frame and half a kernel's extent beyond each edge, where that edge's pixels
// repeat: every window of the circular convolution centred on the frame then stays inside the grid,
// and no edge takes light from the opposite one.
const ShaderSourceKeeper gridProgram{"EffectBokehBlur_rg", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform vec2 scale;
uniform vec2 offset;

void main() {
    gl_FragColor = texture2D(tex, TexCoord0 * scale - offset);
}
)glsl",
                                     "EffectBokehBlur"};

// The second forward transform leaves the grid mirrored; this reads it back the right way round,
// centred on the kernel, and scales it. The frame covers 1 / (1 + size) of the grid, half a kernel
// in from its start, and the kernel reaches half its extent on; a kernel of k texels centres
// (k - 1) / 2 texels past its point, and the mirror moves the grid by one texel.
const ShaderSourceKeeper renderProgram{"EffectBokehBlur_render", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D rg_tex;
uniform float scale;
uniform vec2 size;
uniform vec2 gridTexel;

void main() {
    vec2 centre = (TexCoord0 + size) / (vec2(1.0, 1.0) + size) - gridTexel * 1.5;
    vec2 coord = vec2(1.0 - centre.x, centre.y);
    gl_FragColor = texture2D(rg_tex, coord) * scale;
}
)glsl",
                                       "EffectBokehBlur"};

constexpr int kSmallestKernel = 3;

/// The kernel's sides in pixels: the longer side of the aperture gets `kernelSize`.
std::pair<int, int> KernelSides(const Proc::ImageHandler& image, int kernelSize) {
    const auto width = static_cast<int64_t>(image.width);
    const auto height = static_cast<int64_t>(image.height);
    int kx = kernelSize;
    int ky = kernelSize;
    if (width > height) {
        ky = static_cast<int>(static_cast<float>(height * kernelSize) / static_cast<float>(width));
    } else {
        kx = static_cast<int>(static_cast<float>(width * kernelSize) / static_cast<float>(height));
    }
    return {std::max(kx, 1), std::max(ky, 1)};
}

/// Sizes the textures that follow the frame size; the tables and spectra only when the transform
/// sizes change.
void FitFrame(EffectBokehBlur::CacheImpl& state, int width, int height) {
    state.width = width;
    state.height = height;
    state.light = Texture::Create(width, height, GL_RGBA16F);
    const FftSize rows = FftSizeFor(width);
    const FftSize columns = FftSizeFor(height);
    const bool rowsChanged = rows != state.rows || !state.rowTable;
    const bool columnsChanged = columns != state.columns || !state.columnTable;
    if (rowsChanged) {
        state.rows = rows;
        state.rowTable = MakeButterflyTexture(rows);
    }
    if (columnsChanged) {
        state.columns = columns;
        state.columnTable = MakeButterflyTexture(columns);
    }
    if (rowsChanged || columnsChanged || !state.kernelSpectrum) {
        state.spectrum = Texture::Create(rows.n, columns.n, GL_RGBA32F);
        state.spectrumScratch = Texture::Create(rows.n, columns.n, GL_RGBA32F);
        // Large kernels sum to more than half floats hold.
        state.kernelSpectrum = Texture::Create(rows.n, columns.n, GL_RG32F);
    }
}

FftTables Tables(const EffectBokehBlur::CacheImpl& state) {
    return {*state.rowTable, state.rows.log, *state.columnTable, state.columns.log};
}

/// Makes the kernel's spectrum and the output scale for the held aperture, frame and kernel size.
void BuildKernel(EffectBokehBlur::CacheImpl& state, int kx, int ky, const ShaderStorage& storage) {
    const int width = state.width;
    const int height = state.height;
    state.down = Texture::Create(std::max(width / kx, 1), std::max(height / ky, 1), GL_RGB8);
    state.kernelExtent = {static_cast<float>(kx) / static_cast<float>(width),
                          static_cast<float>(ky) / static_cast<float>(height)};

    const TexturePtr resampled = Texture::Create(kx, ky, GL_RGB8);
    Pass(storage, BuiltinProgram::MeshTexture).Sampled("tex", state.kernel).DrawInto(*resampled);

    // The grid holds the frame and one kernel, so the kernel takes kx / (w + kx) of it: K pixels
    // on the frame whatever its shape.
    const glm::vec2 gridShare = state.kernelExtent / (glm::vec2(1.0F, 1.0F) + state.kernelExtent);
    Pass(storage, placeKernelProgram)
        .Sampled("mask_tex", resampled)
        .Uniform("size", gridShare)
        .DrawInto(*state.kernelSpectrum, storage.FrameQuad());
    TexturePtr scratch = Texture::Create(state.rows.n, state.columns.n, GL_RG32F);
    Fft2d(storage, FftChannels::One, Tables(state), state.kernelSpectrum, scratch);

    // The spectrum's zero-frequency texel is the sum of the kernel as the grid holds it, cut at
    // cell centres, so a flat frame keeps its brightness however few cells the kernel covers. The
    // convolution and the second transform multiply by that sum and by the cell count. Columns
    // count from the last row.
    std::array<float, 2> zeroFrequency{};
    glGetTextureSubImage(state.kernelSpectrum->Id(), 0, 0, state.columns.n - 1, 0, 1, 1, 1, GL_RG, GL_FLOAT,
                         sizeof(zeroFrequency), zeroFrequency.data());
    const double kernelSum = zeroFrequency[0];
    const double cells = static_cast<double>(state.rows.n) * static_cast<double>(state.columns.n);
    // A black aperture spreads nothing; the caller then shows the frame unchanged.
    state.norm = kernelSum > 0 ? static_cast<float>(1.0 / (cells * kernelSum)) : 0.0F;
    ++state.kernelBuilds;
}

/// Brings the cache up to date. False when there is no usable aperture.
bool PrepareKernel(EffectBokehBlur::CacheImpl& state, const Proc::ImagePtr& image, int width, int height,
                   int kernelSize, const ShaderStorage& storage) {
    const bool imageChanged = !SameImage(state.image, image);
    if (imageChanged) {
        state.kernel = image ? MakeImageTexture(*image) : nullptr;
        state.image = image;
    }
    if (!state.kernel) {
        return false;
    }
    const auto [kx, ky] = KernelSides(*state.image, kernelSize);
    const bool frameChanged = width != state.width || height != state.height;
    if (frameChanged) {
        FitFrame(state, width, height);
    }
    if (imageChanged || frameChanged || kernelSize != state.kernelSize) {
        state.kernelSize = kernelSize;
        BuildKernel(state, kx, ky, storage);
    }
    return state.norm > 0;
}

}  // namespace

int BokehKernelSize(int shorterSide, float intensity, double size) {
    const double kernel = shorterSide * (static_cast<double>(intensity) * size);
    // NaN and negative sizes give the smallest kernel; a kernel beyond the frame spreads no further.
    if (!(kernel >= kSmallestKernel)) {
        return kSmallestKernel;
    }
    return static_cast<int>(std::min(kernel, static_cast<double>(std::max(shorterSide, kSmallestKernel))));
}

OglCache* EffectBokehBlur::CreateCache() {
    return new CacheImpl();
}

void EffectBokehBlur::Processing(FramePtr& dst, DataVideoPtr& src, double /*time*/, double /*progress*/,
                                 const ShaderStorage& storage, OglCache* cache) {
    auto& state = GetCache<CacheImpl>(cache);
    const auto settings = CopySettings();
    const Conf::FrameInfo& info = dst->GetFrameInfo();
    const int width = info.width;
    const int height = info.height;
    const int kernelSize = BokehKernelSize(std::min(width, height), settings.intensity, settings.size);
    const FramePtr rgba = src->FrameData()->ConvertToRGBA(storage);

    if (!PrepareKernel(state, settings.GetImage(), width, height, kernelSize, storage)) {
        Pass(storage, BuiltinProgram::Copy).PerPixel("tex", rgba).DrawInto(*dst);
        return;
    }

    Pass(storage, BuiltinProgram::MeshTexture).Sampled("tex", rgba).DrawInto(*state.down, storage.FrameQuad());
    Pass(storage, highlightProgram)
        .PerPixel("tex", rgba)
        .Sampled("down_tex", state.down)
        .Uniform("scale", static_cast<float>(settings.highlightGain))
        .Uniform("treshhold", static_cast<float>(settings.highlightThreshold))
        .DrawInto(*state.light, storage.FrameQuad());
    const glm::vec2 extent = state.kernelExtent;
    Pass(storage, gridProgram)
        .Sampled("tex", state.light)
        .Uniform("scale", glm::vec2(1.0F + extent.x, 1.0F + extent.y))
        .Uniform("offset", extent * 0.5F)
        .DrawInto(*state.spectrum, storage.FrameQuad());

    TexturePtr current = state.spectrum;
    TexturePtr other = state.spectrumScratch;
    Fft2d(storage, FftChannels::Two, Tables(state), current, other);
    MultiplySpectra(storage, current, state.kernelSpectrum, *other);
    std::swap(current, other);
    // A second forward transform is the inverse, mirrored; the read-out mirrors it back.
    Fft2d(storage, FftChannels::Two, Tables(state), current, other);

    Pass(storage, renderProgram)
        .Sampled("rg_tex", current)
        .Uniform("scale", state.norm)
        .Uniform("size", extent)
        .Uniform("gridTexel",
                 glm::vec2(1.0F / static_cast<float>(state.rows.n), 1.0F / static_cast<float>(state.columns.n)))
        .DrawInto(*dst, storage.FrameQuad());

    const float intensity = std::isnan(settings.intensity) ? 1.0F : std::clamp(settings.intensity, 0.0F, 1.0F);
    DrawOver(*dst, *rgba, 1.0F - intensity, storage);
}

}  // namespace Kelpin::Ogl
