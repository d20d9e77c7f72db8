/*
 * Declares one algorithm class per effect. Apart from EffectTransform, each ties its settings type
 * to an algorithm base through EffectAlgorithmWithSettings. EffectTransform takes its settings
 * logic from CommonEffectTransform and does its own locking. Classes that choose their own output
 * size or pixel format override AdjustOutputFormat and CreateDst together, because the target
 * allocated has to match the format announced.
 */
#pragma once
// The geometry effects: crops, zooms, mirrors, shakes, transforms, distortions, the aim overlay
// and the 360-degree view. Settings arrive on the application's threads; Processing runs on the
// OpenGL thread.

#include <array>
#include <mutex>

#include "framework/EffectAlgorithm.h"
#include "helpers/CommonEffectTransform.h"
#include "settings/geometry/AimSettings.h"
#include "settings/geometry/DistortionSettings.h"
#include "settings/geometry/GeometrySettings.h"
#include "settings/geometry/TransformSettings.h"

namespace Kelpin::Ogl {

class EffectCrop final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectCrop> {
public:
    KELPIN_ALGORITHM_NAME("EffectCrop")
    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) override;
    DataVideoPtr CreateDst(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
                           double progress) override;
    KELPIN_ONE_INPUT_PROCESSING;
};

// Progress and time play no part: the picture stays where the settings put it.
class EffectSubFrame final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectSubFrame> {
public:
    KELPIN_ALGORITHM_NAME("EffectSubFrame")
    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) override;
    DataVideoPtr CreateDst(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
                           double progress) override;
    KELPIN_ONE_INPUT_PROCESSING;
};

// AdjustOutputFormat and CreateDst throw on an empty or inverted zoom rectangle; Processing does
// not check again and relies on that, since it may divide by the longer side.
class EffectZoom final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectZoom> {
public:
    KELPIN_ALGORITHM_NAME("EffectZoom")
    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) override;
    DataVideoPtr CreateDst(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
                           double progress) override;
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectMirror final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectMirror> {
public:
    KELPIN_ALGORITHM_NAME("EffectMirror")
    KELPIN_ONE_INPUT_PROCESSING;
};

// Follows progress, not time, so the move stretches with the effect's length.
class EffectPanAndZoom final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectPanAndZoom> {
public:
    KELPIN_ALGORITHM_NAME("EffectPanAndZoom")
    KELPIN_ONE_INPUT_PROCESSING;
};

class EffectCameraShake final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectCameraShake> {
public:
    KELPIN_ALGORITHM_NAME("EffectCameraShake")
    KELPIN_ONE_INPUT_PROCESSING;
};

/// One algorithm for the transform, transpose, flip and display-matrix settings.
class EffectTransform final : public OneInputEffectAlgorithm, public Proc::CommonEffectTransform {
public:
    const std::string_view& GetName() const override { return s_name; }
    void SetSettings(const Proc::Settings& settings) override;
    const Proc::Settings& GetSettings() const override { return CommonEffectTransform::GetSettings(); }
    bool HasEmptySettings() const override;
    OglCache* CreateCache() override;
    void AdjustOutputFormat(const boost::intrusive_ptr<Conf::IFormatCodecVideo>& format) override;
    DataVideoPtr CreateDst(const Conf::ColorSpace& colorSpace, PixFmt format, const Conf::FrameInfo& info,
                           double progress) override;
    KELPIN_ONE_INPUT_PROCESSING;

private:
    // Narrows the matrix to float in mvp_. It takes no lock itself, so callers have to hold
    // mutex_; locking here would deadlock under Processing, which already holds it.
    void SetTransformMatrix(const std::array<double, 16>& columnMajor) override;

    // Guards mvp_ and the inherited settings state. Mutable so that the const HasEmptySettings can
    // lock it; not recursive, so no method may call a locking one while holding it.
    mutable std::mutex mutex_;
    // Column-major. Read only after UpdateGPUTransform in the same locked step, since the matrix
    // depends on the frame sizes and progress passed there.
    std::array<float, 16> mvp_{};
};

class EffectFishEye final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectFishEye> {
public:
    KELPIN_ALGORITHM_NAME("EffectFishEye")
    KELPIN_ONE_INPUT_PROCESSING;
};

// Driven by time, not progress, and uses no cache, so a frame depends only on its time, the input
// and the settings.
class EffectTwirl final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectTwirl> {
public:
    KELPIN_ALGORITHM_NAME("EffectTwirl")
    KELPIN_ONE_INPUT_PROCESSING;
};

// Built on the two-input base, unlike the other classes here, hence the different Processing
// macro.
class EffectDisplacementMap final
    : public EffectAlgorithmWithSettings<TwoInputEffectAlgorithm, Proc::SettingsEffectDisplacementMap> {
public:
    KELPIN_ALGORITHM_NAME("EffectDisplacementMap")
    KELPIN_TWO_INPUT_PROCESSING;
};

class EffectAim final : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectAim> {
public:
    KELPIN_ALGORITHM_NAME("EffectAim")
    KELPIN_ONE_INPUT_PROCESSING;
};

/// Composites (the parallax transition) hold one and call Processing with a null cache.
class EffectLensDistortion final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffectLensDistortion> {
public:
    KELPIN_ALGORITHM_NAME("EffectLensDistortion")
    KELPIN_ONE_INPUT_PROCESSING;
};

// Has its own cache, as EffectTransform does; the other classes here leave CreateCache to their
// base.
class Effect360Cylindrical final
    : public EffectAlgorithmWithSettings<OneInputEffectAlgorithm, Proc::SettingsEffect360Cylindrical> {
public:
    KELPIN_ALGORITHM_NAME("Effect360Cylindrical")
    OglCache* CreateCache() override;
    KELPIN_ONE_INPUT_PROCESSING;
};

}  // namespace Kelpin::Ogl
