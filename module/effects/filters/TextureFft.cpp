/*
 * Builds a table of input positions and twiddle factors on the CPU, then runs a radix-2 Fourier
 * transform on textures by drawing one full pass per table row. Each pass reads the previous
 * pass's output and writes the other texture of a pair, so the caller's two handles trade places
 * as the work goes on. The table's coordinates are fractions of its own length, so the transformed
 * textures must have exactly that many texels along the axis. Two transformed textures can then be
 * multiplied texel by texel, which amounts to a circular convolution.
 */
#include "effects/filters/TextureFft.h"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "framework/Pass.h"

namespace Kelpin::Ogl {
namespace {

enum class Axis { Rows, Columns };

// One butterfly stage: out[x] = in[a] + w in[b]. Column tables are read along v, and their input
// coordinates are mirrored because FrameQuad hands the rows over from the last one.
std::string ButterflyShader(Axis axis, FftChannels channels) {
    const bool rows = axis == Axis::Rows;
    std::string text = R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform sampler2D src;
uniform float PassN;

vec2 complexProduct(vec2 x, vec2 y) {
    return vec2(x.x * y.x - x.y * y.y, x.x * y.y + x.y * y.x);
}

void main() {
)glsl";
    // Rows look up the table by the output's u and keep its v, so all lines of the texture are
    // transformed in one draw.
    if (rows) {
        text += R"glsl(
    vec4 butterfly = texture2D(tex, vec2(TexCoord0.x, PassN));
    vec2 inputs = butterfly.rg;
    vec4 first = texture2D(src, vec2(inputs.x, TexCoord0.y));
    vec4 second = texture2D(src, vec2(inputs.y, TexCoord0.y));
)glsl";
    } else {
        // Mirroring takes texel centres to texel centres: with n = 8, input 2 at 2.5/8 becomes
        // 5.5/8, the centre of texel 5.
        text += R"glsl(
    vec4 butterfly = texture2D(tex, vec2(TexCoord0.y, PassN));
    vec2 inputs = vec2(1.0, 1.0) - butterfly.rg;
    vec4 first = texture2D(src, vec2(TexCoord0.x, inputs.x));
    vec4 second = texture2D(src, vec2(TexCoord0.x, inputs.y));
)glsl";
    }
    text += R"glsl(
    vec2 twiddle = butterfly.ba;
)glsl";
    // With one channel the product's last two components are zero, so blue and alpha are merely
    // carried over from the first input and hold no spectrum.
    text += channels == FftChannels::Two ? R"glsl(
    vec4 product = vec4(complexProduct(twiddle, second.rg), complexProduct(twiddle, second.ba));
)glsl"
                                         : R"glsl(
    vec4 product = vec4(complexProduct(twiddle, second.rg), 0.0, 0.0);
)glsl";
    text += R"glsl(
    gl_FragColor = first + product;
}
)glsl";
    return text;
}

const ShaderSourceKeeper rowsProgram{"EffectBokehBlur_fft_H", VShader::Id::FullFrame,
                                     [] { return ButterflyShader(Axis::Rows, FftChannels::Two); }, "TextureFft"};
const ShaderSourceKeeper rowsOneProgram{"EffectBokehBlur_fft_HS", VShader::Id::FullFrame,
                                        [] { return ButterflyShader(Axis::Rows, FftChannels::One); }, "TextureFft"};
const ShaderSourceKeeper columnsProgram{"EffectBokehBlur_fft_V", VShader::Id::FullFrame,
                                        [] { return ButterflyShader(Axis::Columns, FftChannels::Two); }, "TextureFft"};
const ShaderSourceKeeper columnsOneProgram{"EffectBokehBlur_fft_VS", VShader::Id::FullFrame,
                                           [] { return ButterflyShader(Axis::Columns, FftChannels::One); },
                                           "TextureFft"};

// Only red and green of bm_tex are read, so a kernel transformed with the one-channel program is
// enough; the same complex factor multiplies both numbers of the spectrum.
const ShaderSourceKeeper multiplyProgram{"EffectBokehBlur_mul_rg", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D rg_tex;
uniform sampler2D bm_tex;

vec2 complexProduct(vec2 x, vec2 y) {
    return vec2(x.x * y.x - x.y * y.y, x.x * y.y + x.y * y.x);
}

void main() {
    vec4 spectrum = texture2D(rg_tex, TexCoord0);
    vec2 kernel = texture2D(bm_tex, TexCoord0).rg;
    gl_FragColor = vec4(complexProduct(spectrum.rg, kernel), complexProduct(spectrum.ba, kernel));
}
)glsl",
                                         "TextureFft"};

constexpr int kSmallestPadded = 256;
constexpr int kMargin = 256;
// The transform has a quarter of the padded length's points.
constexpr int kQuarterLog = 2;

// Mirrors the lowest `bits` bits and drops those above: 3 of 3 bits is 011 and gives 110, which is
// 6.
int BitReversed(int value, int bits) {
    int reversed = 0;
    for (int bit = 0; bit < bits; ++bit) {
        reversed = (reversed << 1) | ((value >> bit) & 1);
    }
    return reversed;
}

