// The texture transforms against a direct DFT on the CPU, and the bokeh blur's cache: what it
// rebuilds when the aperture, the kernel size or the frame size change, and nothing else.
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "effects/filters/EffectBokehBlur.h"
#include "effects/filters/TextureFft.h"
#include "ogl/DataVideoOGL.h"
#include "ogl/OglManager.h"

namespace Kelpin::Ogl {
namespace {

using Complex = std::complex<double>;

// The cases sit on both sides of each step. They all fit one rule: take the smallest power of two
// that holds the dimension plus 256, and divide it by four. For 768 that is 1024 / 4 = 256; for
// 769 the sum is 1025, so it is 2048 / 4 = 512.
TEST(TextureFft, SizeIsAQuarterOfThePaddedLength) {
    struct Case {
        int dimension = 0;
        FftSize size;
    };
    for (const Case& c : {Case{1, {7, 128}}, Case{256, {7, 128}}, Case{257, {8, 256}}, Case{720, {8, 256}},
                          Case{768, {8, 256}}, Case{769, {9, 512}}, Case{1080, {9, 512}}, Case{1792, {9, 512}},
                          Case{1793, {10, 1024}}, Case{1920, {10, 1024}}, Case{3840, {10, 1024}}}) {
        const FftSize size = FftSizeFor(c.dimension);
        // log is the base-two logarithm of n, as in 2^7 = 128, so the two must change together.
        EXPECT_EQ(size.log, c.size.log) << "dimension " << c.dimension;
        EXPECT_EQ(size.n, c.size.n) << "dimension " << c.dimension;
    }
}

// The table has a row for each pass, 3 for a length of 8, and a texel of four floats for each
// position. Only the first row is checked here.
TEST(TextureFft, FirstPassOfEightReadsBitReversedPairs) {
    const std::vector<float> table = ButterflyTable({3, 8});
    ASSERT_EQ(table.size(), 8U * 3 * 4);
    // The inputs follow the bit-reversed order 0, 4, 2, 6, 1, 5, 3, 7: 1 is 001 in binary and
    // reads backwards as 100, which is 4. Both outputs of a butterfly read the same pair, so each
    // pair stands twice.
    const int pairs[8][2] = {{0, 4}, {0, 4}, {2, 6}, {2, 6}, {1, 5}, {1, 5}, {3, 7}, {3, 7}};
    for (int x = 0; x < 8; ++x) {
        const float* texel = &table[static_cast<std::size_t>(x) * 4];
        // The half moves the coordinate to the middle of the texel: input 4 of 8 is read at 4.5 /
        // 8 = 0.5625.
        EXPECT_FLOAT_EQ(texel[0], (pairs[x][0] + 0.5F) / 8) << "x " << x;
        EXPECT_FLOAT_EQ(texel[1], (pairs[x][1] + 0.5F) / 8) << "x " << x;
        // The factor of the second input: the even output is the sum of the pair and the odd one
        // the difference.
        EXPECT_FLOAT_EQ(texel[2], x % 2 == 0 ? 1.0F : -1.0F) << "x " << x;
        // The imaginary part gets a tolerance because a sine computed for half a turn need not be
        // exactly zero.
        EXPECT_NEAR(texel[3], 0.0F, 1e-7) << "x " << x;
    }
}

/// Unrelated values in -1..1.
std::vector<float> Noise(std::size_t count) {
    std::vector<float> values(count);
    // A fixed start gives the same values in every run, so a failure can be repeated.
    uint32_t state = 7;
    for (float& value : values) {
        // The unsigned product wraps modulo 2^32, which is well defined and part of the generator.
        state = state * 1664525U + 1013904223U;
        // Keeps the upper 24 bits, which a float holds exactly. Dividing by 2^23 gives 0 to just
        // under 2, and taking off 1 centres that on zero.
        value = static_cast<float>(state >> 8) / static_cast<float>(1U << 23) - 1.0F;
    }
    return values;
}

/// The two complex channels of texel (x, y) of an RGBA float picture of width w.
Complex Channel(const std::vector<float>& picture, int w, int x, int y, int channel) {
    // Channel 0 is the red and green pair, channel 1 the blue and alpha pair. With w = 8, texel
    // (3, 2) and channel 1 start at (2 * 8 + 3) * 4 + 2 = 78.
    const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 4 + 2 * static_cast<std::size_t>(channel);
    return {picture[at], picture[at + 1]};
}

/// The direct transform, with rows counted from the last as the column passes count them.
Complex DirectDft(const std::vector<float>& picture, int w, int h, int fx, int fyFromLast, int channel) {
    Complex sum = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The forward transform has the minus sign and no division by the number of texels. h
            // - 1 - y makes the last row count as row 0; without it the phases of the columns
            // would not match those of the passes.
            const double phase = -2 * std::numbers::pi *
                                 (static_cast<double>(fx * x) / w + static_cast<double>(fyFromLast * (h - 1 - y)) / h);
            sum += Channel(picture, w, x, y, channel) * std::polar(1.0, phase);
        }
    }
    return sum;
}

