#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include <gtest/gtest.h>
#include <glm/vec2.hpp>

#include "ValueNoiseReference.h"
#include "transitions/brush/BrushStrokes.h"

namespace Kelpin::Ogl {
namespace {

using Test::ReferenceNoise;

TEST(BrushStrokes, TheNoiseFollowsItsHash) {
    for (const double x : {0.0, 1.0, 2.25, 17.6, 1000.05, 3001.9}) {
        EXPECT_NEAR(FractalValueNoise(x, 1, 0.5), ReferenceNoise(x, 1, 0.5), 1e-12) << x;
        EXPECT_NEAR(FractalValueNoise(x, 8, 0.5), ReferenceNoise(x, 8, 0.5), 1e-12) << x;
    }
}

TEST(BrushStrokes, UprightStrokesHaveRaggedEndsAndARoughDensity) {
    // At angle 0 the strokes are columns of the frame inset by the margin; every column of the
    // table shifts its stroke's ends by 20 pixels times the noise, and the noise sets the density.
    constexpr uint32_t kWidth = 40;
    constexpr uint32_t kHeight = 30;
    constexpr uint32_t kStrokes = 4;
    constexpr double kMargin = 0.1;
    constexpr double kRough = 0.6;
    const BrushLayout layout = LayOutBrush(kWidth, kHeight, 0, kStrokes, kMargin, kRough);
    ASSERT_EQ(layout.columns, 50U);
    const double left = kWidth * kMargin;
    const double right = kWidth * (1 - kMargin);
    const double lower = kHeight * kMargin;
    const double upper = kHeight * (1 - kMargin);
    EXPECT_NEAR(layout.totalLength, kStrokes * (upper - lower), 1e-3);
    for (uint32_t k = 0; k < layout.columns; ++k) {
        const auto at = [&](int row) { return layout.table[row * layout.columns + k]; };
        if (k <= left || k >= right) {
            EXPECT_EQ(at(kStrokeLower), -1.0F) << k;
            continue;
        }
        const int stroke = static_cast<int>((k - left) * kStrokes / (right - left));
        const double z = ReferenceNoise(stroke * 1000 + k / 20.0, 8, 0.5);
        const double before = stroke * (upper - lower);
        EXPECT_NEAR(at(kStrokeLower), lower + 20 * z, 1e-3) << k;
        EXPECT_NEAR(at(kStrokeUpper), upper + 20 * z, 1e-3) << k;
        // Up the even strokes from their lower end, down the odd ones from their upper end.
        const bool up = stroke % 2 == 0;
        EXPECT_NEAR(at(kPathStart), up ? before - (lower + 20 * z) : upper + 20 * z + before, 1e-3) << k;
        EXPECT_EQ(at(kPathSign), up ? 1.0F : -1.0F) << k;
        EXPECT_NEAR(at(kPaintDensity), (1 - kRough) + kRough * ((z * 0.5 + 1) * 0.5), 1e-5) << k;
    }
}

TEST(BrushStrokes, TheStrokesTileTheBrushedQuadAtEveryAngle) {
    struct Frame {
        uint32_t width;
        uint32_t height;
    };
    for (const Frame frame : {Frame{64, 36}, Frame{30, 50}}) {
        for (const double margin : {-0.15, 0.01}) {
            for (int degrees = -720; degrees <= 720; degrees += 15) {
                const double angle = degrees * M_PI / 180;
                const uint32_t strokes = 64;
                const BrushLayout layout = LayOutBrush(frame.width, frame.height, angle, strokes, margin, 0.5);
                const auto w = static_cast<double>(frame.width);
                const auto h = static_cast<double>(frame.height);
                const double turnedWidth = w * std::abs(std::cos(angle)) + h * std::abs(std::sin(angle));
                const std::string context = fmt::format("{} degrees, margin {} on {}x{}", degrees, margin, w, h);

                // Column 0 lies at the frame's leftmost turned corner and every corner has a column.
                double leftmost = 1e9;
                double rightmost = -1e9;
                for (const glm::vec2& corner : {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)}) {
                    const double x = (layout.rotation * corner).x + layout.offset;
                    leftmost = std::min(leftmost, x);
                    rightmost = std::max(rightmost, x);
                }
                EXPECT_NEAR(leftmost, 0, 1e-3) << context;
                EXPECT_LE(rightmost, layout.columns) << context;

                // The strokes, side by side, cover the quad's area: each is a chord of the quad,
                // one stroke spacing wide.
                const double quadWidth = (1 - 2 * margin) * turnedWidth;
                const double area = w * h * (1 - 2 * margin) * (1 - 2 * margin);
                EXPECT_NEAR(layout.totalLength * quadWidth / strokes, area, area * 0.01) << context;

                // A column lies on a stroke where the quad is, and on none elsewhere.
                double onStrokes = 0;
                for (uint32_t k = 0; k < layout.columns; ++k) {
                    const float lower = layout.table[kStrokeLower * layout.columns + k];
                    const float upper = layout.table[kStrokeUpper * layout.columns + k];
                    if (lower < upper) {
                        onStrokes += 1;
                    } else {
                        EXPECT_EQ(lower, -1.0F) << context << ", column " << k;
                        EXPECT_EQ(upper, -1.0F) << context << ", column " << k;
                    }
                }
                const double from = std::max(0.0, margin * turnedWidth);
                const double to = std::min(static_cast<double>(layout.columns), (1 - margin) * turnedWidth);
                EXPECT_NEAR(onStrokes, to - from, 2) << context;
            }
        }
    }
}

TEST(BrushStrokes, NoStrokesLayOutAsOne) {
    const BrushLayout none = LayOutBrush(40, 30, 0.3, 0, 0.01, 0.4);
    const BrushLayout one = LayOutBrush(40, 30, 0.3, 1, 0.01, 0.4);
    EXPECT_EQ(none.totalLength, one.totalLength);
    EXPECT_EQ(none.table, one.table);
}

TEST(BrushStrokes, TheNoiseStaysWithinTwo) {
    // The ragged stroke ends rely on it: 20 pixels times the noise stays within 40.
    double largest = 0;
    for (double x = 0; x < 200000; x += 0.37) {
        const double single = FractalValueNoise(x, 1, 0.5);
        ASSERT_GT(single, -1.0) << x;
        ASSERT_LE(single, 1.0) << x;
        largest = std::max(largest, std::abs(FractalValueNoise(x, 8, 0.5)));
    }
    EXPECT_LT(largest, 2.0);
    EXPECT_GT(largest, 0.5);
    EXPECT_EQ(FractalValueNoise(12.5, 0, 0.5), 0.0);
}

}  // namespace
}  // namespace Kelpin::Ogl
