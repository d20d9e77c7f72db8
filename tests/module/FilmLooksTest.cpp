// The film strip's tiles of earlier frames and the retro artefacts' overlays, against what the
// layouts and the formulas give on the CPU.
#include <cstdlib>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "LookTestSupport.h"
#include "settings/looks/OverlaySettings.h"

namespace Kelpin::Test {
namespace {

/// For each tile, row by row from the top left, how many frames back it shows.
std::vector<int> TileEntries(const std::string& layout) {
    // Nine rows of nine, the same when mirrored left to right or top to bottom. The largest entry
    // is 18, so this layout is not filled until 19 frames are there: the current one and eighteen
    // before it.
    if (layout == "pattern") {
        const std::array<std::array<int, 9>, 9> rows{{{0, 18, 0, 6, 6, 6, 0, 18, 0},
                                                      {18, 0, 18, 6, 12, 6, 18, 0, 18},
                                                      {0, 18, 18, 18, 6, 18, 18, 18, 0},
                                                      {6, 6, 18, 12, 12, 12, 18, 6, 6},
                                                      {6, 12, 6, 12, 18, 12, 6, 12, 6},
                                                      {6, 6, 18, 12, 12, 12, 18, 6, 6},
                                                      {0, 18, 18, 18, 6, 18, 18, 18, 0},
                                                      {18, 0, 18, 6, 12, 6, 18, 0, 18},
                                                      {0, 18, 0, 6, 6, 6, 0, 18, 0}}};
        std::vector<int> entries;
        for (const auto& row : rows) {
            entries.insert(entries.end(), row.begin(), row.end());
        }
        return entries;
    }
    if (layout == "repeated") {
        return std::vector<int>(25, 0);
    }
    // Any other name ends up here, with a grid of four by four that counts down: tile 0 at the top
    // left is 15 frames back and tile 15 at the bottom right is the current frame.
    std::vector<int> entries;
    entries.reserve(16);
    for (int tile = 0; tile < 16; ++tile) {
        entries.push_back(15 - tile);
    }
    return entries;
}

/// The strip after `frames` (oldest first): each tile the average of n x n pixels of its frame.
Image ExpectedStrip(const std::vector<Image>& frames, const std::string& layout) {
    const std::vector<int> entries = TileEntries(layout);
    // The layouts are square, so the root of 16, 25 or 81 entries gives 4, 5 or 9 tiles a side.
    // Rounding keeps a root just below the whole number from losing a tile.
    const int n = static_cast<int>(std::lround(std::sqrt(entries.size())));
    const Image& current = frames.back();
    // Both sides must be multiples of n, and not zero. Otherwise the division drops a remainder,
    // and the last pixels would count as a tile beyond the row, or the tile size would be zero.
    // All frames must also share the current one's size, since its tiles set the step for reading
    // them.
    const int tileWidth = current.width / n;
    const int tileHeight = current.height / n;
    return Shade(current.width, current.height, [&](int x, int y, double, double) {
        // With 8 x 8 pixels and n = 4 the tiles are 2 x 2, so pixel (5, 2) lies in tile 1 * 4 + 2
        // = 6, which in the grid of sixteen is 9 frames back.
        const int tile = (y / tileHeight) * n + x / tileWidth;
        const int back = entries[static_cast<std::size_t>(tile)];
        // A tile whose frame has not been rendered yet stays transparent black. The test also
        // keeps the unsigned index below from wrapping: with 18 frames, 15 back is index 2.
        if (back >= static_cast<int>(frames.size())) {
            return Rgba{0, 0, 0, 0};
        }
        const Image& frame = frames[frames.size() - 1 - back];
        // Each pixel of a tile covers a block of n x n source pixels. For x = 5 with tiles 2 wide
        // and n = 4, the block starts at (5 % 2) * 4 = 4 and takes columns 4 to 7.
        const int x0 = (x % tileWidth) * n;
        const int y0 = (y % tileHeight) * n;
        Rgba sum{};
        for (int dy = 0; dy < n; ++dy) {
            for (int dx = 0; dx < n; ++dx) {
                const Rgba texel = Texel(frame, x0 + dx, y0 + dy);
                for (int c = 0; c < 4; ++c) {
                    sum[c] += texel[c] / (n * n);
                }
            }
        }
        return sum;
    });
}

// Renders a run of frames through one effect and compares chosen ones with the strip computed from
// the same frames, so a history that is too short, too long or in the wrong order shows up.
TEST(EffectFilmStrip, EachLayoutShowsTheRightEarlierFrameInEachTile) {
    struct Case {
        const char* layout;
        int side;
        std::vector<int> checkedFrames;
    };
    // The sides give tiles of 2 x 2 pixels in each layout. The checked frames stand where the
    // history changes: sixteen fills the grid and eighteen has pushed two frames out, while 7, 13
    // and 19 each bring in the next multiple of six in the pattern. They must ascend, as the last
    // one ends the loop.
    for (const Case& c : {Case{"lastSixteen", 8, {1, 2, 16, 18}}, Case{"pattern", 18, {1, 7, 13, 19, 21}},
                          Case{"repeated", 10, {1, 2}}}) {
        auto effect = MakeEffect("EffectFilmStrip", fmt::format(R"({{"layoutType": "{}"}})", c.layout));
        std::vector<Image> frames;
        for (int frame = 1; frame <= c.checkedFrames.back(); ++frame) {
            frames.push_back(Pattern(c.side, c.side, frame));
            // Frames that are not checked are rendered too, because it is rendering that builds up
            // the effect's history.
            const Image actual = RenderFrame(*effect, frames.back());
            if (std::find(c.checkedFrames.begin(), c.checkedFrames.end(), frame) != c.checkedFrames.end()) {
                EXPECT_TRUE(PixelsNear(actual, ExpectedStrip(frames, c.layout))) << c.layout << " frame " << frame;
            }
        }
    }
}

TEST(EffectFilmStrip, ANewLayoutStartsAfreshAndOtherValuesTakeTheGrid) {
    auto effect = MakeEffect("EffectFilmStrip", R"({"layoutType": "lastSixteen"})");
    for (int frame = 0; frame < 3; ++frame) {
        RenderFrame(*effect, Pattern(8, 8, frame));
    }
    // The three frames above must be gone after this change and the one back. If any survived,
    // tiles left of the last one would be filled, whereas the expected strip, made from the latest
    // frame alone, has fifteen empty tiles.
    effect->SetSettings(Core::Property::FromJsonText(R"({"layoutType": "repeated"})"));
    RenderFrame(*effect, Pattern(10, 10, 7));
    effect->SetSettings(Core::Property::FromJsonText(R"({"layoutType": "lastSixteen"})"));
    const Image latest = Pattern(8, 8, 9);
    EXPECT_TRUE(PixelsNear(RenderFrame(*effect, latest), ExpectedStrip({latest}, "lastSixteen")));

    Proc::SettingsEffectFilmStrip unnamed;
    // A value set from C++ does not pass through the layout names of the JSON, so 0 can reach the
    // effect. It has to render as the grid of sixteen.
    unnamed.layoutType = static_cast<Proc::FilmStripLayout>(0);
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectFilmStrip", unnamed, latest), ExpectedStrip({latest}, "lastSixteen")));
}

TEST(EffectFilmStrip, EarlierFramesOfAnotherShapeGetBarsAndTinyFramesStillCount) {
    // No layout is given, so the expected strips below also pin the default to the grid of
    // sixteen.
    auto effect = MakeEffect("EffectFilmStrip");
    const Image square = Pattern(8, 8, 1);
    RenderFrame(*effect, square);
    const Image wide = Pattern(16, 8, 2);
    const Image actual = RenderFrame(*effect, wide);
    // Tiles of 4 x 2: the square frame, reduced to 2 x 2, sits in the middle of the tile left of
    // the current one.
    const Image expected = Shade(16, 8, [&](int x, int y, double, double) {
        // Two frames fill the last two tiles, which lie in the bottom row of tiles, rows 6 and 7.
        // The three rows of tiles above are still empty.
        if (y < 6) {
            return Rgba{0, 0, 0, 0};
        }
        if (x >= 12) {
            return Texel(ExpectedStrip({wide}, "lastSixteen"), x, y);
        }
        // The tile before the last covers columns 8 to 11, so a picture 2 wide has a bar of one
        // column on either side. The reduced square is taken from the last tile of its own strip,
        // at columns 6 and 7: x = 9 reads column 6 and x = 10 reads column 7. The rows agree, as
        // both frames are 8 high.
        if (x == 9 || x == 10) {
            return Texel(ExpectedStrip({square}, "lastSixteen"), x - 9 + 6, y);
        }
        return Rgba{0, 0, 0, 0};
    });
    EXPECT_TRUE(PixelsNear(actual, expected));

    // Tiles that round to nothing are a pixel still, so the history stays full.
    auto tiny = MakeEffect("EffectFilmStrip", R"({"layoutType": "pattern"})");
    // Nine tiles a side over 3 x 2 pixels makes 3 / 9 and 2 / 9, both zero in whole numbers. 21
    // frames go past the 19 the pattern reaches back, so its deepest tiles are drawn as well.
    for (int frame = 0; frame < 21; ++frame) {
        const Image out = RenderFrame(*tiny, Pattern(3, 2, frame));
        ASSERT_EQ(out.width, 3);
    }
}

Rgba VignettePixel(const Rgba& source, double u, double v) {
    // The distance is taken in picture coordinates from 0 to 1, so on a picture that is not square
    // the vignette is an ellipse. Up to 0.4 from the centre nothing darkens; full black would need
    // 0.75, more than the 0.707 of a corner.
    const double edge = std::clamp((std::hypot(u - 0.5, v - 0.5) - 0.4) / (0.75 - 0.4), 0.0, 1.0);
    // A smooth step without a kink at either end. The middle of a side, at distance 0.5, has edge
    // 0.286 and loses about 20 percent; a corner has edge 0.877 and loses about 96 percent.
    const double dark = edge * edge * (3 - 2 * edge);
    return {source[0] * (1 - dark), source[1] * (1 - dark), source[2] * (1 - dark), source[3]};
}

TEST(EffectRetroArtefacts, AtIntensityZeroOnlyTheVignetteRemains) {
    const Image input = Pattern(12, 9);
    const Image expected =
        Shade(12, 9, [&](int x, int y, double u, double v) { return VignettePixel(Texel(input, x, y), u, v); });
    // The counts of dust and lines are well above zero on purpose: intensity alone has to silence
    // them, while the vignette must not depend on it.
    const auto json = R"({"shake": false, "vignetting": true, "intensity": 0, "dustCount": 50, "lineCount": 9})";
    EXPECT_TRUE(PixelsNear(RenderOneInput("EffectRetroArtefacts", json, input), expected));
}

/// How many columns differ from the input; checks that each changed pixel is the input mixed
/// towards black or white by at most `layers` lines of the highest opacity, with alpha kept.
int ChangedColumns(const Image& actual, const Image& input, int layers) {
    // Each layer leaves at least 1 - 0.235 = 0.765 of what is under it. Two layers can thus
    // replace at most 1 - 0.765 * 0.765 = 0.415 of the input.
    const double mostMixed = 1 - std::pow(1 - 0.235, layers);
    int changed = 0;
    for (int x = 0; x < input.width; ++x) {
        bool columnChanged = false;
        for (int y = 0; y < input.height; ++y) {
            const Rgba in = Texel(input, x, y);
            const Rgba out = Texel(actual, x, y);
            EXPECT_EQ(actual.At(x, y)[3], input.At(x, y)[3]) << "alpha at " << x << ", " << y;
            for (int c = 0; c < 3; ++c) {
                // The room left in the direction the channel moved. An input of 0.25 that got
                // brighter has 0.75 to go, so two layers may raise it by at most 0.311. The 1.5 /
                // 255 added below allows for rounding to bytes.
                const double towards = out[c] >= in[c] ? 1 - in[c] : in[c];
                EXPECT_LE(std::abs(out[c] - in[c]), mostMixed * towards + 1.5 / 255) << x << ", " << y;
            }
            columnChanged = columnChanged || actual.At(x, y) != input.At(x, y);
        }
        changed += columnChanged ? 1 : 0;
    }
    return changed;
}

TEST(EffectRetroArtefacts, LinesFollowTheirCountAtOnce) {
    const Image input = Pattern(64, 6);
    auto effect = MakeEffect("EffectRetroArtefacts", R"({"shake": false, "vignetting": false, "dustCount": 0,
                                                         "scratchCount": 0, "lineCount": 4, "intensity": 1})");
    // Two of four lines may share a column; three hardly ever do.
    EXPECT_LE(ChangedColumns(RenderFrame(*effect, input), input, 2), 4);
    effect->SetSettings(Core::Property::FromJsonText(R"({"lineCount": 60})"));
    // With 60 layers the bound on the mixing is practically 1, so what counts here is the number
    // of columns: more than four cannot come from the old lines.
    EXPECT_GT(ChangedColumns(RenderFrame(*effect, input), input, 60), 4) << "the new lines show at once";
    // The exact match below also needs the vignette, the shake and the scratches to stay off,
    // though this JSON does not repeat them.
    effect->SetSettings(Core::Property::FromJsonText(R"({"lineCount": 0, "dustCount": 0})"));
    EXPECT_TRUE(PixelsNear(RenderFrame(*effect, input), input, 0)) << "no line is left behind";
}

TEST(EffectRetroArtefacts, DustAndScratchesKeepTheAlphaAndTheShakeMovesThePictureDown) {
    const Image input = Pattern(40, 30);
    auto effect = MakeEffect("EffectRetroArtefacts", R"({"shake": false, "vignetting": false, "lineCount": 0,
                                                         "dustCount": 80, "scratchCount": 80, "intensity": 1})");
    const Image dusty = RenderFrame(*effect, input);
    EXPECT_NE(dusty.rgba, input.rgba);
    for (int y = 0; y < input.height; ++y) {
        for (int x = 0; x < input.width; ++x) {
            ASSERT_EQ(dusty.At(x, y)[3], input.At(x, y)[3]) << x << ", " << y;
        }
    }
    // Counts and an intensity far beyond their ranges, from C++, draw as many as the largest allow.
    Proc::SettingsEffectRetroArtefacts crowded;
    crowded.shake = false;
    crowded.vignetting = false;
    // The test has to finish as well as draw: a loop or a buffer sized by the raw counts would not
    // cope with three times four billion.
    crowded.dustCount = crowded.lineCount = crowded.scratchCount = std::numeric_limits<uint32_t>::max();
    crowded.intensity = 1e9F;
    EXPECT_NE(RenderOneInput("EffectRetroArtefacts", crowded, input).rgba, input.rgba);

