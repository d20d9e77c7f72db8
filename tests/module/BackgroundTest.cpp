// The blurred background and the vertical-video fix against pictures worked out on the CPU.
#include <cmath>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>

#include <fmt/format.h>

#include "GeometryTestSupport.h"
#include "Picture.h"
#include "ogl/OglManager.h"
#include "ogl/ShaderStorage.h"
#include "settings/geometry/BackgroundSettings.h"

namespace Kelpin::Test {
namespace {

using Pixel = std::array<double, 4>;

/// A picture of doubles in 0..1, four a pixel, for references computed in several steps.
struct Plane {
    int width;
    int height;
    std::vector<Pixel> pixels;

    Pixel At(int x, int y) const {
        return pixels[static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * width + std::clamp(x, 0, width - 1)];
    }
    /// Rounded to 8 bits, as an intermediate frame stores it.
    Plane Stored() const {
        Plane result = *this;
        for (Pixel& pixel : result.pixels) {
            for (double& channel : pixel) {
                channel = ToByte(channel) / 255.0;
            }
        }
        return result;
    }
    Image ToImage() const {
        Image image{width, height, std::vector<uint8_t>(pixels.size() * 4)};
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            for (std::size_t c = 0; c < 4; ++c) {
                image.rgba[i * 4 + c] = ToByte(pixels[i][c]);
            }
        }
        return image;
    }
};

Plane ToPlane(const Image& image) {
    Plane plane{image.width, image.height, {}};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const auto pixel = image.At(x, y);
            plane.pixels.push_back({pixel[0] / 255.0, pixel[1] / 255.0, pixel[2] / 255.0, pixel[3] / 255.0});
        }
    }
    return plane;
}

/// The background blur: taps one texel apart along (dx, dy), deviation k texels, colour only.
Plane BlurColour(const Plane& input, int k, int dx, int dy) {
    std::vector<double> weights{1.0};
    double total = 1;
    for (int i = 1; i <= k; ++i) {
        weights.push_back(std::exp(-0.5 * i * i / (static_cast<double>(k) * k)));
        total += 2 * weights.back();
    }
    Plane result = input;
    for (int y = 0; y < input.height; ++y) {
        for (int x = 0; x < input.width; ++x) {
            Pixel sum = input.At(x, y);
            for (int c = 0; c < 3; ++c) {
                sum[c] = input.At(x, y)[c];
                for (int i = 1; i <= k; ++i) {
                    sum[c] += weights[i] * (input.At(x + i * dx, y + i * dy)[c] + input.At(x - i * dx, y - i * dy)[c]);
                }
                sum[c] /= total;
            }
            result.pixels[static_cast<std::size_t>(y) * input.width + x] = sum;
        }
    }
    return result;
}

/// `above` laid over `below` by its alpha.
Plane Over(const Plane& above, const Plane& below) {
    Plane result = below;
    for (std::size_t i = 0; i < above.pixels.size(); ++i) {
        const Pixel& top = above.pixels[i];
        const Pixel& bottom = below.pixels[i];
        const double alpha = top[3] + bottom[3] * (1 - top[3]);
        for (int c = 0; c < 3; ++c) {
            result.pixels[i][c] =
                alpha > 0 ? (top[c] * top[3] + bottom[c] * bottom[3] * (1 - top[3])) / alpha : bottom[c];
        }
        result.pixels[i][3] = alpha;
    }
    return result;
}

