// The compressed-stream glitch with its noise file, and the worn tape, against the CPU.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

#include <fmt/format.h>

#include "LookTestSupport.h"
#include "foundation/Paths.h"

namespace Kelpin::Test {
namespace {

const std::filesystem::path kNoiseFile{"resources/openglEffects/rgba-noise-64x64"};

Image NoiseImage() {
    std::ifstream file(AppLocations::GetLocations().root / kNoiseFile, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    bytes.resize(64 * 64 * 4);
    return {64, 64, bytes};
}

/// The glitch with both thresholds at 0 (intensity 0, or a time whose phases are 0): only the
/// flags act.
Image ExpectedForcedGlitch(const Image& input, double time, bool glitchAll, bool grayAll, bool interleaveAll) {
    const Image noise = NoiseImage();
    return Shade(input.width, input.height, [&](int x, int y, double u, double v) {
        const double px = x + 0.5;
        const double py = y + 0.5;
        const double nx = std::floor(px / 16) / 64 + std::floor(time * 1234) / 64;
        const double ny = std::floor(py / 16) / 64 + std::floor(time * 3543) / 64;
        double ru = u, rv = v, gu = u, gv = v, bu = u, bv = v;
        if (glitchAll) {
            const double dx = (Fract(nx) - 0.5) * 0.3;
            const double dy = (Fract(ny) - 0.5) * 0.3;
            ru += 0.1 * dx, rv += 0.1 * dy, gu += 0.2 * dx, gv += 0.2 * dy, bu += 0.125 * dx, bv += 0.125 * dy;
        }
        Rgba color = Texel(input, x, y);
        color[0] = Sample(input, ru, rv, Wrap::Mirror)[0];
        color[1] = Sample(input, gu, gv, Wrap::Mirror)[1];
        color[2] = Sample(input, bu, bv, Wrap::Mirror)[2];
        if (grayAll) {
            color[0] = color[2] = color[1];
        }
        if (interleaveAll) {
            const int line = y % 3;
            for (int c = 0; c < 3; ++c) {
                color[c] *= c == line ? 3 : 0;
            }
        }
        return color;
    });
}

TEST(EffectGlitchMpeg, TheFlagsDisplaceGreyAndSplitEveryBlock) {
    // 40 x 37: partial blocks at the right and the bottom, displaced samples mirrored at the edges.
    const Image input = Pattern(40, 37);
    struct Case {
        bool glitch, gray, interleave;
    };
    for (const Case& c : {Case{true, false, false}, Case{true, true, true}, Case{false, true, true}}) {
        auto effect = MakeEffect("EffectGlitchMpeg", fmt::format(R"({{"intensity": 0, "glitchAllBlocks": {},
                                                         "grayAllBlocks": {}, "interleaveAllLines": {}}})",
                                                                 c.glitch, c.gray, c.interleave));
        EXPECT_TRUE(PixelsNear(RenderFrame(*effect, input, 250000),
                               ExpectedForcedGlitch(input, 0.25, c.glitch, c.gray, c.interleave)))
            << c.glitch << c.gray << c.interleave;
    }
}

/// The glitch at time `seconds` with `setting` as its intensity: the block and row noise against
/// the two thresholds, in the order displacement, grey, green rows, line split. `margin` receives
/// how close the nearest decision came to its threshold, `hits` how many pixels each of the four
/// rules changed.
Image ExpectedGlitch(const Image& input, float seconds, double setting, double& margin, std::array<int, 4>& hits) {
    const Image noise = NoiseImage();
    const double intensity = std::sqrt(setting);
    const auto phase = [&](float rate) {
        const float product = seconds * rate;
        return static_cast<double>(product - std::floor(product));
    };
    const double blockThreshold = std::pow(phase(1236.0453F), 2) * 0.2 * intensity;
    const double lineThreshold = std::pow(phase(2236.0453F), 3) * 0.7 * intensity;
    margin = 1;
    hits = {};
    const auto below = [&](double value, double threshold) {
        margin = std::min(margin, std::abs(value - threshold));
        return value < threshold;
    };
    const double jumpX = std::floor(seconds * 1234.0F) / 64;
    const double jumpY = std::floor(seconds * 3543.0F) / 64;
    return Shade(input.width, input.height, [&](int x, int y, double u, double v) {
        const double nx = std::floor((x + 0.5) / 16) / 64 + jumpX;
        const double ny = std::floor((y + 0.5) / 16) / 64 + jumpY;
        const Rgba block = Sample(noise, nx, ny, Wrap::Repeat);
        const Rgba row = Sample(noise, ny, 0, Wrap::Repeat);
        double ru = u, rv = v, gu = u, gv = v, bu = u, bv = v;
        if (below(block[0], blockThreshold) || below(row[1], lineThreshold)) {
            const double dx = (Fract(nx) - 0.5) * 0.3;
            const double dy = (Fract(ny) - 0.5) * 0.3;
            ru += 0.1 * dx, rv += 0.1 * dy, gu += 0.2 * dx, gv += 0.2 * dy, bu += 0.125 * dx, bv += 0.125 * dy;
            ++hits[0];
        }
        Rgba color = Texel(input, x, y);
        color[0] = Sample(input, ru, rv, Wrap::Mirror)[0];
        color[1] = Sample(input, gu, gv, Wrap::Mirror)[1];
        color[2] = Sample(input, bu, bv, Wrap::Mirror)[2];
        if (below(block[1], blockThreshold)) {
            color[0] = color[2] = color[1];
            ++hits[1];
        }
        if (below(row[2] * 3.5, lineThreshold)) {
            color = {0, color[0] + color[1] + color[2], 0, color[3]};
            ++hits[2];
        }
        if (below(block[1] * 1.5, blockThreshold) || below(row[1] * 2.5, lineThreshold)) {
            ++hits[3];
            for (int c = 0; c < 3; ++c) {
                color[c] *= c == y % 3 ? 3 : 0;
            }
        }
        return color;
    });
}