// `current` and `other` are the caller's own handles and must be different textures, since each
// pass samples one while drawing into the other.
void Run(const ShaderStorage& storage, const ShaderSourceKeeper& program, const Quad& mesh, Texture& table, int log,
         TexturePtr& current, TexturePtr& other) {
    // The table is read at texel centres; filtering would blend neighbouring butterflies.
    table.Tweak(Texture::Params::Nearest());
    for (int pass = 0; pass < log; ++pass) {
        // PassN is the centre of the table's row for this pass: with log = 10, pass 0 reads at
        // 0.05 and pass 9 at 0.95.
        Pass(storage, program)
            .PerPixel("tex", TexturePtr(&table))
            .PerPixel("src", current)
            .Uniform("PassN", static_cast<float>((pass + 0.5) / log))
            .DrawInto(*other, mesh);
        // Swapping after the draw leaves the newest result in `current`; after an odd number of
        // passes the handles are exchanged compared with the start.
        std::swap(current, other);
    }
}

}  // namespace

FftSize FftSizeFor(int dimension) {
    int padded = kSmallestPadded;
    int log = 8;
    // The margin is met exactly at 1792, which stays at 2048, while 1793 goes on to 4096. A side
    // of 1920 needs 2176, so it ends at 4096 with log 12 and yields 1024 points in 10 passes.
    while (padded < dimension + kMargin) {
        padded *= 2;
        ++log;
    }
    return {log - kQuarterLog, padded >> kQuarterLog};
}

std::vector<float> ButterflyTable(const FftSize& size) {
    const int n = size.n;
    // The cast comes first so that the product is worked out in size_t rather than int.
    std::vector<float> table(static_cast<std::size_t>(n) * size.log * 4);
    for (int row = 0; row < size.log; ++row) {
        const int span = 1 << row;
        const int groups = n / (2 * span);
        for (int x = 0; x < n; ++x) {
            // Outputs fall into blocks of 2 * span, and both halves of a block share the same
            // input pairs. For n = 8, row 2 and x = 5, span is 4, blockStart 0 and j 1, so the
            // inputs are 1 and 5.
            const int blockStart = 2 * span * (x / (2 * span));
            const int j = (x - blockStart) % span;
            int first = blockStart + j;
            int second = first + span;
            // Only the first pass reads the untransformed data, so the reordering is folded into
            // its coordinates and needs no pass of its own. For n = 8, output 3 reads inputs 2 and
            // 6 in place of 2 and 3.
            if (row == 0) {
                first = BitReversed(first, size.log);
                second = BitReversed(second, size.log);
            }
            // This equals pi * j / span, so row 0 has angle 0 throughout and only adds or
            // subtracts.
            const double theta = (j * 2 * std::numbers::pi * groups) / n;
            const auto cosine = static_cast<float>(std::cos(theta));
            const auto sine = static_cast<float>(std::sin(theta));
            const bool upper = x - blockStart < span;
            float* texel = &table[(static_cast<std::size_t>(row) * n + x) * 4];
            // The half texel puts the coordinate on the input's centre, so that the fetch does not
            // fall on the border of two texels.
            texel[0] = (static_cast<float>(first) + 0.5F) / static_cast<float>(n);
            texel[1] = (static_cast<float>(second) + 0.5F) / static_cast<float>(n);
            // The factor is exp(-i theta) in the upper half and its negative in the lower, half a
            // turn further on; the minus on the upper sine makes the transform a forward one.
            texel[2] = upper ? cosine : -cosine;
            texel[3] = upper ? -sine : sine;
        }
    }
    return table;
}

TexturePtr MakeButterflyTexture(const FftSize& size) {
    const std::vector<float> table = ButterflyTable(size);
    TexturePtr texture = Texture::Create(size.n, size.log, GL_RGBA32F);
    texture->Upload(GL_RGBA, GL_FLOAT, table.data());
    return texture;
}

void FftRows(const ShaderStorage& storage, FftChannels channels, Texture& table, int log, TexturePtr& current,
             TexturePtr& other) {
    Run(storage, channels == FftChannels::Two ? rowsProgram : rowsOneProgram, storage.Quad(), table, log, current,
        other);
}

// FrameQuad and the mirrored coordinates of the column programs belong together; changing one
// alone would pair the wrong inputs.
void FftColumns(const ShaderStorage& storage, FftChannels channels, Texture& table, int log, TexturePtr& current,
                TexturePtr& other) {
    Run(storage, channels == FftChannels::Two ? columnsProgram : columnsOneProgram, storage.FrameQuad(), table, log,
        current, other);
}

// The columns continue from whichever texture the rows ended in, so the handles come back
// exchanged when rowLog + columnLog is odd.
void Fft2d(const ShaderStorage& storage, FftChannels channels, const FftTables& tables, TexturePtr& current,
           TexturePtr& other) {
    FftRows(storage, channels, tables.rows, tables.rowLog, current, other);
    FftColumns(storage, channels, tables.columns, tables.columnLog, current, other);
}

// `target` must be neither of the two inputs, as both are sampled during the draw.
void MultiplySpectra(const ShaderStorage& storage, const TexturePtr& spectrum, const TexturePtr& kernel,
                     const Texture& target) {
    Pass(storage, multiplyProgram).PerPixel("rg_tex", spectrum).PerPixel("bm_tex", kernel).DrawInto(target);
}

}  // namespace Kelpin::Ogl