std::vector<float> TransformOnGpu(const std::vector<float>& input, const FftSize& rows, const FftSize& columns,
                                  FftChannels channels) {
    std::vector<float> result;
    // The lambda writes to the local result, which is returned right afterwards, so this relies on
    // Invoke coming back only when the work is done.
    OglManager::GetInstance().Invoke([&](const ShaderStorage& storage) {
        const TexturePtr rowTable = MakeButterflyTexture(rows);
        const TexturePtr columnTable = MakeButterflyTexture(columns);
        // The passes need two textures, one to read and one to write. Both are 32-bit float, since
        // the sums leave the range 0 to 1 and take negative values.
        TexturePtr current = Texture::Create(rows.n, columns.n, GL_RGBA32F);
        TexturePtr other = Texture::Create(rows.n, columns.n, GL_RGBA32F);
        current->Upload(GL_RGBA, GL_FLOAT, input.data());
        Fft2d(storage, channels, {*rowTable, rows.log, *columnTable, columns.log}, current, other);
        // The result is read from current, whatever the number of passes. In this test that is 3
        // for the rows and 2 for the columns, an odd total.
        result = current->DownloadRGBAFloat();
    });
    return result;
}

TEST(TextureFft, TwoDimensionalTransformMatchesDirectDft) {
    // Different lengths for rows and columns, 8 and 4, so that swapped tables or sizes cannot go
    // unnoticed.
    const FftSize rows{3, 8};
    const FftSize columns{2, 4};
    const std::vector<float> input = Noise(8 * 4 * 4);
    for (const FftChannels channels : {FftChannels::Two, FftChannels::One}) {
        const std::vector<float> output = TransformOnGpu(input, rows, columns, channels);
        ASSERT_EQ(output.size(), input.size());
        // With FftChannels::One only the first complex pair is compared; nothing is asked of the
        // other.
        const int channelCount = channels == FftChannels::Two ? 2 : 1;
        for (int y = 0; y < columns.n; ++y) {
            for (int x = 0; x < rows.n; ++x) {
                for (int channel = 0; channel < channelCount; ++channel) {
                    // The frequencies of the columns are counted from the last row too, so the
                    // output row y = 3 holds the vertical frequency 0.
                    const Complex expected = DirectDft(input, rows.n, columns.n, x, columns.n - 1 - y, channel);
                    const Complex actual = Channel(output, rows.n, x, y, channel);
                    EXPECT_LT(std::abs(actual - expected), 1e-4)
                        << "texel (" << x << ", " << y << ") channel " << channel << ": " << actual << " against "
                        << expected << (channelCount == 1 ? " (one channel)" : "");
                }
            }
        }
    }
}