TEST(EffectGlitchMpeg, TheNoiseChoosesBlocksAndRowsByThresholdsThatFollowTheTime) {
    // 20 by 12 blocks, the last row partial.
    const Image input = Pattern(320, 180);
    // The filtered noise is read in 8 bits, rounded either way: at these times no decision lies
    // within two levels of its threshold.
    struct Case {
        int64_t stamp;
        double intensity;
        int rule;  // the rule that must change some pixels: displacement, grey, green rows, split
    };
    const std::vector<Case> cases{
        {10237, 0.8, 0},   // whole rows of blocks displaced
        {62191, 0.8, 3},   // blocks displaced and greyed, some split into lines
        {172284, 0.8, 1},  // blocks displaced and greyed
        // At full strength the row threshold nears 0.7, past the darkest rows of the noise.
        {12969, 1, 2},   // a row of blocks turns green
        {16993, 1, 3},   // a row of blocks is split into lines by the row noise alone
        {748274, 1, 1},  // late enough that the block phase runs far from the row phase
    };
    for (const Case& c : cases) {
        auto effect = MakeEffect("EffectGlitchMpeg", fmt::format(R"({{"intensity": {}}})", c.intensity));
        const auto seconds = static_cast<float>(static_cast<double>(c.stamp) / 1e6);
        double margin = 0;
        std::array<int, 4> hits{};
        const Image expected = ExpectedGlitch(input, seconds, c.intensity, margin, hits);
        ASSERT_GT(margin, 2 / 255.0) << "at " << c.stamp << " us";
        ASSERT_GT(hits[0], 0) << "at " << c.stamp << " us";
        ASSERT_GT(hits.at(static_cast<std::size_t>(c.rule)), 0) << "at " << c.stamp << " us";
        EXPECT_TRUE(PixelsNear(RenderFrame(*effect, input, c.stamp), expected))
            << "at " << c.stamp << " us, rules hit " << hits[0] << " " << hits[1] << " " << hits[2] << " " << hits[3];
    }
}

TEST(EffectGlitchMpeg, LeavesThePictureWhereThePhasesAreZero) {
    const Image input = Pattern(21, 18);
    auto effect = MakeEffect("EffectGlitchMpeg", R"({"intensity": 1})");
    EXPECT_TRUE(PixelsNear(RenderFrame(*effect, input, 0), input, 0));
    // A glitched frame does change the picture, so the test above is not vacuous.
    bool changed = false;
    for (int frame = 1; frame < 40 && !changed; ++frame) {
        changed = RenderFrame(*effect, input, static_cast<int64_t>(frame) * 40000).rgba != input.rgba;
    }
    EXPECT_TRUE(changed);
}

class RootSwap {
public:
    explicit RootSwap(const std::filesystem::path& root) : saved_(AppLocations::GetLocations().root) {
        AppLocations::SetRoot(root);
    }
    ~RootSwap() { AppLocations::SetRoot(saved_); }
    RootSwap(const RootSwap&) = delete;
    RootSwap& operator=(const RootSwap&) = delete;

private:
    std::filesystem::path saved_;
};