    // 400 rows: the jump is exactly one row.
    const Image tall = Pattern(3, 400);
    // One row down, with the top row repeated where nothing moves in: row 0 and row 1 both show
    // input row 0.
    const Image shifted =
        Shade(3, 400, [&](int x, int y, double, double) { return Texel(tall, x, std::max(y - 1, 0)); });
    auto shaking = MakeEffect("EffectRetroArtefacts", R"({"shake": true, "vignetting": false, "intensity": 0})");
    int still = 0;
    int moved = 0;
    for (int frame = 0; frame < 40; ++frame) {
        const Image out = RenderFrame(*shaking, tall);
        // Kept as a bool, a mismatch is not a failure by itself; each frame has to match one of
        // the two pictures. The unmoved one must match exactly, the shifted one may be off by one
        // step.
        const bool isStill = PixelsNear(out, tall, 0);
        const bool isMoved = PixelsNear(out, shifted, 1);
        EXPECT_TRUE(isStill || isMoved) << "frame " << frame;
        still += isStill ? 1 : 0;
        moved += isMoved ? 1 : 0;
    }
    // The shake comes and goes by chance, so both states have to turn up somewhere in the 40
    // frames.
    EXPECT_GT(still, 0);
    EXPECT_GT(moved, 0);
}

// The artefacts come from the C generator, whose top fifteen bits make a draw: reseeding it
// replays them, so the meshes can be worked out on the CPU and rasterised by pixel centres.
struct Replay {
    // The seed goes into the C library's global state and the object holds nothing, which is why
    // the draws are static. Any other call to the generator between seeding and the last draw
    // would put the replay out of step.
    explicit Replay(unsigned seed) { std::srand(seed); }  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    // This counts on a generator of 31 bits, where the shift leaves 0 to 32767. Both ends can
    // occur, so Unit reaches exactly 0 and exactly 1.
    static int Next() { return std::rand() >> 16; }       // NOLINT(cert-msc30-c,cert-msc50-cpp)
    static double Unit() { return Next() / 32767.0; }
    static float Position() { return static_cast<float>(2 * Unit() - 1); }
};