TEST(EffectFillBlurredBackground, LaysThePictureOverItsBlurredStretchedRectangle) {
    const Image input = Pattern(9, 6);
    struct Case {
        int kernelSize;
        Proc::Rectangle rect;
    };
    for (const Case& c :
         {Case{0, {0, 0, 1, 1}}, Case{2, {1, 0, 0, 1}}, Case{3, {0.25, 0.5, 0.75, 1}}, Case{-4, {0, 1, 1, 0}}}) {
        const std::string json = fmt::format(R"({{"kernelSize": {}, "backgroundRect": [{}]}})",
                                             std::max(c.kernelSize, 0), fmt::join(c.rect, ","));
        const Image stretched = MapPixels(input, input.width, input.height, [&](double x, double y) {
            return std::optional<Uv>(Uv{c.rect[0] + x / input.width * (c.rect[2] - c.rect[0]),
                                        c.rect[1] + y / input.height * (c.rect[3] - c.rect[1])});
        });
        const int k = std::max(c.kernelSize, 0);
        const Plane blurred = BlurColour(BlurColour(ToPlane(stretched), k, 1, 0).Stored(), k, 0, 1).Stored();
        const Image expected = Over(ToPlane(input), blurred).ToImage();
        EXPECT_TRUE(PixelsNear(Render("EffectFillBlurredBackground", json, input), expected, 2)) << json;
    }
    // A negative size from C++ blurs as little as 0.
    Proc::SettingsEffectFillBlurredBackground settings;
    settings.kernelSize = -4;
    settings.backgroundRect = {0, 1, 1, 0};
    Proc::SettingsEffectFillBlurredBackground sharp = settings;
    sharp.kernelSize = 0;
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectFillBlurredBackground", settings, input),
                           RenderOneInput("EffectFillBlurredBackground", sharp, input), 0));
    // A size far beyond the range, from C++, blurs as the largest in it rather than for ever.
    settings.kernelSize = 1 << 30;
    Proc::SettingsEffectFillBlurredBackground largest = settings;
    largest.kernelSize = Proc::SettingsEffectFillBlurredBackground::kMaxKernelSize;
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectFillBlurredBackground", settings, input),
                           RenderOneInput("EffectFillBlurredBackground", largest, input), 0));
}

/// Linear filtering as the renderer does it: the two texels either side are weighed by a fraction
/// rounded to 8 bits.
Rgba RendererSample(const Image& image, double u, double v) {
    const double x = u * image.width - 0.5;
    const double y = v * image.height - 0.5;
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = std::round((x - x0) * 256) / 256;
    const double fy = std::round((y - y0) * 256) / 256;
    Rgba result{};
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            const double weight = (dx == 0 ? 1 - fx : fx) * (dy == 0 ? 1 - fy : fy);
            const Rgba texel =
                Texel(image, std::clamp(x0 + dx, 0, image.width - 1), std::clamp(y0 + dy, 0, image.height - 1));
            for (std::size_t c = 0; c < 4; ++c) {
                result[c] += weight * texel[c];
            }
        }
    }
    return result;
}

/// The background fill as its steps give it, in double precision, at the output rows `rows`: the
/// rectangle stretched over the frame by linear filtering, blurred across and then down with taps
/// one texel apart (colour only, alpha the centre's), each frame between them stored in 8 bits, and
/// the input laid over the blur by its alpha. Row i of the result is output row rows[i].
Image FillModel(const Image& input, int k, const Proc::Rectangle& rect, const std::vector<int>& rows) {
    const int w = input.width;
    const int h = input.height;
    std::vector<double> weights{1};
    double total = 1;
    for (int i = 1; i <= k; ++i) {
        weights.push_back(std::exp(-0.5 * i * i / (static_cast<double>(k) * k)));
        total += 2 * weights.back();
    }
    const auto stored = [](double value) { return ToByte(value) / 255.0; };
    // Rows of the frame blurred across, worked out where the pass down reads them.
    std::vector<std::vector<Rgba>> across(static_cast<std::size_t>(h));
    const auto acrossRow = [&](int y) -> const std::vector<Rgba>& {
        auto& row = across[static_cast<std::size_t>(y)];
        if (!row.empty()) {
            return row;
        }
        std::vector<Rgba> stretched;
        const double v = rect[1] + (y + 0.5) / h * (rect[3] - rect[1]);
        for (int x = 0; x < w; ++x) {
            Rgba pixel = RendererSample(input, rect[0] + (x + 0.5) / w * (rect[2] - rect[0]), v);
            for (double& channel : pixel) {
                channel = stored(channel);
            }
            stretched.push_back(pixel);
        }
        for (int x = 0; x < w; ++x) {
            Rgba sum{0, 0, 0, stretched[static_cast<std::size_t>(x)][3]};
            for (int i = -k; i <= k; ++i) {
                const Rgba& tap = stretched[static_cast<std::size_t>(std::clamp(x + i, 0, w - 1))];
                for (std::size_t c = 0; c < 3; ++c) {
                    sum[c] += weights[static_cast<std::size_t>(std::abs(i))] * tap[c];
                }
            }
            for (std::size_t c = 0; c < 3; ++c) {
                sum[c] = stored(sum[c] / total);
            }
            row.push_back(sum);
        }
        return row;
    };
    Image result{w, static_cast<int>(rows.size()), std::vector<uint8_t>(rows.size() * w * 4)};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int y = rows[r];
        std::vector<const std::vector<Rgba>*> taps;
        for (int i = -k; i <= k; ++i) {
            taps.push_back(&acrossRow(std::clamp(y + i, 0, h - 1)));
        }
        for (int x = 0; x < w; ++x) {
            const auto column = static_cast<std::size_t>(x);
            Rgba below{0, 0, 0, (*taps[static_cast<std::size_t>(k)])[column][3]};
            for (int i = -k; i <= k; ++i) {
                const Rgba& tap = (*taps[static_cast<std::size_t>(i + k)])[column];
                for (std::size_t c = 0; c < 3; ++c) {
                    below[c] += weights[static_cast<std::size_t>(std::abs(i))] * tap[c];
                }
            }
            for (std::size_t c = 0; c < 3; ++c) {
                below[c] = stored(below[c] / total);
            }
            const Rgba above = Texel(input, x, y);
            const double alpha = above[3] + below[3] * (1 - above[3]);
            Rgba out{0, 0, 0, alpha};
            for (std::size_t c = 0; c < 3; ++c) {
                out[c] = alpha > 0 ? (above[c] * above[3] + below[c] * below[3] * (1 - above[3])) / alpha : below[c];
            }
            Put(result, x, static_cast<int>(r), out);
        }
    }
    return result;
}

