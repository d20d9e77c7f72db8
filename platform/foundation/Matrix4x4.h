#pragma once
// Core::Matrix4x4: a 2-D affine transform in a 4 x 4 row-major matrix, as the application stores a
// container's display matrix.

#include <array>
#include <utility>

namespace Kelpin::Core {

class Matrix4x4 {
public:
    Matrix4x4() : m_{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}} {}
    explicit Matrix4x4(const std::array<std::array<double, 4>, 4>& m) : m_(m) {}

    double operator()(int row, int column) const { return m_[row][column]; }
    double& operator()(int row, int column) { return m_[row][column]; }
    double tx() const { return m_[3][0]; }
    double ty() const { return m_[3][1]; }
    /// Maps a point: (x, y, 0, 1) times the matrix.
    std::pair<double, double> Map(double x, double y) const {
        return {x * m_[0][0] + y * m_[1][0] + m_[3][0], x * m_[0][1] + y * m_[1][1] + m_[3][1]};
    }
    bool operator==(const Matrix4x4&) const = default;

private:
    std::array<std::array<double, 4>, 4> m_;
};

}  // namespace Kelpin::Core