/// The pixel a point at device coordinate `ndc` falls in along a side of `side` pixels, or nothing
/// when it lies so near a pixel edge that the rasteriser may take either side.
std::optional<int> PixelOf(double ndc, int side) {
    // Maps -1 to 1 onto 0 to `side`. On 40 pixels, 0.26 gives 25.2 and so pixel 25, while 0.25
    // gives 25.0, which is an edge, and yields nothing.
    const double at = (ndc + 1) / 2 * side;
    if (std::abs(at - std::round(at)) < 0.02) {
        return std::nullopt;
    }
    // Rounding down, not towards zero, keeps a point at -0.3 out of pixel 0. The result can lie
    // outside the side, as for dots of a speck that runs over the border.
    return static_cast<int>(std::floor(at));
}

std::string Only(const std::string& kind, int count) {
    // The chosen key appears twice, first with 0 and then with its count, so the later one has to
    // win; it must stay at the end.
    return fmt::format(R"({{"shake": false, "vignetting": false, "dustCount": 0, "lineCount": 0, "scratchCount": 0,
                           "intensity": 1, "{}": {}}})",
                       kind, count);
}

// Works out on the CPU what each speck leaves of a black picture, then reseeds and compares the
// render with it. The two agree only while both make the same draws in the same order.
TEST(EffectRetroArtefacts, DustSpecksAreTheGlyphsMirroredByTheirBits) {
    // Rows from the top, the first digit being the leftmost column.
    const std::array<std::array<const char*, 8>, 6> glyphs{{
        {"11110000", "00011100", "00000110", "00000010", "00000010", "00011110", "00011110", "00001000"},
        {"00000001", "00000001", "00000010", "00001100", "00110000", "01000000", "10000000", "10000000"},
        {"11111100", "00000001", "00000001", "00000001", "00000000", "10000000", "11000000", "00110000"},
        {"10000000", "10000000", "10000000", "10000000", "01110000", "00001100", "00000011", "00000001"},
        {"00000000", "00000000", "00000000", "00000000", "00000000", "11000000", "11110000", "11111100"},
        {"10000000", "10000000", "01111000", "00000110", "00000001", "00000001", "00000001", "00000010"},
    }};
    constexpr int kSide = 40;
    const Image black = Solid(kSide, kSide, {0, 0, 0, 255});
    auto effect = MakeEffect("EffectRetroArtefacts", Only("dustCount", 30));
    int checked = 0;
    for (const unsigned seed : {3U, 1234U}) {
        // What each pixel keeps of the black after the white dots over it, or -1 where a dot lies
        // on a pixel edge.
        std::vector<double> kept(kSide * kSide, 1);
        const Replay replay(seed);
        for (int speck = 0; speck < 30; ++speck) {
            // Five draws for each speck, in this order: glyph, mirroring, opacity, x, y. Swapping
            // two of them would shift the meaning of the numbers for the whole picture.
            const int glyph = Replay::Next() % 6;
            const int mirror = Replay::Next();
            const double alpha = Replay::Unit() * 0.588;
            const float x0 = Replay::Position();
            const float y0 = Replay::Position();
            for (int row = 0; row < 8; ++row) {
                for (int column = 0; column < 8; ++column) {
                    // Bit 1 flips the rows and bit 0 the columns. The flip applies to the lookup
                    // in the glyph, not to where the dot goes, so the speck still extends right
                    // and down from its start.
                    const int bitRow = (mirror & 2) != 0 ? 7 - row : row;
                    const int bitColumn = (mirror & 1) != 0 ? 7 - column : column;
                    if (glyphs.at(glyph).at(bitRow)[bitColumn] != '1') {
                        continue;
                    }
                    // The device range is 2 wide, so 1 / 40 is half a pixel. The eight dots of a
                    // row therefore span four pixels, and neighbouring dots often land in the same
                    // one and add up.
                    const double x = x0 + column * (1.0 / kSide);
                    const double y = y0 + row * (1.0 / kSide);
                    const auto px = PixelOf(x, kSide);
                    const auto py = PixelOf(y, kSide);
                    if (!px || !py) {
                        // Either neighbour may take it.
                        for (int dy = -1; dy <= 1; ++dy) {
                            for (int dx = -1; dx <= 1; ++dx) {
                                const int nx = static_cast<int>(std::floor((x + 1) / 2 * kSide)) + dx;
                                const int ny = static_cast<int>(std::floor((y + 1) / 2 * kSide)) + dy;
                                if (nx >= 0 && ny >= 0 && nx < kSide && ny < kSide) {
                                    // Marks the block of three by three around the point, which
                                    // holds whichever pixel the rasteriser picks. A marked pixel
                                    // stays out of the comparison for good, whatever falls on it
                                    // later.
                                    kept[ny * kSide + nx] = -1;
                                }
                            }
                        }
                    } else if (*px >= 0 && *py >= 0 && *px < kSide && *py < kSide && kept[*py * kSide + *px] >= 0) {
                        // Dots over one another multiply: two of opacity 0.3 keep 0.7 * 0.7 = 0.49
                        // of the black, which shows as 255 * 0.51, about 130.
                        kept[*py * kSide + *px] *= 1 - alpha;
                    }
                }
            }
        }
        // The model has used up the draws, so the generator goes back to the start right before
        // the effect renders.
        std::srand(seed);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
        const Image out = RenderFrame(*effect, black);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const double left = kept[y * kSide + x];
                if (left < 0) {
                    continue;
                }
                ++checked;
                const auto got = out.At(x, y);
                for (int c = 0; c < 3; ++c) {
                    ASSERT_NEAR(got[c], 255 * (1 - left), 2) << "seed " << seed << " at " << x << ", " << y;
                }
                ASSERT_EQ(got[3], 255);
            }
        }
    }
    // Both seeds together offer 3200 pixels. Needing more than 1600 ensures that each seed
    // contributed and that the marks did not empty the test.
    EXPECT_GT(checked, kSide * kSide);
}