/// Compares alpha, and colour weighed by the larger alpha, in 8-bit levels: where both the picture
/// and the blur are nearly transparent, a level of alpha from the stretch moves the mixed colour by
/// more than a level, though no more of it shows.
::testing::AssertionResult CoveredColourNear(const Image& actual, const Image& expected, int tolerance) {
    double worst = 0;
    std::size_t worstPixel = 0;
    for (std::size_t pixel = 0; pixel < actual.rgba.size() / 4; ++pixel) {
        const auto channel = [&](const Image& image, std::size_t c) { return image.rgba[pixel * 4 + c]; };
        const double coverage = std::max(channel(actual, 3), channel(expected, 3)) / 255.0;
        double difference = std::abs(channel(actual, 3) - channel(expected, 3));
        for (std::size_t c = 0; c < 3; ++c) {
            difference = std::max(difference, std::abs(channel(actual, c) - channel(expected, c)) * coverage);
        }
        if (difference > worst) {
            worst = difference;
            worstPixel = pixel;
        }
    }
    if (worst <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    const int x = static_cast<int>(worstPixel) % actual.width;
    const int y = static_cast<int>(worstPixel) / actual.width;
    return ::testing::AssertionFailure() << fmt::format(
               "worst pixel ({}, {}) is {} where {} was expected ({:.2f} > {})", x, y, fmt::join(actual.At(x, y), ","),
               fmt::join(expected.At(x, y), ","), worst, tolerance);
}

TEST(EffectFillBlurredBackground, MatchesItsStepsOnNoiseAndTheGalleryPictureAtRealSizes) {
    struct Case {
        int width, height;
        bool gallery;
        int kernelSize;
        Proc::Rectangle rect;
    };
    const Proc::Rectangle defaultRect = Proc::SettingsEffectFillBlurredBackground{}.backgroundRect;
    for (const Case& c :
         {Case{1920, 1080, false, 24, defaultRect}, Case{1920, 1080, true, 24, defaultRect},
          Case{3840, 2160, false, 24, defaultRect}, Case{3840, 2160, true, 24, defaultRect},
          Case{640, 360, true, 7, {0, 0, 1, 1}}, Case{320, 180, false, 1, {0.3, 0.6, 0.7, 0.4}},
          Case{320, 180, false, 64, {0.1, 0.1, 0.9, 0.9}}, Case{640, 360, false, 100, {-0.2, 0.1, 0.9, 1.3}},
          Case{300, 200, false, 256, {0.9, -0.5, 0.1, 1.5}},
          // Four pixels share a fragment in places: sides that four does not divide, a thumbnail
          // narrower than the kernel, a single row and a single column at the largest size.
          Case{1917, 1079, true, 24, defaultRect}, Case{643, 361, false, 2, {0.7, 0.2, 0.1, 0.9}},
          Case{6, 5, false, 24, {0, 0, 1, 1}}, Case{16384, 1, false, 24, {0, 0, 1, 1}},
          Case{1, 16384, false, 24, {0, 0, 1, 1}}, Case{16384, 1, false, 63, {0.1, 0, 0.4, 1}}}) {
        Image input{c.width, c.height, {}};
        if (c.gallery) {
            // Opaque pixels hide the background: the picture fades out towards its edges.
            input.rgba = Host::WithAlpha(Host::DrawPictureA(c.width, c.height)).pixels;
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < c.width; ++x) {
                    const double edge =
                        std::min({x, y, c.width - 1 - x, c.height - 1 - y}) / (0.25 * std::min(c.width, c.height));
                    input.rgba[(static_cast<std::size_t>(y) * c.width + x) * 4 + 3] =
                        ToByte(std::clamp(edge - 0.2, 0.0, 1.0));
                }
            }
        } else {
            std::mt19937 random(static_cast<unsigned>(c.width + c.kernelSize));
            std::uniform_int_distribution<int> level(0, 255);
            input.rgba.resize(static_cast<std::size_t>(c.width) * c.height * 4);
            for (auto& channel : input.rgba) {
                channel = static_cast<uint8_t>(level(random));
            }
        }
        // Bands of rows at both ends and between, every column.
        std::vector<int> rows;
        for (const int start : {0, c.height / 3, c.height * 2 / 3, c.height - 6}) {
            for (int y = std::max(start, 0); y < std::min(start + 6, c.height); ++y) {
                if (rows.empty() || y > rows.back()) {
                    rows.push_back(y);
                }
            }
        }
        const std::string json =
            fmt::format(R"({{"kernelSize": {}, "backgroundRect": [{}]}})", c.kernelSize, fmt::join(c.rect, ","));
        const Image output = Render("EffectFillBlurredBackground", json, input);
        Image bands{c.width, static_cast<int>(rows.size()), {}};
        for (const int y : rows) {
            const auto first = output.rgba.begin() + static_cast<std::ptrdiff_t>(y) * c.width * 4;
            bands.rgba.insert(bands.rgba.end(), first, first + static_cast<std::ptrdiff_t>(c.width) * 4);
        }
        EXPECT_TRUE(CoveredColourNear(bands, FillModel(input, c.kernelSize, c.rect, rows), 1))
            << c.width << "x" << c.height << (c.gallery ? " gallery" : " noise") << ", kernel " << c.kernelSize;
    }
}