/// Runs the blur on the OpenGL thread, straight through its Processing, with one cache.
class BokehCache : public ::testing::Test {
protected:
    // A white, opaque picture. Each call makes a new object, so two calls with the same size give
    // equal pixels at different addresses, which the last step of the cache test uses.
    static Proc::ImagePtr Aperture(uint32_t width, uint32_t height) {
        auto image = std::make_shared<Proc::ImageHandler>();
        image->width = width;
        image->height = height;
        image->pixels.assign(static_cast<std::size_t>(width) * height * 4, 255);
        return image;
    }

    // Source and target are new for each call, while blur and cache belong to the fixture.
    // Whatever is kept from one frame to the next must therefore be in the cache.
    void Render(int width, int height) {
        const Conf::FrameInfo info{width, height};
        DataVideoPtr src = DataVideoOGL::Create(Conf::ColorSpace::BT709, PixFmt::RGBA, info);
        OglManager::GetInstance().Invoke([&](const ShaderStorage& storage) {
            src->FrameData()->Allocate();
            const std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 128);
            src->FrameData()->GetFirstTexture().Upload(GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            FramePtr dst = Frame::CreateIntermediate(Conf::ColorSpace::BT709, PixFmt::RGBA, info);
            blur.Processing(dst, src, 0, 0, storage, cache.get());
        });
    }

    // Casting to a reference throws std::bad_cast if the cache is of another class, so a wrong
    // cache cannot pass as a null pointer.
    EffectBokehBlur::CacheImpl& State() { return dynamic_cast<EffectBokehBlur::CacheImpl&>(*cache); }

    EffectBokehBlur blur;
    // Must be declared after blur, because members are initialised in the order of their
    // declaration and blur makes the cache.
    boost::intrusive_ptr<OglCache> cache{blur.CreateCache()};
    Proc::SettingsEffectBokehBlur settings;
};

// One cache goes through a series of changes, and kernelBuilds counts on through all of them, so
// each expected number depends on the steps before it.
TEST_F(BokehCache, KernelIsRebuiltOnlyForANewApertureKernelSizeOrFrameSize) {
    settings.image = Aperture(6, 4);
    settings.size = 0.1;
    blur.SetSettings(settings);
    // The second frame has the same settings and size, so the count must stay at 1.
    Render(64, 48);
    Render(64, 48);
    EXPECT_EQ(State().kernelBuilds, 1);
    // Kept to tell by identity whether a later frame replaced a texture or went on with the old
    // one.
    const TexturePtr kernel = State().kernel;
    const TexturePtr light = State().light;

    // Neither changes the kernel.
    settings.highlightGain = 7;
    settings.highlightThreshold = 0.3;
    blur.SetSettings(settings);
    Render(64, 48);
    EXPECT_EQ(State().kernelBuilds, 1);

    // The intensity changes the size of the kernel. The kernel is built again, but from the
    // aperture texture already uploaded and with the same light texture.
    settings.intensity = 0.5F;
    blur.SetSettings(settings);
    Render(64, 48);
    EXPECT_EQ(State().kernelBuilds, 2);
    EXPECT_EQ(State().kernel, kernel) << "a new kernel size must not upload the aperture again";
    EXPECT_EQ(State().light, light);

    // Only the width changes. The light texture follows the frame size and is replaced, while the
    // aperture does not depend on it and stays.
    Render(80, 48);
    EXPECT_EQ(State().kernelBuilds, 3);
    EXPECT_NE(State().light, light);
    EXPECT_EQ(State().light->Width(), 80);
    EXPECT_EQ(State().kernel, kernel);

    // The pixels and size equal those of the old aperture, but the object is new. That alone must
    // count as a new aperture: it is uploaded again and the kernel built again.
    settings.image = Aperture(6, 4);
    blur.SetSettings(settings);
    Render(80, 48);
    EXPECT_EQ(State().kernelBuilds, 4);
    EXPECT_NE(State().kernel, kernel);
    Render(80, 48);
    EXPECT_EQ(State().kernelBuilds, 4);
}

}  // namespace
}  // namespace Kelpin::Ogl
