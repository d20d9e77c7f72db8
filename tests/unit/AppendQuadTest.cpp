#include <gtest/gtest.h>

#include "framework/Quads.h"

namespace Kelpin::Ogl {
namespace {

TEST(AppendQuad, WritesCornersInOrderAndAdvancesTheIndex) {
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    uint32_t next = 0;
    AppendQuad(0, 0, -1, -1, 1, 1, 1, 1, vertices, indices, next);
    AppendQuad(0.5F, 0.25F, 0, 0, 1, 0.75F, 0.5F, 0.5F, vertices, indices, next);
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 3, 3, 1, 2, 4, 5, 7, 7, 5, 6}));
    EXPECT_EQ(next, 8U);
    const std::vector<float> first(vertices.begin(), vertices.begin() + 16);
    EXPECT_EQ(first, (std::vector<float>{0, 0, -1, -1, 1, 0, 1, -1, 1, 1, 1, 1, 0, 1, -1, 1}));
    const std::vector<float> second(vertices.begin() + 16, vertices.end());
    EXPECT_EQ(second,
              (std::vector<float>{0.5F, 0.25F, 0, 0, 1, 0.25F, 0.5F, 0, 1, 0.75F, 0.5F, 0.5F, 0.5F, 0.75F, 0, 0.5F}));
}

}  // namespace
}  // namespace Kelpin::Ogl