TEST(EffectFillBlurredBackground, MakesNoTexturesOnceRunningAlsoWhenTheKernelChangesEveryFrame) {
    const auto effect = MakeEffect("EffectFillBlurredBackground");
    const Image input = Pattern(643, 361);
    // Kernels that four texels of padding hold and those beyond, then the largest summed in a loop.
    const std::vector<int> kernels{24, 0, 5, 64, 100};
    std::pair<std::size_t, std::size_t> before;
    for (std::size_t frame = 0; frame < 3 * kernels.size(); ++frame) {
        if (frame == kernels.size()) {
            before = TexturesInUseAndBytesPooled();
        }
        effect->SetSettings(
            Core::Property::FromJsonText(fmt::format(R"({{"kernelSize": {}}})", kernels[frame % kernels.size()])));
        RenderFrame(*effect, input, static_cast<int64_t>(frame) * 40000);
    }
    // A texture made shows as one more in use with the pool unchanged, or as more bytes pooled.
    const auto after = TexturesInUseAndBytesPooled();
    EXPECT_FALSE(after.second > before.second || (after.first > before.first && after.second == before.second))
        << before.first << " to " << after.first << " textures in use, " << before.second << " to " << after.second
        << " bytes pooled";
}

// Each kernel size has programs of its own, megabytes each: a kernel animated over the whole range
// keeps only those of the sizes drawn last.
TEST(EffectFillBlurredBackground, HoldsTheProgramsOfOnlyAFewSizesWhileTheKernelSweepsItsRange) {
    const auto programs = [] {
        std::size_t count = 0;
        Ogl::OglManager::GetInstance().Invoke(
            [&count](const Ogl::ShaderStorage& storage) { count = storage.ProgramCount(); });
        return count;
    };
    const auto effect = MakeEffect("EffectFillBlurredBackground");
    const Image input = Pattern(48, 27);
    RenderFrame(*effect, input, 0);
    const std::size_t start = programs();
    // Small kernels, whose programs build quickest, twice as many as the storage keeps idle, then one
    // summed in a loop, which draws with three programs that are the module's own, kept.
    std::vector<int> kernels(2 * Ogl::ShaderStorage::kIdlePrograms);
    std::iota(kernels.begin(), kernels.end(), 0);
    kernels.push_back(100);
    for (const int k : kernels) {
        effect->SetSettings(Core::Property::FromJsonText(fmt::format(R"({{"kernelSize": {}}})", k)));
        RenderFrame(*effect, input, int64_t{40000} * (k + 1));
        ASSERT_LE(programs(), start + Ogl::ShaderStorage::kIdlePrograms + 3) << "kernel size " << k;
    }
}