TEST(EffectGlitchMpeg, AMissingOrShortNoiseFileFailsUntilTheFileIsThere) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / fmt::format("looks-noise-{}", getpid());
    std::filesystem::create_directories(root / kNoiseFile.parent_path());
    const RootSwap swap(root);
    const Image input = Pattern(8, 8);
    auto effect = MakeEffect("EffectGlitchMpeg", R"({"intensity": 0, "grayAllBlocks": true})");
    const std::vector<uint8_t> noise = NoiseImage().rgba;
    auto write = [&](std::size_t bytes) {
        std::ofstream file(root / kNoiseFile, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(noise.data()), static_cast<std::streamsize>(bytes));
    };
    // The message names the file looked at and what is wrong with it.
    const std::string file = (root / kNoiseFile).string();
    auto expectFailure = [&](const std::string& problem) {
        try {
            RenderFrame(*effect, input);
            ADD_FAILURE() << "rendered where " << problem;
        } catch (const std::logic_error& error) {
            const std::string what = error.what();
            EXPECT_EQ(what.substr(0, what.find('\n')), "Cannot load resource file! " + problem);
        }
    };
    for (const int bytes : {-1, 0, 16383}) {
        if (bytes >= 0) {
            write(static_cast<std::size_t>(bytes));
        }
        expectFailure(bytes < 0 ? fmt::format("Cannot read {}: No such file or directory", file)
                                : fmt::format("{} holds {} of its 16384 bytes", file, bytes));
    }
    // Nothing is read from a pipe or a folder in the file's place, and nothing waits for a writer.
    std::filesystem::remove(root / kNoiseFile);
    ASSERT_EQ(mkfifo((root / kNoiseFile).c_str(), 0600), 0);
    for (const bool folder : {false, true}) {
        if (folder) {
            std::filesystem::remove(root / kNoiseFile);
            std::filesystem::create_directory(root / kNoiseFile);
        }
        expectFailure(fmt::format("{} is {}, not a resource file", file, folder ? "a folder" : "a FIFO"));
    }
    std::filesystem::remove(root / kNoiseFile);
    write(16384);
    EXPECT_TRUE(PixelsNear(RenderFrame(*effect, input, 0), ExpectedForcedGlitch(input, 0, false, true, false)));
    std::filesystem::remove_all(root);
}

struct VhsCase {
    double rollSpeed, horizontalShift, bandFrequency, reliefStrength;
    bool drawBorder;
    double intensity, time;
    int height;
};

Image ExpectedVhs(const Image& input, const VhsCase& c) {
    const double i = static_cast<float>(c.intensity);
    const double relief = static_cast<float>(i * c.reliefStrength * 4);
    const double shiftX = static_cast<float>(i * c.horizontalShift);
    const auto bandScale = static_cast<float>(i * c.bandFrequency);
    const double bandHeight = bandScale == 0 ? 0 : 0.004F / bandScale;
    const double roll = static_cast<double>(static_cast<float>(i * c.rollSpeed)) * c.time;
    const double shiftY = static_cast<float>(roll - std::floor(roll));
    const double tau = 6.283185307179586;
    const double scl = 0.005;
    return Shade(input.width, input.height, [&](int, int, double u, double v) {
        double cx = u + shiftX;
        double cy = v + shiftY;
        const double band = bandHeight > 0 ? std::floor(cy / bandHeight) * bandHeight : 0;
        const double sh = shiftY + band;
        cx = (cx - 0.5) * (1 + (2 * scl * Fract(sh * 90) - scl) * relief) + 0.5;
        cx += scl * 0.2 * std::sin((sh * 10 + cx) * 30 * tau) * relief;
        cx -= (std::sin(17 * sh * tau) * 0.001 + std::sin(5 * band * tau) * 0.006 + std::sin(3 * sh * tau) * 0.008 +
               std::sin(band * tau) * 0.01) *
              relief;
        cx -= std::clamp(std::abs(Fract((band - v / 2) * 3) - 0.5) * 15, 0.0, 1.0) * 0.04 * relief;
        cx = Fract(cx);
        cy = Fract(cy);
        const bool bar = c.drawBorder && std::abs(cy - 0.5) >= 0.475;
        return bar ? Rgba{0, 0, 0, 1} : Sample(input, cx, cy);
    });
}

TEST(EffectVHS, BandsRollAndBarsFollowTheTime) {
    // Bands of a tenth of the height with every pixel centred in one, so that no row is on an edge.
    const std::vector<VhsCase> cases{
        {0.46, 0.1, 0.04, 0.5, true, 1, 0.5, 10},   // rolled by 0.23: a bar through row 7
        {0.46, -0.2, 0.04, 0, true, 1, 0.5, 10},    // no relief: only shifted and wrapped
        {0.2, 0.05, 0.08, 0.8, false, 0.5, 0, 10},  // time 0: no roll
        {0.3, 0.1, 0, 0.5, false, 0.7, 0, 10},      // no band frequency: one band, no NaN
        {0.3, 0.1, 0.5, 0.5, true, 0, 3, 50},       // intensity 0: the picture with its bars
    };
    for (const VhsCase& c : cases) {
        const Image input = Pattern(11, c.height);
        auto effect =
            MakeEffect("EffectVHS", fmt::format(R"({{"rollSpeed": {}, "horizontalShift": {}, "bandFrequency": {},
                                         "reliefStrength": {}, "drawBorder": {}, "intensity": {}}})",
                                                c.rollSpeed, c.horizontalShift, c.bandFrequency, c.reliefStrength,
                                                c.drawBorder, c.intensity));
        const auto stamp = static_cast<int64_t>(std::llround(c.time * 1e6));
        EXPECT_TRUE(PixelsNear(RenderFrame(*effect, input, stamp), ExpectedVhs(input, c)))
            << "roll " << c.rollSpeed << " band " << c.bandFrequency << " intensity " << c.intensity;
    }
}

}  // namespace
}  // namespace Kelpin::Test
