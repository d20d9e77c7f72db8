#pragma once
// CommonEffectTransform: the geometry of the transform effect for its four settings classes
// (transform, transpose, flip, display matrix): the output's size, the matrix that places the
// picture's unit quad in it, and the opacity. Not thread-safe: its owner locks around it.

#include <array>
#include <memory>
#include <string_view>

#include "conf/FormatCodecVideo.h"
#include "proc/Settings.h"

namespace Kelpin::Proc {

/// A picture's placement in display units: x to the right, y down, from the centre.
struct TransformPlacement {
    /// (x, y) goes to (a x + c y, b x + d y) before scaling: flips, quarter turns, display matrices.
    std::array<double, 4> orientation{1, 0, 0, 1};
    double positionX = 0;  ///< output widths
    double positionY = 0;  ///< output heights
    double scaleX = 1;
    double scaleY = 1;
    double rotation = 0;  ///< degrees clockwise
    double opacity = 1;
};

/// The placement that `settings` (a transform, or one with fewer keys) asks for at `progress`.
TransformPlacement PlacementOf(const Settings& settings, double progress);
/// True when the orientation swaps the picture's sides.
bool SwapsSides(const TransformPlacement& placement);
/// Column-major matrix taking the unit quad (texture (0, 0) at (-1, -1)) of a `source` frame to
/// the clip space of a `target` frame.
std::array<double, 16> PlacementMatrix(const TransformPlacement& placement, const Conf::FrameInfo& source,
                                       const Conf::FrameInfo& target);
/// True when the matrix keeps the picture's edges parallel to the frame's.
bool IsAxisAligned(const std::array<double, 16>& matrix);

class CommonEffectTransform {
public:
    static constexpr std::string_view s_name{"EffectTransform"};

    CommonEffectTransform();
    virtual ~CommonEffectTransform();
    CommonEffectTransform(const CommonEffectTransform&) = delete;
    CommonEffectTransform& operator=(const CommonEffectTransform&) = delete;

    /// Keeps a copy of transform settings (flip, transpose and display-matrix settings are those
    /// with fewer keys); another class throws std::bad_cast and changes nothing.
    void SetSettings(const Settings& settings);
    /// A transform that changes nothing until settings arrive.
    const Settings& GetSettings() const { return *settings_; }

    /// The output size: the input's, with its sides and pixel aspect swapped by a quarter turn.
    Conf::FrameInfo GetDstFrameInfo(const Conf::FrameInfo& input, double progress) const;
    /// The output format: that size, always with alpha.
    void UpdateFormatCodecVideo(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) const;
    /// Computes the placement at `progress` and hands its matrix to SetTransformMatrix.
    void UpdateGPUTransform(const Conf::FrameInfo& source, const Conf::FrameInfo& target, double progress);
    /// The opacity of the last UpdateGPUTransform.
    double GetOpacity() const { return opacity_; }

protected:
    virtual void SetTransformMatrix(const std::array<double, 16>& columnMajor) = 0;

private:
    std::unique_ptr<Settings> settings_;
    double opacity_ = 1;
};

}  // namespace Kelpin::Proc