/// A picture whose left (or top) half is `first` and the rest `second`, opaque.
Image Halves(int width, int height, bool sideBySide, std::array<uint8_t, 4> first, std::array<uint8_t, 4> second) {
    Image image{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inFirst = sideBySide ? x < width / 2 : y < height / 2;
            const auto& color = inFirst ? first : second;
            std::copy(color.begin(), color.end(),
                      image.rgba.begin() + (static_cast<std::ptrdiff_t>(y) * width + x) * 4);
        }
    }
    return image;
}

TEST(EffectFixVertVideo, FitsThePictureAndFillsTheBarsWithItsBlurredEdges) {
    constexpr std::array<uint8_t, 4> kRed{200, 30, 40, 255};
    constexpr std::array<uint8_t, 4> kBlue{20, 60, 220, 255};
    struct Case {
        Image input;
        int width = 0;
        int height = 0;
        bool barsAtSides = false;
    };
    for (const Case& c : {Case{Halves(20, 40, true, kRed, kBlue), 40, 20, true},
                          Case{Halves(40, 20, false, kRed, kBlue), 20, 40, false}}) {
        const std::string json = fmt::format(R"({{"outputFrameInfo": [{}, {}, 1, 1]}})", c.width, c.height);
        const Image output = Render("EffectFixVertVideo", json, c.input);
        ASSERT_EQ(output.width, c.width);
        ASSERT_EQ(output.height, c.height);
        EXPECT_EQ(AnnouncedSize("EffectFixVertVideo", json, c.input), (std::pair{c.width, c.height}));
        // The announced pixel format is the output's: 8-bit RGBA for half floats too.
        for (const auto& [in, out] : {std::pair{PixFmt::RGBAHalf, PixFmt::RGBA}, std::pair{PixFmt::RGB, PixFmt::RGB}}) {
            auto format =
                Conf::MakeFormatCodecVideo(in, Conf::ColorSpace::BT709, {c.input.width, c.input.height, 1, 1});
            MakeEffect("EffectFixVertVideo", json)->AdjustOutputFormat(format);
            EXPECT_EQ(format->GetPixelFormat(), out);
        }
        // The picture fills the middle quarter across the bars.
        const int along = c.barsAtSides ? c.width : c.height;
        const int placedStart = along * 3 / 8;
        const int placedLength = along / 4;
        const Image fitted = c.barsAtSides ? SubImage(output, placedStart, 0, placedLength, c.height)
                                           : SubImage(output, 0, placedStart, c.width, placedLength);
        EXPECT_TRUE(PixelsNear(fitted,
                               MapPixels(c.input, fitted.width, fitted.height,
                                         [&](double x, double y) {
                                             return std::optional<Uv>(Uv{x / fitted.width, y / fitted.height});
                                         }),
                               2));
        // Away from the picture each bar is the blurred colour of the half along it.
        for (int i = 0; i < placedStart - 6; ++i) {
            for (int j = 0; j < (c.barsAtSides ? c.height : c.width); ++j) {
                const auto nearFirst = c.barsAtSides ? output.At(i, j) : output.At(j, i);
                const auto nearSecond = c.barsAtSides ? output.At(c.width - 1 - i, j) : output.At(j, c.height - 1 - i);
                ASSERT_TRUE(PixelsNear(Image{1, 1, {nearFirst.begin(), nearFirst.end()}},
                                       Image{1, 1, {kRed.begin(), kRed.end()}}, 1))
                    << i << ", " << j;
                ASSERT_TRUE(PixelsNear(Image{1, 1, {nearSecond.begin(), nearSecond.end()}},
                                       Image{1, 1, {kBlue.begin(), kBlue.end()}}, 1))
                    << i << ", " << j;
            }
        }
    }
}