TEST(EffectRetroArtefacts, LinesDriftByTheirSpeedAndArePlacedAnewEverySixteenFrames) {
    // Wide enough that the drift of sixteen frames moves a line by pixels; only the middle row is
    // read, away from the ends of the lines.
    constexpr int kWidth = 2048;
    // Mid grey, so that white and black lines both leave a trace.
    const Image grey = Solid(kWidth, 3, {128, 128, 128, 255});
    auto effect = MakeEffect("EffectRetroArtefacts", Only("lineCount", 3));
    const Replay replay(77);
    std::vector<float> xs;
    std::vector<float> speeds;
    // A model of all 18 frames first, since the effect draws from the same generator.
    std::vector<std::vector<double>> expected;
    for (int frame = 1; frame <= 18; ++frame) {
        // Placing three lines takes six draws, a position and a speed for each, and comes before
        // the six draws that every frame makes. Frames 1 and 17 thus use twelve; a new placement
        // one frame early or late would upset all that follows.
        if (frame == 1 || frame == 17) {
            xs.clear();
            speeds.clear();
            for (int line = 0; line < 3; ++line) {
                xs.push_back(Replay::Position());
                // At most 0.0005 a frame, which is half a pixel on 2048 columns and about eight
                // pixels over sixteen frames.
                speeds.push_back(static_cast<float>((2 * Replay::Unit() - 1) * 0.0005));
            }
        }
        std::vector<double> row(kWidth, 128 / 255.0);
        for (int line = 0; line < 3; ++line) {
            const double alpha = Replay::Unit() * 0.235;
            // The lowest bit picks the colour: odd is white, even is black. Opacity and colour are
            // drawn anew in each frame, while position and speed last.
            const double white = (Replay::Next() & 1) != 0 ? 1 : 0;
            // The step comes before drawing, so even a line just placed shows one step away from
            // its drawn position. The sum is kept in float, since a wider type would round
            // differently over the frames.
            xs[line] += speeds[line];
            if (const auto x = PixelOf(xs[line], kWidth)) {
                // Later lines cover earlier ones. White at opacity 0.2 over the grey of 0.502
                // gives 0.2 + 0.502 * 0.8 = 0.602; a column already marked stays marked.
                row[*x] = row[*x] >= 0 ? white * alpha + row[*x] * (1 - alpha) : -1;
            } else {
                const int near = static_cast<int>(std::floor((xs[line] + 1) / 2 * kWidth));
                for (int at = std::max(near - 1, 0); at <= std::min(near + 1, kWidth - 1); ++at) {
                    row[at] = -1;
                }
            }
        }
        expected.push_back(row);
    }
    std::srand(77);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    for (int frame = 1; frame <= 18; ++frame) {
        const Image out = RenderFrame(*effect, grey);
        for (int x = 0; x < kWidth; ++x) {
            const double value = expected[frame - 1][x];
            if (value >= 0) {
                ASSERT_NEAR(out.At(x, 1)[0], 255 * value, 2) << "frame " << frame << " column " << x;
            }
        }
    }
}

