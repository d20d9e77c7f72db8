#include <cmath>
#include <memory>
#include <string>

#include "framework/Errors.h"
#include "framework/Pass.h"
#include "transitions/motion/MotionTransitions.h"

namespace Kelpin::Ogl {
namespace {

// The picture turned about the middle by scale half turns, in texture coordinates (no aspect
// correction), after an optional half turn that stands the incoming picture on its head so that it
// lands upright at the end.
const ShaderSourceKeeper program{"TransitionMotionSpin", VShader::Id::FullFrame, R"glsl(
varying vec2 TexCoord0;
uniform sampler2D tex;
uniform float scale;
uniform bool upsideDown;

const float PI = 3.14159265358979323846;
const vec2 CENTRE = vec2(0.5);

void main() {
    vec2 point = TexCoord0;
    if (upsideDown) {
        point = vec2(1.0) - point;
    }
    float angle = -(scale * PI);
    mat2 rotation = mat2(cos(angle), -sin(angle), sin(angle), cos(angle));
    gl_FragColor = texture2D(tex, rotation * (point - CENTRE) + CENTRE);
}
)glsl",
                                 "TransitionMotionSpin"};

constexpr int kSubSteps = 5;

class TransitionMotionSpinOglCache final : public OglCache {
public:
    boost::intrusive_ptr<OglCache> firstBlur;
    boost::intrusive_ptr<OglCache> secondBlur;
    uint32_t calls = 1;
    double step = 0;
};

/// The turn at t, in half turns: slow out of the ends, fastest half way.
double Eased(double t) {
    constexpr double kSteepness = 8;
    return t < 0.5 ? kSteepness * std::pow(t, 4.0) : 1 - kSteepness * std::pow(1 - t, 4.0);
}

}  // namespace

double MotionBlurWeight(double maxScale, double progress) {
    constexpr double kFromMiddle = 16.0;
    return maxScale - std::pow(progress - 0.5, 4.0) * (maxScale * kFromMiddle);
}

OglCache* TransitionMotionSpin::CreateCache() {
    auto cache = std::make_unique<TransitionMotionSpinOglCache>();
    cache->firstBlur = blur_.CreateCache();
    cache->secondBlur = blur_.CreateCache();
    return cache.release();
}

void TransitionMotionSpin::Spin(FramePtr& dst, DataVideoPtr& input, double progress, const ShaderStorage& storage,
                                OglCache* blurCache, bool upsideDown, double step,
                                const Proc::SettingsTransitionMotionSpin& settings) {
    using Direction = Proc::SettingsTransitionMotionSpin::Direction;
    const FramePtr rgba = input->FrameData()->ConvertToRGBA(storage);
    DataVideoPtr subStep = DataVideoOGL::Create(dst->GetColorSpace(), dst->GetPixelFormat(), dst->GetFrameInfo());
    subStep->FrameData()->Allocate();
    Proc::SettingsEffectMotionBlur blurSettings;
    blurSettings.SetScale(MotionBlurWeight(settings.GetMaxMotionBlurScale(), progress));
    blur_.SetSettings(blurSettings);

    double sign = 1;
    if (settings.GetDirection() == Direction::Clockwise) {
        sign = -1;
    } else if (settings.GetDirection() != Direction::CounterClockwise) {
        THROW_EFFECT_EXCEPTION_AS("Unknown direction: " + std::to_string(static_cast<int>(settings.GetDirection())),
                                  "operator ()");
    }

    rgba->GetFirstTexture().Tweak({GL_LINEAR, GL_LINEAR, GL_MIRRORED_REPEAT, GL_MIRRORED_REPEAT});
    // The sub-steps are counted, not stepped towards the progress, so that a repeated frame (a
    // step of 0) or a seek backwards (a negative one) still renders five and ends at the progress.
    for (int i = 0; i < kSubSteps; ++i) {
        const double t = progress - step * (kSubSteps - 1 - i) / kSubSteps;
        Pass(storage, program)
            .Sampled("tex", rgba)
            .Uniform("scale", static_cast<float>(sign * Eased(t)))
            .Uniform("upsideDown", upsideDown)
            .DrawInto(*subStep->FrameData());
        blur_.Processing(dst, subStep, 0, 0, storage, blurCache);
    }
}

void TransitionMotionSpin::Processing(FramePtr& dst, DataVideoPtr& first, DataVideoPtr& second, double /*time*/,
                                      double progress, const ShaderStorage& storage, OglCache* cache) {
    const auto settings = CopySettings();
    auto& spinCache = GetCache<TransitionMotionSpinOglCache>(cache);
    double step = spinCache.step;
    if (spinCache.calls == 1) {
        spinCache.step = progress;
        step = progress;
    } else if (spinCache.calls == 2) {
        step = progress - spinCache.step;
        spinCache.step = step;
    }
    ++spinCache.calls;

    if (progress <= step) {
        const FramePtr shown = (progress < 0.5 ? first : second)->FrameData()->ConvertToRGBA(storage);
        storage.FBO().Attach(dst->GetFirstTexture());
        shown->Draw(storage.Quad(), storage);
        return;
    }
    Spin(dst, second, progress, storage, spinCache.secondBlur.get(), true, step, settings);
    // The outgoing picture is drawn last, so that it shows in the first half while the incoming
    // picture's trail builds up all the same.
    if (progress < 0.5) {
        Spin(dst, first, progress, storage, spinCache.firstBlur.get(), false, step, settings);
    }
}

}  // namespace Kelpin::Ogl