/// One quad of a mesh: texture (u0, v0) at clip (x0, y0), (u1, v1) at (x1, y1).
struct MeshQuad {
    double u0, v0, x0, y0, u1, v1, x1, y1;

    /// The texture point drawn at the centre of pixel (x, y) of a target, if the quad covers it.
    std::optional<Uv> At(int x, int y, int width, int height) const {
        const double cx = (x + 0.5) / width * 2 - 1;
        const double cy = (y + 0.5) / height * 2 - 1;
        if (cx < x0 || cx >= x1 || cy < y0 || cy >= y1) {
            return std::nullopt;
        }
        return Uv{u0 + (cx - x0) / (x1 - x0) * (u1 - u0), v0 + (cy - y0) / (y1 - y0) * (v1 - v0)};
    }
};

/// The vertical-video fix as its steps give it, in double precision, at the output pixels `probes`:
/// both blur passes through the band mesh, linearly filtered taps two texels apart, all four
/// channels, the frame between them cleared and stored in 8 bits; the picture copied over them.
std::vector<Rgba> FixVertModel(const Image& input, int width, int height,
                               const std::vector<std::pair<int, int>>& probes) {
    const int w = input.width;
    const int h = input.height;
    const double outputAspect = static_cast<double>(width) / height;
    const double inputAspect = static_cast<double>(w) / h;
    const bool aboveAndBelow = inputAspect > outputAspect;
    const double c = aboveAndBelow ? 1.0F / static_cast<float>(h) : 1.0F / static_cast<float>(w);
    std::array<MeshQuad, 2> bands{};
    MeshQuad fitted{};
    if (!aboveAndBelow) {
        const double r = static_cast<float>(inputAspect / outputAspect);
        fitted = {0, 0, -r, -1, 1, 1, r, 1};
        bands = {MeshQuad{0, 0, -1, -1, (1 - r) / 2, 1, c - r, 1}, MeshQuad{(1 + r) / 2, 0, r - c, -1, 1, 1, 1, 1}};
    } else {
        const double r = static_cast<float>(outputAspect / inputAspect);
        fitted = {0, 0, -1, -r, 1, 1, 1, r};
        bands = {MeshQuad{0, 0, -1, -1, 1, (1 - r) / 2, 1, c - r}, MeshQuad{0, (1 + r) / 2, -1, r - c, 1, 1, 1, 1}};
    }
    const float s = std::max(static_cast<float>(std::max(w, h) * 0.05 / 3.0), 0.34F);
    const int size = static_cast<int>(std::trunc(s * 3.0));
    const double d = static_cast<float>(size) * 0.333333F;
    std::vector<double> weights{1};
    double total = 1;
    for (int i = 1; i <= size; ++i) {
        weights.push_back(std::exp(-0.5 * i * i / (d * d)));
        total += 2 * weights.back();
    }
    const auto blurred = [&](const Image& picture, Uv at, double du, double dv) {
        Rgba sum{};
        for (int i = -size; i <= size; ++i) {
            const Rgba sample = Sample(picture, at.u + i * du, at.v + i * dv);
            for (std::size_t k = 0; k < 4; ++k) {
                sum[k] += weights[static_cast<std::size_t>(std::abs(i))] * sample[k] / total;
            }
        }
        return sum;
    };
    const std::array<double, 2> firstStep = aboveAndBelow ? std::array{0.0, 2.0 / h} : std::array{2.0 / w, 0.0};
    const std::array<double, 2> secondStep = aboveAndBelow ? std::array{2.0 / w, 0.0} : std::array{0.0, 2.0 / h};
    // The frame between, worked out only where the second pass reads it.
    Image between{w, h, std::vector<uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    std::vector<bool> done(static_cast<std::size_t>(w) * h);
    const auto need = [&](int x, int y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        if (done[static_cast<std::size_t>(y) * w + x]) {
            return;
        }
        done[static_cast<std::size_t>(y) * w + x] = true;
        for (const MeshQuad& band : bands) {
            if (const auto at = band.At(x, y, w, h)) {
                Put(between, x, y, blurred(input, *at, firstStep[0], firstStep[1]));
            }
        }
    };
    std::vector<Rgba> result;
    for (const auto& [x, y] : probes) {
        std::optional<Rgba> pixel;
        if (const auto at = fitted.At(x, y, width, height)) {
            pixel = Sample(input, at->u, at->v);
        }
        for (const MeshQuad& band : bands) {
            const auto at = band.At(x, y, width, height);
            if (pixel || !at) {
                continue;
            }
            for (int i = -size; i <= size; ++i) {
                const double px = (at->u + i * secondStep[0]) * w - 0.5;
                const double py = (at->v + i * secondStep[1]) * h - 0.5;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        need(static_cast<int>(std::floor(px)) + dx, static_cast<int>(std::floor(py)) + dy);
                    }
                }
            }
            pixel = blurred(between, *at, secondStep[0], secondStep[1]);
        }
        result.push_back(pixel.value_or(Rgba{}));
    }
    return result;
}