// Models each scratch as a column that darkens evenly to a peak and back, leaving out the pixels
// where the rasteriser's rounding could decide.
TEST(EffectRetroArtefacts, ScratchesFadeInAndOutOverATwentiethOfTheHeight) {
    // 400 rows: a scratch runs 20 rows up from its start, darkest after 10.
    constexpr int kWidth = 64;
    constexpr int kHeight = 400;
    const Image white = Solid(kWidth, kHeight, {255, 255, 255, 255});
    auto effect = MakeEffect("EffectRetroArtefacts", Only("scratchCount", 4));
    for (const unsigned seed : {5U, 99U}) {
        std::vector<double> kept(kWidth * kHeight, 1);
        const Replay replay(seed);
        for (int scratch = 0; scratch < 4; ++scratch) {
            const float x = Replay::Position();
            const float y = Replay::Position();
            // The faintest of the artefacts: on white, one scratch takes away at most 25 of 255
            // steps.
            const double alpha = Replay::Unit() * 0.098;
            const double start = (y + 1.0) / 2 * kHeight;
            const auto column = PixelOf(x, kWidth);
            const int near = static_cast<int>(std::floor((x + 1.0) / 2 * kWidth));
            for (int row = 0; row < kHeight; ++row) {
                // Measured from the start to the centre of the row, and growing with the row
                // number. A start at 200 puts the centre of row 204 at 4.5 and that of row 214 at
                // 14.5.
                const double along = row + 0.5 - start;
                // The two ends and the peak are left out by a row either way. Without a certain
                // column the whole scratch is unsure, so three columns are dropped over the full
                // height.
                const bool unsure =
                    std::abs(along) < 1 || std::abs(along - 10) < 1 || std::abs(along - 20) < 1 || !column;
                // Rises over ten rows and falls over the next ten: 4.5 along gives 0.45 of the
                // opacity, 14.5 gives 0.55.
                const double dark = along < 0 || along > 20 ? 0 : alpha * (along < 10 ? along : 20 - along) / 10;
                for (int dx = -1; dx <= 1; ++dx) {
                    const int at = near + dx;
                    // A known column is the one place touched; the neighbours count just when the
                    // column is in doubt. Rows beyond the scratch are skipped, so they keep their
                    // value.
                    if (at < 0 || at >= kWidth || (dark == 0 && !unsure) || (column && at != *column)) {
                        continue;
                    }
                    double& cell = kept[row * kWidth + at];
                    cell = unsure || cell < 0 ? -1 : cell * (1 - dark);
                }
            }
        }
        std::srand(seed);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
        const Image out = RenderFrame(*effect, white);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (kept[y * kWidth + x] >= 0) {
                    ASSERT_NEAR(out.At(x, y)[0], 255 * kept[y * kWidth + x], 2) << seed << ": " << x << ", " << y;
                }
            }
        }
    }
}

}  // namespace
}  // namespace Kelpin::Test
