// The piece transitions part way, against pictures assembled on the CPU from the moved pieces.
#include <cmath>
#include <string>

#include "PictureReference.h"
#include "TestHost.h"
#include "TransitionExpectations.h"
#include "TransitionSampling.h"
#include "settings/transitions/PieceTransitionSettings.h"

namespace Kelpin::Test {
namespace {

constexpr int kSize = 12;

const Image& A() {
    static const Image image = Pattern(kSize, kSize, 1);
    return image;
}
const Image& B() {
    static const Image image = Pattern(kSize, kSize, 4);
    return image;
}

TEST(TransitionPieces, OuterPiecesFlyInAndFadeIn) {
    // Half way each outer piece lies a sixth of the frame, two pixels, outward and shows the
    // incoming picture half mixed; the gaps between the pieces show the outgoing picture.
    const auto source = [](int p) {
        // The incoming picture's pixel shown at p along one axis, or -1 in a gap.
        if (p < 2) {
            return p + 2;
        }
        if (p < 4) {
            return -1;
        }
        if (p < 8) {
            return p;
        }
        if (p < 10) {
            return -1;
        }
        return p - 2;
    };
    const Image expected = Assembled(kSize, kSize, [&](int x, int y) {
        const int sx = source(x);
        const int sy = source(y);
        if (sx < 0 || sy < 0) {
            return A().At(x, y);
        }
        const auto mixed = MixRgba(A().At(x, y), B().At(sx, sy), 0.5);
        return std::array{ToByte(mixed[0]), ToByte(mixed[1]), ToByte(mixed[2]), ToByte(mixed[3])};
    });
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionPieces", "", A(), B(), 0.5), expected));
}

TEST(TransitionPuzzle, PiecesEnterOneAfterAnother) {
    // Half way: the right third in place, the middle third half risen from the top (showing the
    // lower half of its column), the left third still the outgoing picture.
    const Image rightFirst = Assembled(kSize, kSize, [](int x, int y) {
        if (x >= 8) {
            return B().At(x, y);
        }
        if (x >= 4 && y < 6) {
            return B().At(x, y + 6);
        }
        return A().At(x, y);
    });
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionPuzzle", R"({"type": "columnsRightFirst"})", A(), B(), 0.5),
                           rightFirst, 0));
    // The mirror order, the middle third rising from the bottom.
    const Image leftFirst = Assembled(kSize, kSize, [](int x, int y) {
        if (x < 4) {
            return B().At(x, y);
        }
        if (x < 8 && y >= 6) {
            return B().At(x, y - 6);
        }
        return A().At(x, y);
    });
    EXPECT_TRUE(
        PixelsNear(RenderTwoInput("TransitionPuzzle", R"({"type": "columnsLeftFirst"})", A(), B(), 0.5), leftFirst, 0));
    // Rows: the bottom third in place, the left half of the top third come in from the right half
    // way, the middle third not yet entered.
    const Image rows = Assembled(kSize, kSize, [](int x, int y) {
        if (y >= 8) {
            return B().At(x, y);
        }
        if (y < 4 && x >= 6) {
            return B().At(x - 6, y);
        }
        return A().At(x, y);
    });
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionPuzzle", R"({"type": "rows"})", A(), B(), 0.5), rows, 0));
    // Blocks: the right column's upper cells and the bottom row's right cells in place, the left
    // column's lower cells half risen from below (showing their upper half), the rest to come.
    const Image blocks = Assembled(kSize, kSize, [](int x, int y) {
        if ((x >= 8 && y < 8) || (x >= 4 && y >= 8)) {
            return B().At(x, y);
        }
        if (x < 4 && y >= 8) {
            return B().At(x, y - 4);
        }
        return A().At(x, y);
    });
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionPuzzle", R"({"type": "blocks"})", A(), B(), 0.5), blocks, 0));
}

TEST(TransitionDisintegrate, TilesShrinkAndFlyApartOverTheIncomingPicture) {
    // One tile a quarter of the frame: half way each is 2/3 of its size about a centre moved to
    // the frame's corner, so that only a corner of each tile remains, scaled by 4/3.
    const double progress = 0.5;
    const double spread = 2 * 1 * progress + 1;
    const double half = 1 / (2 * (progress + 1));
    const Image expected = Computed(kSize, kSize, [&](double u, double v) {
        const double x = 2 * u - 1;
        const double y = 2 * v - 1;
        const int i = x < 0 ? 0 : 1;
        const int j = y < 0 ? 0 : 1;
        const double cx = (i == 0 ? -0.5 : 0.5) * spread;
        const double cy = (j == 0 ? -0.5 : 0.5) * spread;
        if (std::abs(x - cx) > half || std::abs(y - cy) > half) {
            return Sample(B(), u, v);
        }
        const double tu = (i + (x - cx + half) / (2 * half)) / 2;
        const double tv = (j + (y - cy + half) / (2 * half)) / 2;
        return Sample(A(), tu, tv);
    });
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionDisintegrate", R"({"num": 1})", A(), B(), progress), expected, 2));
}

TEST(TransitionDisintegrate, WithoutTilesShowsTheIncomingPicture) {
    Proc::SettingsTransitionDisintegrate settings;
    settings.num = 0;
    EXPECT_TRUE(PixelsNear(RenderTwoInput("TransitionDisintegrate", settings, A(), B(), 0.5), B(), 0));
}

}  // namespace
}  // namespace Kelpin::Test