TEST(EffectFixVertVideo, BarsFollowTheBandMeshOnNoiseAndTheGalleryPictureAtRealSizes) {
    enum class Picture { Noise, Gallery, Ramps };
    struct Case {
        int inputWidth, inputHeight, width, height;
        Picture picture;
    };
    for (const auto [inputWidth, inputHeight, width, height, picture] :
         {Case{640, 360, 360, 640, Picture::Noise}, Case{1920, 1080, 1080, 1920, Picture::Noise},
          Case{640, 360, 640, 640, Picture::Noise}, Case{360, 640, 640, 360, Picture::Noise},
          Case{3840, 2160, 360, 640, Picture::Noise}, Case{160, 90, 90, 160, Picture::Noise},
          Case{1920, 1080, 360, 640, Picture::Gallery}, Case{1080, 1920, 1920, 1080, Picture::Gallery},
          Case{1920, 1080, 360, 640, Picture::Ramps}}) {
        Image input = Pattern(inputWidth, inputHeight);
        if (picture == Picture::Gallery) {
            input.rgba = Host::WithAlpha(Host::DrawPictureA(inputWidth, inputHeight)).pixels;
        } else if (picture == Picture::Ramps) {
            // Ramps beside blocks and a disc of hard edges, probed along whole rows: where a step of
            // half float is an eighth of a level, levels kept in half float came out two levels dark.
            input = Shade(inputWidth, inputHeight, [&](int x, int y, double, double) {
                const double u = static_cast<double>(x) / inputWidth;
                const double v = static_cast<double>(y) / inputHeight;
                const double dx = x - 0.3 * inputWidth;
                const double dy = y - 0.6 * inputHeight;
                const bool disc = dx * dx + dy * dy < 0.04 * inputHeight * inputHeight;
                const double blue = (x / 7 + y / 5) % 2 == 1 ? 1.0 : 0.5 + 0.5 * std::sin(u * 20 + v * 7);
                return Rgba{disc ? 1 - u : u, disc ? 0.16 : v, blue, 1};
            });
        } else {
            std::mt19937 random(static_cast<unsigned>(inputWidth + inputHeight));
            std::uniform_int_distribution<int> level(0, 255);
            for (auto& channel : input.rgba) {
                channel = static_cast<uint8_t>(level(random));
            }
        }
        // Both ends of each axis, the bars' inner edges and a spread between.
        std::vector<std::pair<int, int>> probes;
        const auto spread = [](int side) {
            std::set<int> at{0, 1, side - 2, side - 1};
            for (int i = 1; i < 23; ++i) {
                at.insert(side * i / 23);
            }
            return at;
        };
        std::set<int> rows = spread(height);
        std::set<int> columns = spread(width);
        if (picture == Picture::Ramps) {
            for (int i = 0; i < 8; ++i) {
                rows.insert(height * 11 / 16 + i * height / 64);
            }
            for (int x = 0; x < width; ++x) {
                columns.insert(x);
            }
        }
        for (const int y : rows) {
            for (const int x : columns) {
                probes.emplace_back(x, y);
            }
        }
        const Image output =
            Render("EffectFixVertVideo", fmt::format(R"({{"outputFrameInfo": [{}, {}, 1, 1]}})", width, height), input);
        const std::vector<Rgba> expected = FixVertModel(input, width, height, probes);
        int worst = 0;
        std::pair<int, int> worstAt;
        for (std::size_t i = 0; i < probes.size(); ++i) {
            const auto pixel = output.At(probes[i].first, probes[i].second);
            for (std::size_t k = 0; k < 4; ++k) {
                const int difference = std::abs(pixel[k] - ToByte(expected[i][k]));
                if (difference > worst) {
                    worst = difference;
                    worstAt = probes[i];
                }
            }
        }
        EXPECT_LE(worst, 1) << inputWidth << "x" << inputHeight << " into " << width << "x" << height << " picture "
                            << static_cast<int>(picture) << " at " << worstAt.first << "," << worstAt.second;
    }
}

