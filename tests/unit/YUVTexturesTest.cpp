// The planar Y'CbCr planes of the toolkit: plane sizes of the subsampled layouts, the codes of the
// conversion from RGB(A) and the picture back, against the same arithmetic on the CPU.
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "TestHost.h"
#include "ogl/YUVTextures.h"

namespace Kelpin::Test {
namespace {

using Planes = std::array<std::vector<uint8_t>, 4>;

// One conversion case. The matrix number goes only to the converter under test, while the CPU
// functions use only the weights, so the two must describe the same conversion. Green has no field
// because its weight is the remainder, 1 - redWeight - blueWeight.
struct Layout {
    PixFmt format;
    uint32_t matrix;
    ColorRange range;
    double redWeight;
    double blueWeight;
};

// Rounds half up and clamps, which keeps the later cast to uint8_t in range. Pure blue in full
// range needs it: 128 + 255 * 0.5 = 255.5 rounds to 256 and is held at 255.
double Code(double value) {
    return std::clamp(std::floor(value + 0.5), 0.0, 255.0);
}

/// The codes of the picture's planes; a subsampled chroma sample takes the mean of the pixels it
/// covers.
Planes CpuPlanes(const Image& image, const Layout& layout, const PixFmtDescription& description) {
    const bool limited = layout.range == ColorRange::Limited;
    // Limited range puts luma at 16 to 235 and chroma at 16 to 240, centred on 128; full range
    // spans all 255 steps.
    const double lumaBlack = limited ? 16 : 0;
    const double lumaSpan = limited ? 219 : 255;
    const double chromaSpan = limited ? 224 : 255;
    const double kr = layout.redWeight;
    const double kb = layout.blueWeight;
    // The three weights sum to 1, so a grey pixel has a luma equal to its channels and both its
    // chroma codes come out as 128.
    const auto luma = [&](const std::array<double, 3>& c) { return kr * c[0] + (1 - kr - kb) * c[1] + kb * c[2]; };
    const auto pixel = [&](int x, int y) {
        const auto p = image.At(x, y);
        return std::array<double, 3>{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
    };
    Planes planes;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            planes[0].push_back(static_cast<uint8_t>(Code(lumaBlack + lumaSpan * luma(pixel(x, y)))));
            // Alpha is gathered for formats without it too; the test compares only as many planes
            // as the textures hold, so the extra one is ignored there.
            planes[3].push_back(image.At(x, y)[3]);
        }
    }
    const int blockWidth = 1 << description.log2ChromaWidth;
    const int blockHeight = 1 << description.log2ChromaHeight;
    // Testing the block's first pixel keeps partial blocks at the right and bottom edges. With 2x2
    // blocks a 7x5 picture gives 4 columns and 3 rows.
    for (int cy = 0; cy * blockHeight < image.height; ++cy) {
        for (int cx = 0; cx * blockWidth < image.width; ++cx) {
            std::array<double, 3> mean{};
            int count = 0;
            // Edge blocks stop at the picture's border and are divided by the pixels actually
            // visited. In a 7x5 picture the last 2x2 block covers one pixel, so count is 1; it
            // can't be 0, as each block starts inside the picture.
            for (int y = cy * blockHeight; y < std::min(image.height, (cy + 1) * blockHeight); ++y) {
                for (int x = cx * blockWidth; x < std::min(image.width, (cx + 1) * blockWidth); ++x) {
                    for (std::size_t k = 0; k < 3; ++k) {
                        mean[k] += pixel(x, y)[k];
                    }
                    ++count;
                }
            }
            for (double& channel : mean) {
                channel /= count;
            }
            const double l = luma(mean);
            // Blue minus luma reaches at most 1 - kb either way, so dividing by twice that gives
            // -0.5 to 0.5 before scaling. Red works likewise with kr.
            planes[1].push_back(static_cast<uint8_t>(Code(128 + chromaSpan * (mean[2] - l) / (2 * (1 - kb)))));
            planes[2].push_back(static_cast<uint8_t>(Code(128 + chromaSpan * (mean[0] - l) / (2 * (1 - kr)))));
        }
    }
    return planes;
}

/// The picture the codes stand for; each pixel takes the chroma sample that covers it.
Image CpuPicture(const Planes& planes, int width, int height, const Layout& layout,
                 const PixFmtDescription& description, bool withAlpha) {
    const bool limited = layout.range == ColorRange::Limited;
    const double kr = layout.redWeight;
    const double kb = layout.blueWeight;
    // Rounds up so that a partial block still has its sample: (7 + 1) >> 1 = 4. This is the row
    // stride of the chroma planes, and a value rounded down would shift every row after the first.
    const int chromaWidth = (width + (1 << description.log2ChromaWidth) - 1) >> description.log2ChromaWidth;
    Image picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // For 4:2:0 at 7x5, the last pixel (6, 4) maps to sample 2 * 4 + 3 = 11, the last of
            // 12.
            const std::size_t chroma = static_cast<std::size_t>(y >> description.log2ChromaHeight) * chromaWidth +
                                       static_cast<std::size_t>(x >> description.log2ChromaWidth);
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            const double l = (planes[0][at] - (limited ? 16.0 : 0.0)) / (limited ? 219.0 : 255.0);
            const double cb = (planes[1][chroma] - 128.0) / (limited ? 224.0 : 255.0);
            const double cr = (planes[2][chroma] - 128.0) / (limited ? 224.0 : 255.0);
            const double red = l + 2 * (1 - kr) * cr;
            const double blue = l + 2 * (1 - kb) * cb;
            // Solves the luma equation for green, so red and blue must be known first and still be
            // unclamped.
            const double green = (l - kr * red - kb * blue) / (1 - kr - kb);
            picture.rgba.insert(picture.rgba.end(),
                                {ToByte(red), ToByte(green), ToByte(blue), withAlpha ? planes[3][at] : uint8_t{255}});
        }
    }
    return picture;
}

