#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include <gtest/gtest.h>
#include <glm/vec2.hpp>

#include "transitions/brush/BrushStrokes.h"

namespace Kelpin::Ogl {
namespace {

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