TEST(EffectFixVertVideo, BarsShowTheirStripBlurredAlongThenAcrossWithTapsTwoTexelsApart) {
    // 33 x 66 into 99 x 33: the picture takes the middle third, each bar shows the five twelfths
    // of the input along its side. A longest side of 66 gives three taps a side, deviation 1.
    const Image input = Pattern(33, 66);
    std::vector<std::pair<int, int>> everyPixel;
    for (int y = 0; y < 33; ++y) {
        for (int x = 0; x < 99; ++x) {
            everyPixel.emplace_back(x, y);
        }
    }
    const std::vector<Rgba> expected = FixVertModel(input, 99, 33, everyPixel);
    const Image output = Render("EffectFixVertVideo", R"({"outputFrameInfo": [99, 33, 1, 1]})", input);
    // Summed tap by tap at this size, each tap filtered by the renderer, which weighs two texels by
    // a fraction of 8 bits: over the seven taps of both passes that comes to 2 levels at most.
    EXPECT_TRUE(PixelsNear(
        output,
        Shade(99, 33, [&](int x, int y, double, double) { return expected[static_cast<std::size_t>(y) * 99 + x]; }),
        2));
}

TEST(EffectFixVertVideo, TakesAtMostAFrameOfTheInputMoreThanAFrameBetweenTwoPassesWould) {
    // A 3840x2160 picture into the example's 360x640. An invert of that size leaves in the pool what
    // two passes with a frame between them take (the input's texture and a frame of its size), so
    // that what the fix makes beyond them, its output and its reductions, shows as bytes pooled once
    // it is gone; over three frames it stays within one 8-bit frame of the input.
    constexpr int kWidth = 3840;
    constexpr int kHeight = 2160;
    const Image input = Pattern(kWidth, kHeight);
    EmptyTexturePool();
    RenderOneInput("EffectInvert", "", input);
    const std::size_t pooled = TexturesInUseAndBytesPooled().second;
    {
        const auto effect = MakeEffect("EffectFixVertVideo", R"({"outputFrameInfo": [360, 640, 1, 1]})");
        for (int frame = 0; frame < 3; ++frame) {
            RenderFrame(*effect, input, static_cast<int64_t>(frame) * 40000);
        }
    }
    const std::size_t made = TexturesInUseAndBytesPooled().second - pooled;
    EXPECT_LE(made, std::size_t{kWidth} * kHeight * 4) << made << " bytes made";
}

TEST(EffectFixVertVideo, EqualShapesShowThePictureAloneAndNewSizesRebuildTheGeometry) {
    const Image input = Pattern(8, 6);
    auto effect = MakeEffect("EffectFixVertVideo", R"({"outputFrameInfo": [16, 12, 1, 1]})");
    const auto scaled = [](const Image& picture, int width, int height) {
        return MapPixels(picture, width, height, [&](double x, double y) {
            return std::optional<Uv>(Uv{x / width, y / height});
        });
    };
    EXPECT_TRUE(PixelsNear(RunFrame(*effect, input), scaled(input, 16, 12), 2));
    // A picture of another shape in the same effect: bars appear beside it.
    const Image tall = Pattern(6, 12, 1);
    const Image output = RunFrame(*effect, tall);
    EXPECT_TRUE(PixelsNear(SubImage(output, 5, 0, 6, 12), tall, 2));
    effect->SetSettings(Core::Property::FromJsonText(R"({"outputFrameInfo": [4, 3, 1, 1]})"));
    EXPECT_TRUE(PixelsNear(RunFrame(*effect, input), scaled(input, 4, 3), 2));
}

}  // namespace
}  // namespace Kelpin::Test
