/*
 * Checks how the slice transitions number the cells of their grid, how a requested count becomes a
 * grid side, and under which keys and names their shaders are kept, by calling the functions
 * directly without drawing.
 */
#include <gtest/gtest.h>

#include "framework/Errors.h"
#include "transitions/sweep/SliceShader.h"

namespace Kelpin::Ogl {
namespace {

TEST(SliceNumbering, RowMajorAndSpiralMatchAHandWorkedGrid) {
    EXPECT_EQ(RowMajorNumbers(3), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // An inward spiral from the top-left cell, heading right, then down, left and up.
    EXPECT_EQ(SpiralNumbers(3), (std::vector<int>{1, 2, 3, 8, 9, 4, 7, 6, 5}));
    // Entries run row by row, each holding its cell's place on the spiral, counted from 1.
    EXPECT_EQ(SpiralNumbers(4), (std::vector<int>{1, 2, 3, 4, 12, 13, 14, 5, 11, 16, 15, 6, 10, 9, 8, 7}));
}

TEST(SliceNumbering, GridSideIsAtLeastTwoAndAtMost255) {
    // The side is the whole part of the square root, at least 2: 10 gives 3, and 65535 gives 255
    // because 256 * 256 is 65536.
    EXPECT_EQ(GridSide(-5), 2);
    EXPECT_EQ(GridSide(0), 2);
    EXPECT_EQ(GridSide(3), 2);
    EXPECT_EQ(GridSide(10), 3);
    EXPECT_EQ(GridSide(65535), 255);
    EXPECT_THROW(GridSide(65536), Proc::EffectException);
}

TEST(SliceNumbering, TheTableHoldsEveryKeyUnderItsName) {
    using Kind = Proc::SettingsTransitionSlice::BaseTransitionType;
    const auto& table = SliceShaderTable();
    ASSERT_EQ(table.size(), 88U);
    EXPECT_EQ(table.at({Kind::Whipe, 2, 5})->Name(), "WhipeShader_0_2_5");
    EXPECT_EQ(table.at({Kind::MotionSpin, 3, 10})->Name(), "ModifiedMotionSpin_1_3_10");
}

}  // namespace
}  // namespace Kelpin::Ogl