// Reads the stored integers without scaling to 0..1, one byte per texel; OpenGL requires an
// integer pixel format for integer textures.
std::vector<uint8_t> ReadCodes(const Ogl::Texture& plane) {
    std::vector<uint8_t> codes(static_cast<std::size_t>(plane.Width()) * plane.Height());
    plane.Download(GL_RED_INTEGER, GL_UNSIGNED_BYTE, codes.data(), codes.size());
    return codes;
}

// A size mismatch starts at 256, above any difference between two bytes, so it fails every
// tolerance instead of passing on the common part.
int WorstDifference(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
    int worst = actual.size() == expected.size() ? 0 : 256;
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        worst = std::max(worst, std::abs(actual[i] - expected[i]));
    }
    return worst;
}

TEST(YUVTextures, OddSizedPicturesConvertToPlanesAndBackAsOnTheCpu) {
    // Odd sides make the subsampled layouts end in partial blocks in both directions.
    constexpr int kWidth = 7;
    constexpr int kHeight = 5;
    const std::vector<Layout> layouts{
        {PixFmt::YUVA420, 1, ColorRange::Limited, 0.2126, 0.0722},
        {PixFmt::YUV420, 5, ColorRange::Limited, 0.299, 0.114},
        {PixFmt::YUVA444, 9, ColorRange::Limited, 0.2627, 0.0593},
        {PixFmt::YUV444, 1, ColorRange::Full, 0.2126, 0.0722},
    };
    const Image input = Pattern(kWidth, kHeight, 1);
    for (const Layout& layout : layouts) {
        const auto& description = *PixFmtDescription::Find(layout.format);
        const bool withAlpha = description.HasFlag(PixFmtDescription::HasAlpha);
        const auto context = fmt::format("{} matrix {} full range {}", description.name, layout.matrix,
                                         layout.range == ColorRange::Full);
        const Ogl::DataVideoPtr source = Upload(input);
        const Planes expected = CpuPlanes(input, layout, description);
        Planes actual;
        Planes roundTrip;
        std::array<std::pair<int, int>, 4> sizes{};
        std::size_t planeCount = 0;
        // The textures are locals of the callback, so sizes and codes are copied out through the
        // captured references before it returns, and the checks follow afterwards.
        const auto result = MakeFrameByTask(
            kWidth, kHeight, PixFmt::RGBA,
            [&](Ogl::Frame& target, const Ogl::ShaderStorage& storage) {
                Ogl::YUVTextures planes;
                planes.AllocateAsIntegerTextures(source->GetFrameInfo(), layout.matrix, description);
                planeCount = planes.Planes().size();
                const Ogl::YUVConverter converter(storage, layout.matrix, layout.range, description.log2ChromaWidth,
                                                  description.log2ChromaHeight);
                const Ogl::Texture& rgba = source->FrameData()->GetFirstTexture();
                Ogl::Texture& y = planes.Get(Ogl::YUVTextures::Y);
                Ogl::Texture& u = planes.Get(Ogl::YUVTextures::U);
                Ogl::Texture& v = planes.Get(Ogl::YUVTextures::V);
                // The first call fills the planes that the second reads, so the order matters.
                if (withAlpha) {
                    converter.ToYUVA(rgba, y, u, v, planes.Get(Ogl::YUVTextures::A));
                    converter.ToRGBA(y, u, v, planes.Get(Ogl::YUVTextures::A), target.GetFirstTexture());
                } else {
                    converter.ToYUV(rgba, y, u, v);
                    converter.ToRGB(y, u, v, target.GetFirstTexture());
                }
                const Ogl::YUVTextures back = planes.ToNormalized(storage).ToInteger(storage);
                for (std::size_t i = 0; i < planeCount; ++i) {
                    sizes[i] = {planes.Planes()[i]->Width(), planes.Planes()[i]->Height()};
                    actual[i] = ReadCodes(*planes.Planes()[i]);
                    roundTrip[i] = ReadCodes(*back.Planes()[i]);
                }
            },
            {source});
        const Image picture = Download(result);
        ASSERT_EQ(planeCount, withAlpha ? 4U : 3U) << context;
        EXPECT_EQ(sizes[0], std::pair(kWidth, kHeight)) << context;
        const auto chroma = description.log2ChromaWidth == 1 ? std::pair(4, 3) : std::pair(kWidth, kHeight);
        EXPECT_EQ(sizes[1], chroma) << context;
        EXPECT_EQ(sizes[2], chroma) << context;
        for (std::size_t i = 0; i < planeCount; ++i) {
            // One code of difference is allowed for rounding between shader and CPU, but the trip
            // through normalized planes must return identical codes.
            EXPECT_LE(WorstDifference(actual[i], expected[i]), 1) << context << " plane " << i;
            EXPECT_EQ(roundTrip[i], actual[i]) << context << " plane " << i << " through normalized planes";
        }
        // The expected picture is built from the codes read back, not from the CPU's, so a
        // rounding difference in the first conversion isn't counted again in the second.
        EXPECT_TRUE(PixelsNear(picture, CpuPicture(actual, kWidth, kHeight, layout, description, withAlpha)))
            << context;
    }
}

TEST(YUVTextures, RefuseFormatsThatAreNotPlanarAndPlanesTheyLack) {
    RunAsTask([](const Ogl::ShaderStorage& storage) {
        Ogl::YUVTextures planes;
        EXPECT_THROW(planes.AllocateAsIntegerTextures({4, 2, 1, 1}, 1, *PixFmtDescription::Find(PixFmt::RGBA)),
                     std::invalid_argument);
        // The same object is allocated again after the refused call, so a refusal must leave it
        // usable.
        planes.AllocateAsNormalizedTextures({4, 2, 1, 1}, 1, *PixFmtDescription::Find(PixFmt::YUV420));
        EXPECT_FALSE(planes.HasAlpha());
        EXPECT_THROW(planes.Get(Ogl::YUVTextures::A), std::logic_error);
        // These planes were allocated as normalized, so converting them to normalized is expected
        // to throw.
        EXPECT_THROW(planes.ToNormalized(storage), std::logic_error);
    });
}

}  // namespace
}  // namespace Kelpin::Test
